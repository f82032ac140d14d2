/*
 * Runs the account commands of the tool as an operator would type them, then checks the exit code,
 * the two output streams and the accounts file left behind. Run feeds the password as standard
 * input and empties the streams first, so output checks concern the last command alone. The file
 * is then looked at in two ways: as raw text, to show what was written or that nothing changed,
 * and through a freshly loaded TUserAccounts, to check hashes and roles. The tests on refusals and
 * failed writes first add one valid user, so that there is something to lose.
 */
#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>

#include "support/file_faults.h"
#include "support/qt_application.h"
#include "support/scoped_work_dir.h"
#include "tools/tool_command.h"
#include "web/password_hash.h"
#include "web/user_accounts.h"

namespace {

const char* const UsersFile = "Data/Utilisateurs.txt";

class UserAccountsToolTest : public testing::Test {
protected:
    // Runs after the members are built, so the relative folder is made inside the work folder that
    // fDir has set up. UsersFile needs this folder.
    void SetUp() override { std::filesystem::create_directory("Data"); }

    // The tool with Input as its standard input (not a terminal); its exit code.
    int Run(const std::vector<std::string>& Args, const std::string& Input = "") {
        std::istringstream in(Input);
        // Without these two resets, a message from an earlier command could satisfy a check meant
        // for the next one. A test must therefore read fOut and fErr before it calls Run again.
        fOut.str("");
        fErr.str("");
        return RunToolCommand(Args, {.Out = fOut, .Err = fErr, .In = &in}, {});
    }

    // Loads from disk at each call, so it sees what the tool saved and not a state kept in memory.
    // A load that fails marks the test as failed with its cause, but the object is still returned.
    TUserAccounts Read() {
        TUserAccounts accounts(UsersFile);
        std::string cause;
        EXPECT_TRUE(accounts.Load(cause)) << cause;
        return accounts;
    }

    TQtApplicationForTests fQt;
    TScopedWorkDir fDir;
    std::ostringstream fOut;
    std::ostringstream fErr;
};

} // namespace

// The file holds a hash that names Argon2id and checks the password, never the password itself, and
// only its owner may read it, from the first write on.
TEST_F(UserAccountsToolTest, AddedUsersSignInWithTheirPasswordOnlyAndTheFileIsTheOwnersAlone) {
    ASSERT_EQ(Run({"--tool", "utilisateur", "ajouter", "amina", "--role", "saisie"}, "secret-de-amina\n"),
              ToolRan)
        << fErr.str();
    EXPECT_EQ(fOut.str(), "utilisateur amina ajoute, role saisie\n");
    // This input ends in CR LF where the first ended in LF. The match with the bare password below
    // holds only if the tool drops both characters before it hashes.
    ASSERT_EQ(
        Run({"--tool", "utilisateur", "ajouter", "paul", "--role", "lecture"}, "motdepasse-de-paul\r\n"),
        ToolRan);

    const std::string text = ReadWholeFile(UsersFile);
    EXPECT_EQ(text.find("secret-de-amina"), std::string::npos);
    // Fixes the order of the fields in a line: name, role, then the hash with its algorithm named
    // first.
    EXPECT_TRUE(text.starts_with("amina;saisie;$argon2id$")) << text;
    struct stat status {};
    ASSERT_EQ(stat(UsersFile, &status), 0);
    // The mask keeps the nine permission bits and drops the file type; 0600 is read and write for
    // the owner and nothing for group or others.
    EXPECT_EQ(status.st_mode & 0777, 0600U);

    const TUserAccounts accounts = Read();
    ASSERT_EQ(accounts.Accounts().size(), 2U);
    EXPECT_TRUE(PasswordMatches(accounts.Find("amina")->Hash, "secret-de-amina"));
    // The other user's password is tried on purpose: a check that accepted any stored password
    // would pass the line above.
    EXPECT_FALSE(PasswordMatches(accounts.Find("amina")->Hash, "motdepasse-de-paul"));
    EXPECT_TRUE(PasswordMatches(accounts.Find("paul")->Hash, "motdepasse-de-paul"));
    EXPECT_EQ(accounts.Find("paul")->Role, TUserRole::Lecture);

    ASSERT_EQ(Run({"--tool", "utilisateurs"}), ToolRan);
    EXPECT_EQ(fOut.str(), "amina saisie\npaul lecture\n");
}

// The role is checked again after the password change, because the command rewrites the user's
// line without being given a role and must carry the old one over. Removing the only user must
// leave a state that Load still accepts, with no accounts in it.
TEST_F(UserAccountsToolTest, ANewPasswordReplacesTheOldAndARemovedUserIsGone) {
    ASSERT_EQ(Run({"--tool", "utilisateur", "ajouter", "amina", "--role", "admin"}, "premier-secret\n"),
              ToolRan);
    ASSERT_EQ(Run({"--tool", "utilisateur", "mot-de-passe", "amina"}, "second-secret\n"), ToolRan);
    EXPECT_EQ(fOut.str(), "mot de passe de amina change\n");
    EXPECT_TRUE(PasswordMatches(Read().Find("amina")->Hash, "second-secret"));
    EXPECT_FALSE(PasswordMatches(Read().Find("amina")->Hash, "premier-secret"));
    EXPECT_EQ(Read().Find("amina")->Role, TUserRole::Admin);

    ASSERT_EQ(Run({"--tool", "utilisateur", "supprimer", "amina"}), ToolRan);
    EXPECT_EQ(Read().Accounts().size(), 0U);
}

