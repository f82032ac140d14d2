/*
 * Turns the moment and rank of a backup into a file name and back, and lists a folder's backups
 * from oldest to newest. Writing defines the format: reading accepts a name only if writing its
 * parsed parts gives the same name again, so a format change must be made in both directions.
 */
#include "backup_names.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <tuple>

namespace {

const std::string Prefix = "Paiements-";
const std::string Extension = ".xml";

} // namespace

// Ranks compare as numbers within one moment, so rank 10 follows rank 2, which sorting by name
// would reverse.
bool TBackupName::operator<(const TBackupName& Other) const {
    return std::tie(Taken, Rank) < std::tie(Other.Taken, Other.Rank);
}

std::string BackupFileName(TDateTime Taken, int Rank) {
    // Named after the second it was taken in, never rounded up to one not yet come: a restore to a
    // moment finds every backup taken by then. "dd/mm/yyyy hh:nn:ss.zzz"
    const std::string moment = MillisecondsToStr(MillisecondsOf(Taken));
    // "05/03/2019 14:07:09.250" gives "20190305-140709"; rank 2 then appends "-2", while rank 1
    // adds nothing.
    const std::string stamp = moment.substr(6, 4) + moment.substr(3, 2) + moment.substr(0, 2) + "-" +
                              moment.substr(11, 2) + moment.substr(14, 2) + moment.substr(17, 2);
    return Prefix + stamp + (Rank > 1 ? "-" + std::to_string(Rank) : "") + Extension;
}

std::optional<TBackupName> ReadBackupName(const std::string& FileName) {
    if (!FileName.starts_with(Prefix) || !FileName.ends_with(Extension)) {
        return std::nullopt;
    }
    const std::string stamp =
        FileName.substr(Prefix.size(), FileName.size() - Prefix.size() - Extension.size());
    int year, month, day, hour, minute, second, rank = 1, length = 0;
    // The first %n marks the end of a stamp without rank, the second overwrites it after a rank,
    // so trailing text leaves length short of the size.
    const int read = std::sscanf(stamp.c_str(), "%4d%2d%2d-%2d%2d%2d%n-%d%n", &year, &month, &day, &hour,
                                 &minute, &second, &length, &rank, &length);
    if (read < 6 || static_cast<size_t>(length) != stamp.size()) {
        return std::nullopt;
    }
    // Read back through the written form, so that only names this program writes are taken.
    char dateTime[32];
    std::snprintf(dateTime, sizeof dateTime, "%02d/%02d/%04d %02d:%02d:%02d", day, month, year, hour, minute,
                  second);
    const std::optional<TDateTime> taken = TryStrToDateTime(dateTime);
    // A "-1" suffix parses, but is refused here because rank 1 is written without one.
    if (!taken || BackupFileName(*taken, rank) != FileName) {
        return std::nullopt;
    }
    return TBackupName{.FileName = FileName, .Taken = *taken, .Rank = rank};
}

std::vector<TBackupName> ListBackups(const std::string& Folder) {
    std::vector<TBackupName> backups;
    std::error_code error;
    // A folder that cannot be opened gives an empty list.
    for (const auto& entry : std::filesystem::directory_iterator(Folder, error)) {
        if (entry.is_regular_file(error)) {
            if (std::optional<TBackupName> name = ReadBackupName(entry.path().filename().string())) {
                backups.push_back(*name);
            }
        }
    }
    std::sort(backups.begin(), backups.end());
    return backups;
}
