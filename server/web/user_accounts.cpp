/*
 * Keeps the web accounts in memory, backed by a text file with one "name;role;hash" line each.
 * Load replaces the list from the file, Put and Remove change only memory, and Save writes the
 * whole list back. Load and Save both note the file's stamp in fLoaded, which Refresh compares
 * with the file to see whether someone else has changed it.
 */
#include "user_accounts.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "latomic_file.h"
#include "lfile_lines.h"
#include "password_hash.h"

namespace {

constexpr size_t MaxUserNameLength = 64;
constexpr mode_t OwnerOnly = 0600;

struct TRoleName {
    TUserRole Role;
    const char* Name;
};
constexpr TRoleName RoleNames[] = {
    {TUserRole::Lecture, "lecture"}, {TUserRole::Saisie, "saisie"}, {TUserRole::Admin, "admin"}};

std::optional<TUserAccount> ReadAccount(const std::string& Line) {
    const size_t first = Line.find(';');
    // Without this test, npos + 1 would wrap to 0 and the search would start over from the
    // beginning.
    const size_t second = first == std::string::npos ? first : Line.find(';', first + 1);
    if (second == std::string::npos) {
        return std::nullopt;
    }
    TUserAccount account{Line.substr(0, first), TUserRole::Lecture, Line.substr(second + 1)};
    // In "user1;saisie;..." the separators are at 5 and 12, so the role is the 12 - 5 - 1 = 6
    // characters from 6 on.
    const std::optional<TUserRole> role = ReadRole(Line.substr(first + 1, second - first - 1));
    if (!role || !IsUserName(account.Name) || !IsPasswordHash(account.Hash)) {
        return std::nullopt;
    }
    account.Role = *role;
    return account;
}

// The atomic write gives the new file the mode of the one it replaces: a file that does not exist
// yet is first made, empty, readable by its owner only, so that the users' hashes are never
// readable by others, not even for a moment.
bool MakeOwnerOnly(const std::string& FileName, std::string& Cause) {
    // Without O_TRUNC an existing file keeps its accounts until the atomic write replaces it. The
    // mode given to open counts only for a new file, so fchmod sets it on an older one as well.
    const int fd = ::open(FileName.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, OwnerOnly);
    if (fd < 0 || ::fchmod(fd, OwnerOnly) != 0) {
        // errno is read before close, which may change it.
        Cause = FileName + " : " + std::strerror(errno);
        if (fd >= 0) {
            ::close(fd);
        }
        return false;
    }
    ::close(fd);
    return true;
}

} // namespace

std::string RoleName(TUserRole Role) {
    for (const TRoleName& role : RoleNames) {
        if (role.Role == Role) {
            return role.Name;
        }
    }
    return "";
}

std::optional<TUserRole> ReadRole(const std::string& Name) {
    for (const TRoleName& role : RoleNames) {
        if (Name == role.Name) {
            return role.Role;
        }
    }
    return std::nullopt;
}

bool MayChange(TUserRole Role) {
    return Role == TUserRole::Saisie || Role == TUserRole::Admin;
}

bool IsUserName(const std::string& Name) {
    // The allowed characters leave out ';' and line ends, which would break the file's format. The
    // length is in bytes, and accented letters are refused.
    return !Name.empty() && Name.size() <= MaxUserNameLength &&
           std::all_of(Name.begin(), Name.end(), [](char C) {
               return (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z') || (C >= '0' && C <= '9') ||
                      C == '.' || C == '_' || C == '-' || C == '@';
           });
}

TUserAccounts::TUserAccounts(std::string FileName) : fFileName(std::move(FileName)) {}

std::optional<TUserAccounts::TFileStamp> TUserAccounts::StampOfFile() const {
    struct stat status {};
    if (::stat(fFileName.c_str(), &status) != 0) {
        return std::nullopt;
    }
    // The inode is part of the stamp because a file put in place of another can have the same size
    // and time, but not the same inode while both exist.
    return TFileStamp{status.st_ino, status.st_size,
                      static_cast<long long>(status.st_mtim.tv_sec) * 1000000000LL + status.st_mtim.tv_nsec};
}

bool TUserAccounts::Load(std::string& Cause) {
    fAccounts.clear();
    // The stamp is taken before the read: if the file changes in between, the stamp is already out
    // of date and the next Refresh loads again. A file that cannot be found counts as an empty
    // list, not an error.
    fLoaded = StampOfFile();
    if (!fLoaded) {
        return true;
    }
    std::string text;
    const std::optional<size_t> size = ReadWholeFile(
        fFileName,
        [&text](size_t Size) {
            text.resize(Size);
            return text.data();
        },
        Cause);
    if (!size) {
        return false;
    }
    text.resize(*size);
    const std::vector<std::string> lines = SplitLines(text);
    // Filled apart, so one unreadable line refuses the whole file and leaves no account in memory
    // instead of part of them.
    std::vector<TUserAccount> accounts;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].empty()) {
            continue;
        }
        std::optional<TUserAccount> account = ReadAccount(lines[i]);
        if (!account) {
            Cause =
                fFileName + " : ligne " + std::to_string(i + 1) + " illisible (NOM;role;empreinte attendu)";
            return false;
        }
        accounts.push_back(std::move(*account));
    }
    fAccounts = std::move(accounts);
    return true;
}

bool TUserAccounts::Refresh(std::string& Cause) {
    return StampOfFile() == fLoaded || Load(Cause);
}

const TUserAccount* TUserAccounts::Find(const std::string& Name) const {
    const auto found = std::find_if(fAccounts.begin(), fAccounts.end(),
                                    [&Name](const TUserAccount& A) { return A.Name == Name; });
    // The pointer leads into fAccounts: do not keep it across Put, Remove, Load, Refresh or
    // anything else that changes the list.
    return found == fAccounts.end() ? nullptr : &*found;
}

void TUserAccounts::Put(TUserAccount Account) {
    // Replacing the account of the same name keeps a name from being added twice.
    for (TUserAccount& existing : fAccounts) {
        if (existing.Name == Account.Name) {
            existing = std::move(Account);
            return;
        }
    }
    fAccounts.push_back(std::move(Account));
}

bool TUserAccounts::Remove(const std::string& Name) {
    const auto removed = std::erase_if(fAccounts, [&Name](const TUserAccount& A) { return A.Name == Name; });
    return removed > 0;
}

bool TUserAccounts::Save(std::string& Cause) {
    std::string text;
    for (const TUserAccount& account : fAccounts) {
        // Nothing is checked here: an account whose name or hash ReadAccount refuses would make
        // the next Load fail for the whole file.
        text += account.Name + ';' + RoleName(account.Role) + ';' + account.Hash + '\n';
    }
    if (!MakeOwnerOnly(fFileName, Cause) || !WriteFileAtomically(fFileName, text, Cause)) {
        return false;
    }
    // With the new stamp noted, Refresh does not read back what was just written.
    fLoaded = StampOfFile();
    return true;
}
