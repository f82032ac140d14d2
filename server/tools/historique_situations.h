#pragma once
// The situation history: what the whole ledger was owed at the end of every month of a range
// (January 2015 to December 2019 unless asked otherwise), in whole euros: the invoices dated up to
// that month minus the payments dated up to that month, both counted from the range's first month on.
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

    // Fills the table, then writes one line "year month amount" per month, in order.
    void Run();

    const TMonthRange& Range() const { return fRange; }
    // The month-end amounts of the range in order, once Run has filled them.
    const std::vector<int32_t>& DetteTotale() const { return fDetteTotale; }

private:
    // The cell of the month of DateText; nothing for a date outside the table or that is no date.
    std::optional<int> MonthCell(const std::string& DateText) const;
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
