/*
 * Loads a semicolon-separated text table into memory and answers queries on one column through a
 * sorted copy of that column. Loading sizes the column, row and flag arrays, fills them through
 * SetData, then builds one index per column. SetData marks a column's index stale instead of
 * rebuilding it; QueryInit rebuilds the stale ones before a query reads them. RunQuery then picks
 * rows by binary search or by a scan of the whole index, depending on the mode. Results are row
 * numbers, which DBGetString takes to read a value.
 */
#include "ldatabase_unit.h"

#include <algorithm>

#include "lfile_lines.h"
#include "lregex_unit.h"
#include "lstring_manager_unit.h"
#include "ltrace_unit.h"

namespace {

// A value found by CompareStrWithBeginsBy: 0 when one text begins with the other.
int CompareWithBeginning(const std::string& TheVal, const TDatabaseIndex& TheList, int Position) {
    // The sign steers the binary search: negative when TheVal sorts before the value at Position,
    // positive when it sorts after. Position is not checked here, so callers must keep it within
    // the list.
    return SM.CompareStrWithBeginsBy(TheVal, TheList[static_cast<size_t>(Position)].VAL1);
}

// "^.*" + Text + ".*$": the expression of the containment queries.
std::string ContainingExpression(const std::string& Text) {
    // The text is not escaped: "PORT" gives "^.*PORT.*$", and a "." in it stands for any
    // character.
    return "^.*" + Text + ".*$";
}

// A query's expression. Values hold real line breaks (written \n in the file), and a query reads them
// as characters: "." crosses them, so "PORT" is found in an address of two lines. One that does
// not compile matches nothing, and the operator learns why.
std::unique_ptr<re2::RE2> QueryExpression(const std::string& Expression) {
    std::string error;
    auto compiled = CompileExpression(Expression, error, TDotMatches::Everything);
    if (!compiled) {
        M.Warning("TMyDatabase.Query : " + Expression + " is not a valid expression : " + error);
    }
    return compiled;
}

} // namespace

TMyDatabase::TMyDatabase(const std::string& AFileName) {
    if (!FileExists(AFileName)) {
        M.Error("LDatabase_Unit:TMyDatabase.Create : bad filename", AFileName);
        return;
    }
    // Set only once the file is known to exist, so the name stays empty after a failed creation.
    fFileName = AFileName;
    LoadFromFile(AFileName);
}

void TMyDatabase::LoadFromFile(const std::string& AFileName) {
    LoadFromStringList(ReadFileLines(AFileName));
}

void TMyDatabase::LoadFromStringList(const std::vector<std::string>& TheStringList) {
    // An empty list, which is also what an unreadable file gives, leaves the table as it was.
    if (TheStringList.empty()) {
        return;
    }
    const std::string& names = TheStringList.front();
    const size_t fieldCount = static_cast<size_t>(SM.FieldCount(names, ';'));
    // The first line holds the names, so 5 lines make 4 rows.
    const size_t rowCount = TheStringList.size() - 1;
    fFieldNames.assign(fieldCount, "");
    FillFieldsNames(names);
    // These arrays need their final sizes before the loop below: SetData checks its positions
    // against fDatas and fDeletedFlag, and writes to fIndexIsUpdated with no check of its own.
    fDeletedFlag.assign(rowCount, false);
    fDatas.assign(fieldCount, std::vector<std::string>(rowCount));
    fIndexIsUpdated.assign(fieldCount, false);
    for (size_t row = 0; row < rowCount; ++row) {
        const std::string& line = TheStringList[row + 1];
        for (size_t field = 0; field < fieldCount; ++field) {
            // GetField counts from 1, hence the + 1. Line breaks are restored after the split, on
            // the single value.
            SetData(static_cast<int>(field), static_cast<int>(row),
                    SM.SlashNToCR(SM.GetField(line, static_cast<int>(field) + 1, ';')));
        }
    }
    IndexesCreate();
}

void TMyDatabase::FillFieldsNames(const std::string& TheNamesChain) {
    for (size_t k = 0; k < fFieldNames.size(); ++k) {
        fFieldNames[k] = SM.GetField(TheNamesChain, static_cast<int>(k) + 1, ';');
    }
}

void TMyDatabase::SetData(int Field, int Pos, const std::string& Val) {
    // The row count comes from fDeletedFlag, so that array must keep the same length as each
    // column of fDatas.
    if (Field < 0 || Field >= static_cast<int>(fDatas.size()) || Pos < 0 || Pos >= DataCountWithDeleted()) {
        M.Error("TMyDatabase.SetData: Bad Field / pos : ", Field, Pos);
        return;
    }
    fDeletedFlag[static_cast<size_t>(Pos)] = false;
    fDatas[static_cast<size_t>(Field)][static_cast<size_t>(Pos)] = Val;
    // The index holds copies of the values, so it still shows the old text until IndexCreateField
    // runs again.
    fIndexIsUpdated[static_cast<size_t>(Field)] = false;
}

