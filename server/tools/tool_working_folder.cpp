/*
 * Checks the folder a tool is started in, and moves a process started by root to the owner of
 * ./Data. Both functions look at ./Data relative to the current folder and answer whether the tool
 * may go on, with the explanation written to Err. The change of user holds for the rest of the
 * process.
 */
#include "tool_working_folder.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <grp.h>
#include <ostream>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* DataFolder = "./Data";

// Becomes Uid with its groups; false, with the cause, when the system refused a step.
bool SwitchTo(const passwd* Owner, uid_t Uid, gid_t Gid, std::string& Cause) {
    // initgroups needs a name; an owner without an account gets the single group Gid instead,
    // which drops root's groups.
    const int groups = Owner ? ::initgroups(Owner->pw_name, Gid) : ::setgroups(1, &Gid);
    // The user comes last: once root is given up, the system would refuse the change of groups.
    if (groups != 0 || ::setgid(Gid) != 0 || ::setuid(Uid) != 0) {
        Cause = std::strerror(errno);
        return false;
    }
    return true;
}

std::string Joined(const std::vector<std::string>& Args) {
    std::string joined;
    for (const std::string& arg : Args) {
        // Quotes an argument with a blank so that it reads as one word: `--au` and `01/02/2024
        // 10:00:00` give ` --au '01/02/2024 10:00:00'`.
        joined += " " + (arg.find_first_of(" \t'\"") == std::string::npos ? arg : "'" + arg + "'");
    }
    return joined;
}

} // namespace

bool InWorkingFolder(const std::string& Tool, std::ostream& Err) {
    std::error_code error;
    if (std::filesystem::is_directory(DataFolder, error)) {
        return true;
    }
    Err << "kestrune_server --tool " << Tool << " : pas de dossier ./Data ici ("
        << std::filesystem::current_path(error).string() << ") : lancer depuis le dossier de travail ("
        << ServiceWorkingFolder << " pour le service)\n";
    return false;
}

bool RunAsWorkingFolderOwner(const std::vector<std::string>& Args, std::ostream& Err) {
    struct stat data {};
    // A missing ./Data also answers true here; InWorkingFolder is what reports it.
    if (::geteuid() != 0 || ::stat(DataFolder, &data) != 0 || data.st_uid == 0) {
        return true;
    }
    const passwd* owner = ::getpwuid(data.st_uid);
    // Without an account, the number stands for the name and the folder's own group is used.
    const std::string name = owner ? owner->pw_name : std::to_string(data.st_uid);
    const gid_t group = owner ? owner->pw_gid : data.st_gid;
    std::string cause;
    if (SwitchTo(owner, data.st_uid, group, cause)) {
        Err << "kestrune_server" << Joined(Args) << " : lance par root, continue sous l'utilisateur " << name
            << ", proprietaire de ./Data, pour que les fichiers ecrits restent les siens\n";
        return true;
    }
    Err << "kestrune_server" << Joined(Args) << " : lance par root dans un dossier de " << name
        << ", qui ne peut pas devenir cet utilisateur (" << cause << ") : lancer plutot runuser -u " << name
        << " -- kestrune_server" << Joined(Args) << "\n";
    return false;
}
