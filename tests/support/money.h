#pragma once
// Amounts in tests written as the ledger writes them, and shown as such when a check fails.
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>

#include "lmoney.h"

// The amount of a text the ledger could hold; a test that writes another one is wrong.
inline TMoney Euros(const std::string& Text) {
    const std::optional<TMoney> money = TMoney::FromText(Text);
    if (!money) {
        throw std::invalid_argument("not an amount: " + Text);
    }
    return *money;
}

inline void PrintTo(const TMoney& Money, std::ostream* Out) {
    *Out << Money.Text();
}
