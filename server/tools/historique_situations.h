#pragma once
// The situation history: what the whole ledger was owed at the end of every month of a range
// (January 2015 to December 2019 unless asked otherwise), in whole euros: every invoice dated up to
// that month's end minus every payment dated up to it, however early. The range only chooses which
// months are written: a month's line is the same in every range that holds it.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tool_output.h"

class TXMLDBManager;

struct TMonth {
    int Year = 0;
    int Month = 0;

    auto operator<=>(const TMonth&) const = default;
};

// A month written exactly mm/aaaa; nothing for any other text.
std::optional<TMonth> ReadMonth(const std::string& Text);

struct TMonthRange {
    TMonth First{2015, 1};
    TMonth Last{2019, 12};

    // 0 when Last comes before First.
    int Count() const;
    TMonth At(int Cell) const;
};

class THistoriqueSituations {
public:
    THistoriqueSituations(const TXMLDBManager& Store, TToolOutput Output, TMonthRange Range = {});

    // Fills the table, then writes one line "year month amount" per month, in order, the amount as the
    // statements write it ("2016 3 1 000,00").
    void Run();

    const TMonthRange& Range() const { return fRange; }
    // The month-end amounts of the range in order, once Run has filled them.
    const std::vector<int32_t>& DetteTotale() const { return fDetteTotale; }

private:
    // The first cell that counts an entry dated DateText: its month's, or the first one for a date
    // before the range; nothing for a date after the range or a text that is no date.
    std::optional<int> FirstCountingCell(const std::string& DateText) const;
    // Adds Amount to the cell and to every later one.
    void AddFrom(int Cell, int64_t Amount);

    const TXMLDBManager& fStore;
    TToolOutput fOutput;
    TMonthRange fRange;
    // 32-bit cells as the office's tool always had; a sum beyond their range stops at its end.
    std::vector<int32_t> fDetteTotale;
};

// The stored amount as whole euros, halves to the even neighbour, kept within 32 bits.
int32_t WholeEuros(const std::string& Montant);
