// `--tool sauvegardes` and `--tool restaurer`, run as the command line runs them, on a history made
// by the server's own requests at fixed moments.
#include <algorithm>
#include <filesystem>
#include <iterator>
#include <sstream>
#include <tuple>

#include "backups/ledger_backups.h"
#include "journal/journal_file.h"
#include "journal/journal_line.h"
#include "kestrune_server_unit.h"
#include "lfile_checksum.h"
#include "lfile_lock.h"
#include "ltrace_unit.h"
#include "server/server_fixture.h"
#include "support/file_faults.h"
#include "support/qt_application.h"
#include "tools/tool_command.h"

namespace fs = std::filesystem;

namespace {

const std::string StartBackup = "Paiements-20210601-120000.xml";

struct TToolRun {
    int ExitCode;
    std::string Out;
    std::string Err;
};

TToolRun Tool(std::vector<std::string> Args) {
    Args.insert(Args.begin(), "--tool");
    std::ostringstream out, err;
    const int code = RunToolCommand(Args, {.Out = out, .Err = err}, {});
    return {code, out.str(), err.str()};
}

class LedgerRestoreTest : public TServerFixture {
protected:
    // A server started at 12:00:00 (its backup), then three changes: a payment at 12:00:10, a note
    // at 12:00:20, a second payment at 12:00:30; then stopped. The ledger after each is kept.
    void SetUp() override {
        TServerFixture::SetUp();
        LoadLedger({{"0123", {{"FA10001", "due", "01/03/2021", "100", {}, "<b>X</b>"}}}});
        fStates.push_back(ReadWholeFile("Data/Paiements.xml"));
        fParts->Backups.Take();
        Change(10, "ADDPAIEMENT", "FA10001;01/06/2021;30;ligne\n=1+1");
        Change(20, "SETNOTECLIENT", "0123;<b>X</b> =1+1");
        Change(30, "ADDPAIEMENT", "FA10001;01/06/2021;50;");
        fParts.reset();
        SetNow(EncodeDateTime(2021, 6, 1, 13, 0, 0));
    }
    void Change(int Second, const std::string& Command, const std::string& Message) {
        SetNow(EncodeDateTime(2021, 6, 1, 12, 0, Second));
        Request(Command, Message);
        fStates.push_back(ReadWholeFile("Data/Paiements.xml"));
    }

    static std::string Ledger() { return ReadWholeFile("Data/Paiements.xml"); }
    static std::vector<std::string> Lines(const std::string& Text) {
        std::vector<std::string> lines;
        std::istringstream stream(Text);
        for (std::string line; std::getline(stream, line);) {
            lines.push_back(line);
        }
        return lines;
    }
    // Rewrites the journal, each line passed through Edit (an empty result drops it).
    static void EditJournal(const std::function<std::string(const std::string&)>& Edit) {
        std::string text;
        for (const std::string& line : TJournalFile().ReadAll()) {
            if (const std::string edited = Edit(line); !edited.empty()) {
                text += edited + "\n";
            }
        }
        WriteWholeFile(TJournalFile::FileName, text);
    }
    // The refusal leaves the ledger and the backups as they were.
    void ExpectRefused(const std::vector<std::string>& Args, const std::string& Reason) {
        const std::string ledger = Ledger();
        const auto backups =
            std::distance(fs::directory_iterator(TLedgerBackups::FolderName), fs::directory_iterator());
        const TToolRun run = Tool(Args);
        EXPECT_EQ(run.ExitCode, 1);
        EXPECT_EQ(run.Out, "");
        EXPECT_NE(run.Err.find(Reason), std::string::npos) << run.Err;
        EXPECT_EQ(Ledger(), ledger);
        EXPECT_EQ(std::distance(fs::directory_iterator(TLedgerBackups::FolderName), fs::directory_iterator()),
                  backups);
    }

    TQtApplicationForTests fApplication;
    // The ledger as the server held it: as read, then after each change.
    std::vector<std::string> fStates;
};

} // namespace

