#pragma once
// The backups of the ledger in Data/Sauvegardes/, oldest first: one row each with its file name,
// when it was taken, whether it reads as a ledger (a warning says why not), its size, its clients
// and invoices, under a header row. Reads the backups only, so it runs beside a server.
#include "tool_output.h"

class TBackupListing {
public:
    explicit TBackupListing(TToolOutput Output);

    void Run();

private:
    TToolOutput fOutput;
};
