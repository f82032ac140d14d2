// Text tables: the input is a table file, read by TMyDatabase and queried on each of its first
// columns in every mode, with the values of its first and last rows (so that queries find something)
// and with the column's name as a free text.
#include <algorithm>

#include "fuzz_support.h"
#include "ldatabase_unit.h"
#include "lfile_lines.h"
#include "lstring_manager_unit.h"
#include "support/scoped_work_dir.h"

namespace {

constexpr int QueriedColumns = 4;
// The likeness score costs about the fifth power of the lengths; it is meant for short names, so
// similarity queries are only run where the value and the whole column are that short.
constexpr size_t MaxSimilarityLength = 8;
const TQueryMode Modes[] = {qmExact, qmBeginsBy, qmRegExp, qmSimilarity, qmContains, qmIsContained};

bool ShortColumn(const TMyDatabase& Table, int Field) {
    for (int row = 0; row < Table.DataCountWithDeleted(); ++row) {
        if (Table.DBGetString(Field, row).size() > MaxSimilarityLength) {
            return false;
        }
    }
    return true;
}

// Every row a query answers is a live row, answered once; a similarity query lists every row.
void CheckedQueries(TMyDatabase& Table, int FieldPos, const std::string& Field, const std::string& Value) {
    const bool similarity = Value.size() <= MaxSimilarityLength && ShortColumn(Table, FieldPos);
    for (TQueryMode mode : Modes) {
        if (mode == qmSimilarity && !similarity) {
            continue;
        }
        Table.Query(Field, Value, mode);
        const std::string query = "query mode " + std::to_string(mode) + " on [" + Field + "]";
        std::vector<bool> answered(static_cast<size_t>(Table.DataCountWithDeleted()), false);
        for (int row : Table.QueryResults()) {
            if (row < 0 || row >= Table.DataCountWithDeleted() || Table.IsDeleted(row)) {
                FuzzFailure(query + " answered row " + std::to_string(row));
            }
            if (answered[static_cast<size_t>(row)]) {
                FuzzFailure(query + " answered row " + std::to_string(row) + " twice");
            }
            answered[static_cast<size_t>(row)] = true;
        }
        if (mode == qmSimilarity && Table.QueryGetResultCount() != Table.DataCountWithDeleted()) {
            FuzzFailure(query + " did not list every row");
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    QuietMessenger();
    const std::string fileName = (TFuzzWorkDir::Path() / "table.db").string();
    WriteWholeFile(fileName, std::string(reinterpret_cast<const char*>(Data), Size));
    TMyDatabase table(fileName);
    const std::vector<std::string> lines = ReadFileLines(fileName);
    if (lines.empty()) {
        return 0;
    }
    const int rows = table.DataCountWithDeleted();
    const int columns = std::min(table.DataFieldCount(), QueriedColumns);
    for (int field = 0; field < columns; ++field) {
        // The column names as the table reads them from its first line.
        const std::string name = SM.GetField(lines.front(), field + 1, ';');
        CheckedQueries(table, field, name, name);
        if (rows > 0) {
            CheckedQueries(table, field, name, table.DBGetString(field, 0));
            CheckedQueries(table, field, name, table.DBGetString(field, rows - 1));
        }
    }
    return 0;
}