// Between two changes: the backup before it, then the journal's changes up to it, made again, give
// the very file the server wrote then. A later restore starts from the backup the restore took.
TEST_F(LedgerRestoreTest, BringsTheLedgerBackAsItStoodAtAMoment) {
    // The backup's line comes once its copy is done: after the changes, naming the last line it holds.
    const std::vector<std::string> journal = TJournalFile().ReadAll();
    ASSERT_EQ(journal.size(), 4U);
    EXPECT_NE(journal[3].find(" sauvegarde "), std::string::npos);
    TToolRun run = Tool({"restaurer", "--au", "01/06/2021 12:00:25"});
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(Lines(run.Out),
              (std::vector<std::string>{"sauvegarde : " + StartBackup + " du 01/06/2021 12:00:00", journal[0],
                                        journal[1]}));
    EXPECT_EQ(Ledger(), fStates[2]);
    // The ledger replaced was kept first; the restore has its line, and a backup of its own.
    const std::vector<std::string> after = TJournalFile().ReadAll();
    ASSERT_EQ(after.size(), 7U);
    EXPECT_EQ(ReadWholeFile("Data/Sauvegardes/Paiements-20210601-130000.xml"), fStates[3]);
    EXPECT_EQ(after[5], "01/06/2021 13:00:00.000 outil restaurer facture=\"\" client=\"\" message=\"etat du "
                        "01/06/2021 12:00:25.999 : " +
                            StartBackup +
                            " et 2 changement(s) du journal\" avant=\"registre "
                            "garde dans Paiements-20210601-130000.xml\" apres=\"restaure\" numero=6 somme=" +
                            ChecksumText(*FileChecksumOf("Data/Paiements.xml")));
    EXPECT_TRUE(after[6].find(" sauvegarde ") != std::string::npos) << after[6];

    run = Tool({"restaurer", "--au", "01/06/2021 12:00:15", "--resume"});
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(Lines(run.Out),
              (std::vector<std::string>{"sauvegarde : " + StartBackup + " du 01/06/2021 12:00:00",
                                        "changements rejoues : 1"}));
    EXPECT_EQ(Ledger(), fStates[1]);

    // After that restore: from the backup it took, nothing to make again.
    SetNow(EncodeDateTime(2021, 6, 1, 14, 0, 0));
    run = Tool({"restaurer", "--au", "01/06/2021 13:30:00", "--resume"});
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(Lines(run.Out)[1], "changements rejoues : 0");
    EXPECT_EQ(Ledger(), fStates[1]);
}

// A reminder sent between two changes changed nothing in the ledger: the restore passes over its line.
TEST_F(LedgerRestoreTest, AReminderSentInBetweenIsNotAChangeToMakeAgain) {
    // Written as the run writes it, between two changes: numbered in the sequence, with no checksum.
    // The lines after it move one number on.
    const std::string relance =
        "01/06/2021 12:00:15.000 operateur relance facture=\"\" client=\"0123\" "
        "message=\"niveau=1;id=<a@example.com>;FA10001=70,00\" avant=\"\" apres=\"relance 1\" numero=";
    bool after = false;
    EditJournal([&](const std::string& Line) {
        const size_t at = Line.find(" numero=") + std::string(" numero=").size();
        const size_t end = Line.find(' ', at);
        const unsigned long long number = std::stoull(Line.substr(at, end - at));
        const bool first = !after && Line.starts_with("01/06/2021 12:00:20");
        after = after || first;
        const std::string renumbered =
            after ? Line.substr(0, at) + std::to_string(number + 1) + Line.substr(end) : Line;
        return first ? relance + std::to_string(number) + "\n" + renumbered : renumbered;
    });
    const std::vector<std::string> journal = TJournalFile().ReadAll();
    ASSERT_EQ(journal.size(), 5U);
    const TToolRun run = Tool({"restaurer", "--au", "01/06/2021 12:00:25"});
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(Lines(run.Out),
              (std::vector<std::string>{"sauvegarde : " + StartBackup + " du 01/06/2021 12:00:00", journal[0],
                                        journal[2]}));
    EXPECT_EQ(Ledger(), fStates[2]);
}

