#pragma once
// How long a client takes to pay: over its paid invoices, the average days from the invoice date to
// the payment that completed it, weighted by the invoice amounts, and how many were completed after
// their due date (30 days after the invoice date).
#include <optional>

#include "client_account.h"

struct TDaysToPay {
    // None when no paid invoice tells it.
    std::optional<double> AverageDays;
    int PaidLate = 0;
};

// An invoice counts once its payments reach its amount, on the date of the payment that did; one
// whose date or completing payment's date does not read, or of no positive amount, does not count.
TDaysToPay DaysToPayOf(const TClientAccount& Account);
