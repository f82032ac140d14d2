#pragma once
// The people who may sign in to the web service: ./Data/Utilisateurs.txt, one line per user,
// "NOM;role;hash", the hash an Argon2id hash (never the password, nor anything it can be had back
// from). The file is readable by its owner only and written whole or not at all.
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

// lecture reads; saisie reads and changes the ledger; admin also runs the operator's tools.
enum class TUserRole { Lecture, Saisie, Admin };

std::string RoleName(TUserRole Role);
std::optional<TUserRole> ReadRole(const std::string& Name);
// Whether the role may change the ledger.
bool MayChange(TUserRole Role);

// A name of letters, digits, '.', '_', '-' and '@', 1 to 64 of them: it goes into the request log
// and the journal as it stands.
bool IsUserName(const std::string& Name);

struct TUserAccount {
    std::string Name;
    TUserRole Role = TUserRole::Lecture;
    std::string Hash;
};

class TUserAccounts {
public:
    static constexpr const char* DefaultFileName = "./Data/Utilisateurs.txt";

    explicit TUserAccounts(std::string FileName = DefaultFileName);

    // Reads the file; no file is no user. False, with the cause and nothing read, when the file
    // cannot be read or a line is not a user's.
    bool Load(std::string& Cause);
    // Reads the file again when it changed since it was last read (a user added, removed or given
    // a new password by the tool while the server runs); what Load answers, or true when unchanged.
    bool Refresh(std::string& Cause);

    const TUserAccount* Find(const std::string& Name) const;
    const std::vector<TUserAccount>& Accounts() const { return fAccounts; }
    // Adds the account, or replaces the one of the same name.
    void Put(TUserAccount Account);
    // False when there is no such user.
    bool Remove(const std::string& Name);
    // Writes every account, whole or not at all, readable by its owner only; false with the cause.
    bool Save(std::string& Cause);

private:
    struct TFileStamp {
        ino_t Inode = 0;
        off_t Size = -1;
        long long ModifiedNs = 0;
        bool operator==(const TFileStamp&) const = default;
    };
    std::optional<TFileStamp> StampOfFile() const;

    std::string fFileName;
    std::vector<TUserAccount> fAccounts;
    std::optional<TFileStamp> fLoaded;
};
