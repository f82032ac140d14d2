/*
 * Flattens the client table into one ';'-joined string, checking the file and its column count
 * before reading any row.
 */
#include "client_file.h"

#include "ldatabase_unit.h"
#include "lfile_lines.h"

TClientFile ReadClientFile(const std::string& FileName) {
    TClientFile result;
    if (!FileExists(FileName)) {
        result.Error = "cannot read the client file " + FileName;
        return result;
    }
    const TMyDatabase table(FileName);
    if (table.DataFieldCount() != ClientFileColumnCount) {
        result.Error = FileName + ": a client file has " + std::to_string(ClientFileColumnCount) +
                       " columns (code, company, address, city, country, telephone 1, telephone 2, e-mail), "
                       "this one has " +
                       std::to_string(table.DataFieldCount());
        return result;
    }
    for (int row = 0; row < table.DataCountWithDeleted(); ++row) {
        std::string client = table.DBGetString(0, row);
        // An empty later column still adds its ';', so each client kept fills exactly eight
        // places.
        if (client.empty()) {
            continue;
        }
        for (int column = 1; column < ClientFileColumnCount; ++column) {
            client += ';' + table.DBGetString(column, row);
        }
        // The separator depends on ClientCount, not row, so a skipped first row leaves no leading
        // ';'. Two clients give 16 values and 15 separators.
        result.Base += (result.ClientCount == 0 ? "" : ";") + client;
        ++result.ClientCount;
    }
    return result;
}