TEST_F(LedgerRestoreTest, PutsABackBackAndListsTheBackups) {
    WriteWholeFile("Data/Sauvegardes/Paiements-20210601-120001.xml", "<ledger>\x1b");
    TToolRun run = Tool({"restaurer", StartBackup});
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(run.Out, "registre restaure depuis ./Data/Sauvegardes/" + StartBackup + "\n");
    EXPECT_EQ(Ledger(), fStates[0]);

    run = Tool({"sauvegardes"});
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    std::vector<std::vector<std::string>> rows;
    for (const std::string& line : Lines(run.Out)) {
        std::istringstream fields(line);
        rows.emplace_back(std::istream_iterator<std::string>(fields), std::istream_iterator<std::string>());
    }
    const std::string read = std::to_string(fStates[0].size());
    const std::string replaced = std::to_string(fStates[3].size());
    EXPECT_EQ(rows,
              (std::vector<std::vector<std::string>>{
                  {"sauvegarde", "date", "lisible", "octets", "clients", "factures"},
                  {StartBackup, "01/06/2021", "12:00:00", "oui", read, "1", "1"},
                  {"Paiements-20210601-120001.xml", "01/06/2021", "12:00:01", "non", "9"},
                  {"Paiements-20210601-130000.xml", "01/06/2021", "13:00:00", "oui", replaced, "1", "1"},
                  {"Paiements-20210601-130000-2.xml", "01/06/2021", "13:00:00", "oui", read, "1", "1"}}));
    EXPECT_NE(run.Err.find("sauvegarde illisible : TXMLDBManager.Create: "
                           "./Data/Sauvegardes/Paiements-20210601-120001.xml : ligne 1"),
              std::string::npos)
        << run.Err;
    EXPECT_EQ(run.Err.find('\x1b'), std::string::npos);

    // A ledger lost: nothing to keep, the backup is put back all the same.
    fs::remove("Data/Paiements.xml");
    run = Tool({"restaurer", "Paiements-20210601-130000.xml"});
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(Ledger(), fStates[3]);
    const std::vector<std::string> journal = TJournalFile().ReadAll();
    ASSERT_GE(journal.size(), 2U);
    EXPECT_NE(
        journal[journal.size() - 2].find(" restaurer facture=\"\" client=\"\" message=\"./Data/Sauvegardes/"
                                         "Paiements-20210601-130000.xml\" avant=\"sans registre\""),
        std::string::npos)
        << journal[journal.size() - 2];

    ExpectRefused({"restaurer", "Paiements-20210601-120001.xml"}, "n'est pas un registre lisible");
    ExpectRefused({"restaurer", "absente.xml"}, "n'est pas un registre lisible");
}

// Backups kept for a week, restored three weeks later: the backup restored, and the one a moment
// starts from, outlive the pruning of the backups each restore takes; an older one does not.
TEST_F(LedgerRestoreTest, ARestoreNeverPrunesTheBackupItStartsFrom) {
    const std::string older = "Paiements-20210601-110000.xml";
    WriteWholeFile(std::string(TLedgerBackups::FolderName) + "/" + older, fStates[0]);
    WriteWholeFile("Data/Parametres.ini", "[sauvegarde]\nJours=7\n");
    SetNow(EncodeDateTime(2021, 6, 22, 12, 0, 0));
    TToolRun run = Tool({"restaurer", StartBackup});
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(Ledger(), fStates[0]);
    EXPECT_TRUE(fs::exists(std::string(TLedgerBackups::FolderName) + "/" + StartBackup));
    EXPECT_FALSE(fs::exists(std::string(TLedgerBackups::FolderName) + "/" + older));

    SetNow(EncodeDateTime(2021, 6, 22, 12, 0, 1));
    run = Tool({"restaurer", "--au", "01/06/2021 12:00:25", "--resume"});
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(Ledger(), fStates[2]);
    EXPECT_TRUE(fs::exists(std::string(TLedgerBackups::FolderName) + "/" + StartBackup));
}