std::string TMyDatabase::DBGetString(int Fld, int Idx) const {
    if (Fld < 0 || Fld >= static_cast<int>(fDatas.size())) {
        M.Error("TMyDatabase.DBGetString: champ hors limites", Fld);
        return "";
    }
    if (Idx < 0 || Idx >= DataCountWithDeleted()) {
        M.Error("TMyDatabase.DBGetString: index hors limites ", Idx);
        return "";
    }
    // The range checks come first because IsDeleted answers false for a position out of range,
    // which would let the read below run past the column.
    if (IsDeleted(Idx)) {
        M.Error("TMyDatabase.DBGetString:Trying to Get deleted Data at pos " + std::to_string(Idx));
        return "";
    }
    return fDatas[static_cast<size_t>(Fld)][static_cast<size_t>(Idx)];
}

bool TMyDatabase::IsDeleted(int Idx) const {
    if (fDeletedFlag.empty()) {
        M.Error("TMyDatabase.IsDeleted:trying to acces a non assigned dynamic array");
        return false;
    }
    if (Idx < 0 || Idx >= DataCountWithDeleted()) {
        M.Error("TMyDatabase.IsDeleted:Index " + std::to_string(Idx) +
                " en dehors des limites du dynamic array");
        return false;
    }
    return fDeletedFlag[static_cast<size_t>(Idx)];
}

int TMyDatabase::GetFieldPos(const std::string& TheField) const {
    // When two columns share a name, the first one is found.
    const auto found = std::find(fFieldNames.begin(), fFieldNames.end(), TheField);
    if (found == fFieldNames.end()) {
        M.Error("TMyDatabase.GetFieldPos:impossible de trouver le champ " + TheField);
        return -1;
    }
    return static_cast<int>(found - fFieldNames.begin());
}

void TMyDatabase::IndexesCreate() {
    M.Refresh();
    IndexEmptyAll();
    // The indexes need one slot per column before the loop, since IndexCreateField returns without
    // doing anything for a column beyond fIndexes.
    fIndexes.resize(fDatas.size());
    fIndexIsUpdated.assign(fDatas.size(), false);
    for (size_t field = 0; field < fDatas.size(); ++field) {
        IndexCreateField(static_cast<int>(field));
    }
}

// The type-aware order is not consistent across values of mixed kinds (9 < 10 as numbers, 10 < 1a
// and 1a < 9 as texts), so a stable merge sort is used: it always stays within the index, where a
// quicksort could run past it.
void TMyDatabase::IndexCreateField(int TheField) {
    if (TheField < 0 || TheField >= static_cast<int>(fIndexes.size())) {
        return;
    }
    const std::vector<std::string>& values = fDatas[static_cast<size_t>(TheField)];
    TDatabaseIndex index;
    for (int row = 0; row < DataCountWithDeleted(); ++row) {
        if (!IsDeleted(row)) {
            index.push_back({values[static_cast<size_t>(row)], row});
        }
    }
    // Rows enter in ascending order and the sort is stable, so values that compare equal stay in
    // row order.
    std::stable_sort(index.begin(), index.end(), [](const TPairOfStringInt& A, const TPairOfStringInt& B) {
        return SM.CompareStringsWithTypeDetection(A.VAL1, B.VAL1) < 0;
    });
    fIndexes[static_cast<size_t>(TheField)] = std::move(index);
    fIndexIsUpdated[static_cast<size_t>(TheField)] = true;
}

void TMyDatabase::IndexEmptyAll() {
    fIndexes.clear();
}

// Binary search for one position whose value is a prefix match, then widened to the whole run of
// such positions around it.
std::pair<int, int> TMyDatabase::DichotomicFind(const TDatabaseIndex& TheList, const std::string& TheVal,
                                                int Start, int Finish) const {
    const int count = static_cast<int>(TheList.size());
    if (Start < 0 || Start >= count || Finish < 0 || Finish >= count || Finish < Start) {
        M.Error("TMyDatabase.DichotomicFindFirst:Paire Start / Finish non valide : " + std::to_string(Start) +
                "," + std::to_string(Finish));
        return {-1, -1};
    }
    const int cs = CompareWithBeginning(TheVal, TheList, Start);
    const int cf = CompareWithBeginning(TheVal, TheList, Finish);
    // In a sorted list nothing can match when TheVal comes before the first value or after the
    // last.
    if (cs < 0 || cf > 0) {
        return {-1, -1};
    }
    int seed = -1;
    if (cs == 0) {
        seed = Start;
    }
    if (cf == 0) {
        seed = Finish;
    }
    const int middle = (Start + Finish) / 2;
    const int cm = CompareWithBeginning(TheVal, TheList, middle);
    if (cm == 0) {
        seed = middle;
    }
    if (seed == -1) {
        // Each half keeps the middle as a bound: 0 to 9 splits at 4 into 0 to 4 or 4 to 9. With a
        // gap of 1 the middle is Start again and both ends have been tested, so the search stops;
        // going on would recurse on the same pair for ever.
        if (Finish - Start > 1) {
            return cm < 0 ? DichotomicFind(TheList, TheVal, Start, middle)
                          : DichotomicFind(TheList, TheVal, middle, Finish);
        }
        return {-1, -1};
    }
    int first = seed;
    // The widening uses the bounds of the whole list, not Start and Finish, so a run cut by the
    // halving is still found entire. The position test must come before the comparison, which
    // reads the list.
    while (first >= 0 && CompareWithBeginning(TheVal, TheList, first) == 0) {
        --first;
    }
    int last = seed;
    while (last < count && CompareWithBeginning(TheVal, TheList, last) == 0) {
        ++last;
    }
    // Both loops stop one step outside the run: a run at 3 to 5 leaves first at 2 and last at 6.
    return {first + 1, last - 1};
}

