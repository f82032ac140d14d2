#pragma once
// TMyDatabase: a text table read whole from a file, one sorted index per column, and a small query
// language over a column (exact value, prefix, regular expression, likeness, containment).
//
// File format: line 1 holds the column names separated by ';'; every following line is a row, blank
// lines included, its values separated by ';' in column order (missing values are empty, extra ones
// ignored). There is no quoting; backslash + n inside a value stands for a line break.
#include <string>
#include <utility>
#include <vector>

enum TQueryMode { qmExact, qmBeginsBy, qmRegExp, qmSimilarity, qmContains, qmIsContained };

// One entry of a column index: the value and its row.
struct TPairOfStringInt {
    std::string VAL1;
    int VAL2;
};
// Sorted by value with the type-aware comparison of the string toolkit.
using TDatabaseIndex = std::vector<TPairOfStringInt>;

class TMyDatabase {
public:
    // Reads the table from the file; an empty table, with an error, when there is no such file.
    explicit TMyDatabase(const std::string& AFileName);

    void LoadFromFile(const std::string& AFileName);
    void LoadFromStringList(const std::vector<std::string>& TheStringList);
    void FillFieldsNames(const std::string& TheNamesChain);
    // Stores a value (0-based column and row), marks the row live and the column's index stale.
    void SetData(int Field, int Pos, const std::string& Val);
    // The value; empty, with an error, for a deleted row or a position out of range.
    std::string DBGetString(int Fld, int Idx) const;
    bool IsDeleted(int Idx) const;
    // The 0-based column of that exact name; -1, with an error, when there is none.
    int GetFieldPos(const std::string& TheField) const;
    int DataFieldCount() const { return static_cast<int>(fFieldNames.size()); }
    int DataCountWithDeleted() const { return static_cast<int>(fDeletedFlag.size()); }
    const std::string& FileName() const { return fFileName; }

    void IndexesCreate();
    void IndexCreateField(int TheField);
    void IndexEmptyAll();
    // The first and last positions of TheList whose value begins with TheVal or is a beginning of it,
    // searched between Start and Finish; (-1, -1) when there is none.
    std::pair<int, int> DichotomicFind(const TDatabaseIndex& TheList, const std::string& TheVal, int Start,
                                       int Finish) const;

    // Refreshes stale indexes and clears the results.
    void QueryInit();
    // Runs one query on the named column; its rows, in the order the mode gives, become the result.
    void Query(const std::string& TheField, const std::string& TheVal, TQueryMode Mode);
    int QueryGetResultCount() const { return static_cast<int>(fQueryResults.size()); }
    const std::vector<int>& QueryResults() const { return fQueryResults; }

private:
    // The query itself, filling the current result.
    void RunQuery(const std::string& TheField, const std::string& TheVal, TQueryMode Mode);
    void AddRowsMatching(const TDatabaseIndex& Index, const std::string& Expression);
    void AddRowsContaining(const TDatabaseIndex& Index, const std::string& TheVal);
    void AddRowsBySimilarity(const TDatabaseIndex& Index, const std::string& TheVal);

    // Column by column, then row by row; row r is line r + 2 of the file.
    std::vector<std::vector<std::string>> fDatas;
    std::vector<std::string> fFieldNames;
    std::vector<bool> fDeletedFlag;
    std::vector<TDatabaseIndex> fIndexes;
    std::string fFileName;
    std::vector<int> fQueryResults;
    std::vector<int> fCurrentQueryResult;
    std::vector<bool> fIndexIsUpdated;
};