// The journal must cover the whole span from the backup to the moment, else nothing is changed.
TEST_F(LedgerRestoreTest, RefusesWhatTheJournalDoesNotCoverAndWhileAServerRuns) {
    const std::vector<std::string> journal = TJournalFile().ReadAll();
    const auto without = [&journal](size_t Index) {
        std::vector<std::string> lines = journal;
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(Index));
        return lines;
    };
    const auto replaced = [&journal](size_t Index, const std::string& Line) {
        std::vector<std::string> lines = journal;
        lines[Index] = Line;
        return lines;
    };
    TJournalEntry cut = *ParseJournalLine(journal[0]);
    cut.Message = MessageExcerpt("FA10001;01/06/2021;30;" + std::string(3000, 'x'));
    std::vector<std::string> olderStart = without(3);
    olderStart.insert(olderStart.begin(), journal[1].substr(0, 11) + "11" + journal[1].substr(13));
    struct TCase {
        std::vector<std::string> Journal;
        std::string Moment;
        std::string Reason;
    };
    for (const TCase& test : {
             TCase{journal, "01/06/2021 11:59:59",
                   "aucune sauvegarde prise au plus tard le 01/06/2021 11:59:59.999"},
             // The first payment's line lost: the line after it shows the gap in their numbers.
             TCase{without(0), "01/06/2021 12:00:35",
                   "il manque au journal les lignes 1 a 1, avant la ligne du 01/06/2021 12:00:20.000 "
                   "SETNOTECLIENT"},
             TCase{without(3), "01/06/2021 12:00:35",
                   "le journal commence le 01/06/2021 12:00:10.000, apres la sauvegarde " + StartBackup},
             TCase{olderStart, "01/06/2021 12:00:35", "n'a pas sa ligne dans le journal"},
             TCase{replaced(0, FormatJournalLine(cut)), "01/06/2021 12:00:35",
                   "ne garde que le debut de son message"},
             TCase{replaced(1, "01/06/2021 12:00:20 \x1b"), "01/06/2021 12:00:35",
                   "ligne 2 du journal illisible"},
         }) {
        SCOPED_TRACE(test.Reason);
        std::string text;
        for (const std::string& line : test.Journal) {
            text += line + "\n";
        }
        WriteWholeFile(TJournalFile::FileName, text);
        ExpectRefused({"restaurer", "--au", test.Moment}, test.Reason);
    }

    WriteWholeFile(TJournalFile::FileName, "");
    {
        TScopedFileSizeLimit fullDisk(64);
        ExpectRefused({"restaurer", StartBackup}, "le registre actuel n'a pas pu etre sauvegarde");
    }
    // The ledger kept, but the backup, larger, cannot be written over it: the ledger stays.
    WriteWholeFile("Data/Sauvegardes/Paiements-20210601-120040.xml", fStates[3]);
    WriteWholeFile("Data/Paiements.xml", fStates[0]);
    {
        TScopedFileSizeLimit fullDisk(fStates[0].size() + 1);
        const TToolRun run = Tool({"restaurer", "Paiements-20210601-120040.xml"});
        EXPECT_EQ(run.ExitCode, 1);
        EXPECT_NE(run.Err.find("copie impossible : ecriture de"), std::string::npos) << run.Err;
    }
    EXPECT_EQ(Ledger(), fStates[0]);
    {
        const TFileLockAttempt server = TKestrune_Form::LockLedger();
        ASSERT_TRUE(server.Lock);
        ExpectRefused({"restaurer", StartBackup},
                      "kestrune_server --tool restaurer : ./Data/Paiements.xml est deja utilise par un autre "
                      "serveur");
    }
}

namespace {

// A server run whose changes are spread over seconds, two within one second, with a backup among
// them; the ledger copied after each reply is the ground truth a restore must give back.
class RestoreGroundTruthTest : public TServerFixture {
protected:
    struct TStep {
        TMilliseconds At;
        std::string Ledger;
    };