void TMyDatabase::QueryInit() {
    // Every stale column is rebuilt here, not just the one about to be queried.
    for (size_t field = 0; field < fIndexIsUpdated.size(); ++field) {
        if (!fIndexIsUpdated[field]) {
            IndexCreateField(static_cast<int>(field));
        }
    }
    fQueryResults.clear();
    fCurrentQueryResult.clear();
}

void TMyDatabase::Query(const std::string& TheField, const std::string& TheVal, TQueryMode Mode) {
    QueryInit();
    RunQuery(TheField, TheVal, Mode);
    fQueryResults = fCurrentQueryResult;
}

// In the expression modes the text is the expression itself, special characters included.
void TMyDatabase::RunQuery(const std::string& TheField, const std::string& TheVal, TQueryMode Mode) {
    fCurrentQueryResult.clear();
    const int field = GetFieldPos(TheField);
    // A table that was never loaded has no names, so this return also keeps the lines below from
    // reading empty arrays.
    if (field == -1) {
        return;
    }
    if (!fIndexIsUpdated[static_cast<size_t>(field)]) {
        IndexCreateField(field);
    }
    const TDatabaseIndex& index = fIndexes[static_cast<size_t>(field)];
    switch (Mode) {
    case qmBeginsBy:
    case qmExact: {
        // An empty index gives a Finish of -1, which DichotomicFind refuses with an error and (-1,
        // -1).
        auto [first, last] = DichotomicFind(index, TheVal, 0, static_cast<int>(index.size()) - 1);
        if (first == -1) {
            return;
        }
        if (Mode == qmExact) {
            // The run also holds shorter and longer values: for "ab" it may be "a", "ab", "ab",
            // "abc". Trimming both ends keeps the two "ab"; when no value is equal, first passes
            // last and the loop below adds nothing.
            while (first <= last && index[static_cast<size_t>(first)].VAL1 != TheVal) {
                ++first;
            }
            while (last >= first && index[static_cast<size_t>(last)].VAL1 != TheVal) {
                --last;
            }
        }
        for (int position = first; position <= last; ++position) {
            // Positions become row numbers here; the rows come out in value order, not in file
            // order.
            fCurrentQueryResult.push_back(index[static_cast<size_t>(position)].VAL2);
        }
        return;
    }
    case qmRegExp:
        AddRowsMatching(index, TheVal);
        return;
    case qmContains:
        AddRowsMatching(index, ContainingExpression(TheVal));
        return;
    case qmIsContained:
        AddRowsContaining(index, TheVal);
        return;
    case qmSimilarity:
        AddRowsBySimilarity(index, TheVal);
        return;
    }
}

// One expression for the whole column.
void TMyDatabase::AddRowsMatching(const TDatabaseIndex& Index, const std::string& Expression) {
    const auto compiled = QueryExpression(Expression);
    if (!compiled) {
        return;
    }
    for (const TPairOfStringInt& entry : Index) {
        if (RE2::PartialMatch(entry.VAL1, *compiled)) {
            fCurrentQueryResult.push_back(entry.VAL2);
        }
    }
}

// Each value becomes an expression searched in TheVal.
void TMyDatabase::AddRowsContaining(const TDatabaseIndex& Index, const std::string& TheVal) {
    for (const TPairOfStringInt& entry : Index) {
        // Compiled anew for each entry. A value that is not a valid expression is warned about and
        // skipped, and the other rows are still tested.
        const auto compiled = QueryExpression(ContainingExpression(entry.VAL1));
        if (compiled && RE2::PartialMatch(TheVal, *compiled)) {
            fCurrentQueryResult.push_back(entry.VAL2);
        }
    }
}

// Every row, by decreasing likeness; among equal scores the later index position comes first.
void TMyDatabase::AddRowsBySimilarity(const TDatabaseIndex& Index, const std::string& TheVal) {
    std::vector<double> scores;
    for (const TPairOfStringInt& entry : Index) {
        const double score = SM.Distance(TheVal, entry.VAL1);
        // The scores stay in decreasing order, in step with the result, which must therefore be
        // empty on entry. Scores of 0.5, 0.9 and 0.5 for rows 0, 1 and 2 give 0, then 1 0, then 1
        // 2 0.
        const auto place =
            std::find_if(scores.begin(), scores.end(), [score](double s) { return s <= score; });
        // Taken before the insertion, which makes the iterator invalid.
        const auto offset = place - scores.begin();
        scores.insert(place, score);
        fCurrentQueryResult.insert(fCurrentQueryResult.begin() + offset, entry.VAL2);
    }
}
