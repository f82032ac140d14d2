#pragma once
// The dated backups of the ledger, Data/Sauvegardes/Paiements-AAAAMMJJ-HHMMSS.xml: the name tells when
// the backup was taken, to the second. A second backup within the same second gets the rank -2, a
// third -3, so that none replaces another.
#include <optional>
#include <string>
#include <vector>

#include "lformat_unit.h"

struct TBackupName {
    // The file's name, without its folder.
    std::string FileName;
    TDateTime Taken = 0;
    // 1 for the first backup of its second.
    int Rank = 1;

    // Oldest first; within one second, in the order they were taken.
    bool operator<(const TBackupName& Other) const;
};

std::string BackupFileName(TDateTime Taken, int Rank);
// Nothing for a name that is not a backup's.
std::optional<TBackupName> ReadBackupName(const std::string& FileName);
// The backups in Folder, oldest first; none when the folder does not exist.
std::vector<TBackupName> ListBackups(const std::string& Folder);