    void SetUp() override {
        TServerFixture::SetUp();
        LoadLedger({{"0123", {{"FA10001", "due", "01/03/2021", "1000", {}, "<b>X</b>"}}, "=1+1"},
                    {"0456", {{"FA20001", "due", "01/03/2021", "500"}}}});
        // As the server starts: its first save puts the file in the store's layout.
        fStore->Save();
        fStart = ReadWholeFile("Data/Paiements.xml");
        fParts->Backups.Take();
        const std::vector<std::tuple<int, int, std::string, std::string>> changes = {
            {10, 250, "ADDPAIEMENT", "FA10001;01/06/2021;30;ligne\n=1+1"},
            {10, 700, "SETNOTECLIENT", "0123;<b>X</b> \"=1+1\""},
            {11, 100, "ADDFACTURE", "FA30001;01/06/2021;0456;SOCIETE;150"},
            {13, 0, "SUPPRPAIEMENT", "FA10001;1"},
            {13, 999, "SETNOTECLIENT", "0456;plus tard"},
        };
        for (const auto& [second, ms, command, message] : changes) {
            const TMilliseconds at = MillisecondsOf(EncodeDateTime(2021, 6, 1, 12, 0, second)) + ms;
            SetNow(static_cast<TDateTime>(at) / 86400000.0);
            Request(command, message);
            ASSERT_TRUE(fParts->Backups.Wait());
            fSteps.push_back({at, ReadWholeFile("Data/Paiements.xml")});
            if (fSteps.size() == 3) {
                fParts->Backups.Take();
                ASSERT_TRUE(fParts->Backups.Wait());
            }
        }
        fParts.reset();
        SetNow(EncodeDateTime(2021, 6, 1, 14, 0, 0));
        fJournal = TJournalFile().ReadAll();
    }

    // The ledger that stood at Moment.
    std::string Truth(TMilliseconds Moment) const {
        std::string ledger = fStart;
        for (const TStep& step : fSteps) {
            if (step.At <= Moment) {
                ledger = step.Ledger;
            }
        }
        return ledger;
    }
    // The moments to try: each change's millisecond, the ones just before and after, its second, and
    // halfway to the next change.
    std::vector<std::string> Moments() const {
        std::vector<std::string> moments;
        for (size_t i = 0; i < fSteps.size(); ++i) {
            const TMilliseconds at = fSteps[i].At;
            for (const TMilliseconds moment : {at - 1, at, at + 1}) {
                moments.push_back(MillisecondsToStr(moment));
            }
            moments.push_back(MillisecondsToStr(at).substr(0, 19));
            if (i + 1 < fSteps.size()) {
                moments.push_back(MillisecondsToStr((at + fSteps[i + 1].At) / 2));
            }
        }
        return moments;
    }
    // Puts the journal as the run left it, less the line at Removed (none: every line).
    void PutJournal(std::optional<size_t> Removed = std::nullopt) const {
        std::string text;
        for (size_t i = 0; i < fJournal.size(); ++i) {
            text += i == Removed ? "" : fJournal[i] + "\n";
        }
        WriteWholeFile(TJournalFile::FileName, text);
    }

    TQtApplicationForTests fApplication;
    std::string fStart;
    std::vector<TStep> fSteps;
    std::vector<std::string> fJournal;
};

} // namespace

// Every moment tried gives back, byte for byte, the ledger that stood then.
TEST_F(RestoreGroundTruthTest, EveryMomentGivesTheLedgerThatStoodThen) {
    for (const std::string& moment : Moments()) {
        SCOPED_TRACE(moment);
        PutJournal();
        const TToolRun run = Tool({"restaurer", "--au", moment, "--resume"});
        ASSERT_EQ(run.ExitCode, 0) << run.Err;
        EXPECT_EQ(ReadWholeFile("Data/Paiements.xml"), Truth(*TryStrToMilliseconds(moment, true)));
    }
}