// Each refusal changes nothing and says why.
TEST_F(UserAccountsToolTest, RefusedCommandsChangeNothing) {
    ASSERT_EQ(Run({"--tool", "utilisateur", "ajouter", "amina", "--role", "saisie"}, "secret-de-amina\n"),
              ToolRan);
    const std::string before = ReadWholeFile(UsersFile);
    struct TCase {
        std::vector<std::string> Args;
        std::string Input;
        int Code;
        std::string Says;
    };
    // The codes separate two kinds of refusal. ToolCouldNotRun is for a well-formed command that
    // the password or the stored accounts do not allow; ToolWrongUse is for a command wrong in
    // itself, such as a missing, unknown or needless role. The refused names show why names are
    // checked: a ";" would shift the fields of the line and a newline would split it in two.
    const std::vector<TCase> cases = {
        {{"--tool", "utilisateur", "ajouter", "amina", "--role", "saisie"},
         "autre-secret\n",
         ToolCouldNotRun,
         "utilisateur deja present : amina"},
        {{"--tool", "utilisateur", "ajouter", "paul", "--role", "saisie"},
         "court\n",
         ToolCouldNotRun,
         "mot de passe trop court"},
        {{"--tool", "utilisateur", "ajouter", "paul", "--role", "saisie"},
         "",
         ToolCouldNotRun,
         "mot de passe non lu"},
        {{"--tool", "utilisateur", "supprimer", "paul"}, "", ToolCouldNotRun, "utilisateur inconnu : paul"},
        {{"--tool", "utilisateur", "mot-de-passe", "paul"},
         "long-secret\n",
         ToolCouldNotRun,
         "utilisateur inconnu : paul"},
        {{"--tool", "utilisateur", "ajouter", "paul"}, "long-secret\n", ToolWrongUse, "--role manquant"},
        {{"--tool", "utilisateur", "ajouter", "paul", "--role", "chef"}, "", ToolWrongUse, "role inconnu"},
        {{"--tool", "utilisateur", "supprimer", "amina", "--role", "admin"},
         "",
         ToolWrongUse,
         "--role inutile"},
        {{"--tool", "utilisateur", "ajouter", "<b>x;admin</b>", "--role", "saisie"},
         "long-secret\n",
         ToolWrongUse,
         "nom d'utilisateur refuse"},
        {{"--tool", "utilisateur", "ajouter", "x\n=1+1\x1b", "--role", "saisie"},
         "long-secret\n",
         ToolWrongUse,
         "nom d'utilisateur refuse"},
        {{"--tool", "utilisateur", "renommer", "amina"}, "", ToolWrongUse, "action inconnue"},
    };
    for (const TCase& row : cases) {
        // Args[3] is the user name, so a new row needs at least four arguments, even when its
        // action is unknown.
        SCOPED_TRACE(row.Args[3]);
        EXPECT_EQ(Run(row.Args, row.Input), row.Code);
        EXPECT_NE(fErr.str().find(row.Says), std::string::npos) << fErr.str();
        // Compared after each row rather than once at the end, so the trace names the row that
        // altered the file.
        EXPECT_EQ(ReadWholeFile(UsersFile), before);
    }
}

// A full disk leaves the file as it was: no user half-written, none lost.
TEST_F(UserAccountsToolTest, AWriteThatFailsLeavesTheFileAsItWas) {
    ASSERT_EQ(Run({"--tool", "utilisateur", "ajouter", "amina", "--role", "saisie"}, "secret-de-amina\n"),
              ToolRan);
    const std::string before = ReadWholeFile(UsersFile);
    {
        // Ten bytes more than the present file cannot hold both users: "paul;lecture;" alone takes
        // 13 before its hash. The limit ends with the block, before the file is read back.
        const TScopedFileSizeLimit full(before.size() + 10);
        EXPECT_EQ(
            Run({"--tool", "utilisateur", "ajouter", "paul", "--role", "lecture"}, "motdepasse-de-paul\n"),
            ToolCouldNotRun);
    }
    EXPECT_NE(fErr.str().find("comptes non enregistres"), std::string::npos) << fErr.str();
    // The success message must not appear before the write is known to have worked.
    EXPECT_EQ(fOut.str(), "");
    EXPECT_EQ(ReadWholeFile(UsersFile), before);
}

// A line that is not a user's stops the tool before it writes the file back without it.
TEST_F(UserAccountsToolTest, AFileWithALineThatIsNotAUsersIsNeitherUsedNorRewritten) {
    // The line has its three fields in the right order, but its role is one that the tool refuses
    // in the test above.
    const std::string damaged = "amina;chef;$argon2id$x\n";
    WriteWholeFile(UsersFile, damaged);
    EXPECT_EQ(Run({"--tool", "utilisateur", "ajouter", "paul", "--role", "lecture"}, "motdepasse-de-paul\n"),
              ToolCouldNotRun);
    EXPECT_NE(fErr.str().find("ligne 1 illisible"), std::string::npos) << fErr.str();
    EXPECT_EQ(ReadWholeFile(UsersFile), damaged);
}
