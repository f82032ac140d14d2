#pragma once
// The situation history: what the whole ledger was owed at the end of every month from January 2015
// to December 2019, in whole euros: the invoices dated up to that month minus the payments dated up
// to that month, both counted from January 2015 on.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "tool_output.h"

class TXMLDBManager;

class THistoriqueSituations {
public:
    static constexpr int FirstYear = 2015;
    static constexpr int LastYear = 2019;
    static constexpr int MonthCount = (LastYear - FirstYear + 1) * 12;

    THistoriqueSituations(const TXMLDBManager& Store, TToolOutput Output);

    // Fills the table, then writes one line "year month amount" per month, in order.
    void Run();

private:
    // The cell of the month of DateText; nothing for a date outside the table or that is no date.
    static std::optional<int> MonthCell(const std::string& DateText);
    // Adds Amount to the cell and to every later one.
    void AddFrom(int Cell, int64_t Amount);

    const TXMLDBManager& fStore;
    TToolOutput fOutput;
    // 32-bit cells as the office's tool always had; a sum beyond their range stops at its end.
    std::array<int32_t, MonthCount> DetteTotale{};
};

// The stored amount as whole euros, halves to the even neighbour, kept within 32 bits.
int32_t WholeEuros(const std::string& Montant);