// A line removed from the journal: every moment gives the ledger that stood then, or a refusal that
// leaves the ledger as it was; from the removed line on, always a refusal. With --jusqua-rupture the
// ledger comes back as it stood at the last line that checks, which the output names.
TEST_F(RestoreGroundTruthTest, ALineRemovedIsARefusalNeverAWrongLedger) {
    // The line of the fourth change, after the backup taken during the run.
    size_t removed = 0;
    while (fJournal[removed].find(" SUPPRPAIEMENT ") == std::string::npos) {
        ++removed;
    }
    for (const std::string& moment : Moments()) {
        SCOPED_TRACE(moment);
        PutJournal(removed);
        WriteWholeFile("Data/Paiements.xml", "<ledger>avant</ledger>");
        const TMilliseconds asked = *TryStrToMilliseconds(moment, true);
        const TToolRun run = Tool({"restaurer", "--au", moment, "--resume"});
        if (asked >= fSteps[3].At) {
            EXPECT_EQ(run.ExitCode, 1);
        }
        EXPECT_EQ(ReadWholeFile("Data/Paiements.xml"),
                  run.ExitCode == 0 ? Truth(asked) : "<ledger>avant</ledger>");
    }
    PutJournal(removed);
    const TToolRun run = Tool({"restaurer", "--au", "01/06/2021 12:00:20", "--resume", "--jusqua-rupture"});
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(ReadWholeFile("Data/Paiements.xml"), fSteps[2].Ledger);
    EXPECT_NE(run.Out.find("le journal ne se verifie plus : il manque au journal les lignes"),
              std::string::npos)
        << run.Out;
    EXPECT_NE(
        run.Out.find("registre restaure au dernier moment verifie : " + MillisecondsToStr(fSteps[2].At)),
        std::string::npos)
        << run.Out;
}

// A damaged line after the moment asked does not refuse the restore; before it, it does. Lines written
// before they carried numbers and checksums are made again on their states, and the restore says so.
TEST_F(RestoreGroundTruthTest, DamageAfterTheMomentAndOldLines) {
    std::vector<std::string> damaged = fJournal;
    size_t last = damaged.size() - 1;
    while (damaged[last].find(" SETNOTECLIENT ") == std::string::npos) {
        --last;
    }
    damaged[last] = damaged[last].substr(0, 40) + "\x1b";
    WriteWholeFile(TJournalFile::FileName, [&] {
        std::string text;
        for (const std::string& line : damaged) {
            text += line + "\n";
        }
        return text;
    }());
    TToolRun run = Tool({"restaurer", "--au", "01/06/2021 12:00:13.500", "--resume"});
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(ReadWholeFile("Data/Paiements.xml"), fSteps[3].Ledger);
    run = Tool({"restaurer", "--au", "01/06/2021 12:00:14", "--resume"});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_NE(run.Err.find("du journal illisible"), std::string::npos) << run.Err;

    // As the journal wrote its lines before: to the second, without number nor checksum, each backup's
    // line where it was asked for, without the last line it holds.
    std::vector<std::pair<std::string, std::string>> lines;
    for (const std::string& line : fJournal) {
        std::string text = line.substr(0, 19) + line.substr(23, line.find(" numero=") - 23);
        const size_t held = text.find("apres la ligne ");
        if (held != std::string::npos) {
            text.erase(held, text.find('"', held) - held);
        }
        lines.emplace_back(line.substr(0, 23), text);
    }
    std::stable_sort(lines.begin(), lines.end(), [](const auto& A, const auto& B) {
        return *TryStrToMilliseconds(A.first) < *TryStrToMilliseconds(B.first);
    });
    std::string old;
    for (const auto& [stamp, text] : lines) {
        old += text + "\n";
    }
    WriteWholeFile(TJournalFile::FileName, old);
    run = Tool({"restaurer", "--au", "01/06/2021 12:00:10", "--resume"});
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(ReadWholeFile("Data/Paiements.xml"), fSteps[1].Ledger);
    EXPECT_NE(run.Out.find("2 ligne(s) ecrite(s) avant les sommes de controle"), std::string::npos)
        << run.Out;
}
