#include "historique_situations.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "kestrune_console.h"
#include "ledger/ledger_paths.h"
#include "lformat_unit.h"
#include "lstring_manager_unit.h"
#include "ltrace_unit.h"
#include "lxmldbmanager_unit.h"
#include "reports/report_columns.h"

namespace {

constexpr int32_t Int32Min = std::numeric_limits<int32_t>::min();
constexpr int32_t Int32Max = std::numeric_limits<int32_t>::max();

int MonthIndex(const TMonth& Month) {
    return Month.Year * 12 + Month.Month - 1;
}

} // namespace

std::optional<TMonth> ReadMonth(const std::string& Text) {
    // Read as the first day of the month, so that the day/month reader checks the month.
    const std::optional<TDateTime> date = TryStrToDate("01/" + Text);
    if (!date || DateToStr(*date) != "01/" + Text) {
        return std::nullopt;
    }
    TMonth month;
    int day = 0;
    DecodeDate(*date, month.Year, month.Month, day);
    return month;
}

int TMonthRange::Count() const {
    return std::max(0, MonthIndex(Last) - MonthIndex(First) + 1);
}

TMonth TMonthRange::At(int Cell) const {
    const int index = MonthIndex(First) + Cell;
    return {index / 12, index % 12 + 1};
}

int32_t WholeEuros(const std::string& Montant) {
    // The tolerant conversion: the ledger holds amounts written with a decimal point too.
    return static_cast<int32_t>(
        std::clamp<int64_t>(MyStrToMoney(Montant).RoundedEuros(), Int32Min, Int32Max));
}

THistoriqueSituations::THistoriqueSituations(const TXMLDBManager& Store, TToolOutput Output,
                                             TMonthRange Range)
    : fStore(Store), fOutput(std::move(Output)), fRange(Range) {}

void THistoriqueSituations::Run() {
    fDetteTotale.assign(static_cast<size_t>(fRange.Count()), 0);
    const std::vector<std::string> codes =
        LedgerFields(fStore.Get("clients.client.factures.facture.code", -1));
    fOutput.Console.SetProgressMax(static_cast<int>(codes.size()));
    for (size_t i = 0; i < codes.size(); ++i) {
        fOutput.Console.SetProgress(static_cast<int>(i + 1));
        const std::string P = AnyClientFacturePath(codes[i]);
        if (const std::optional<int> cell = FirstCountingCell(fStore.Get(P + ".date", -1))) {
            AddFrom(*cell, WholeEuros(fStore.Get(P + ".montant_ttc", -1)));
        }
        // Payments count even when their invoice is dated after the range.
        for (const std::string& Q : LedgerFields(fStore.Get(P + ".paiements.paiement.index", -1))) {
            const std::string R = P + ".paiements.paiement-index=" + EscapedKey(Q);
            if (const std::optional<int> cell = FirstCountingCell(fStore.Get(R + ".date", -1))) {
                AddFrom(*cell, -int64_t{WholeEuros(fStore.Get(R + ".montant", -1))});
            }
        }
    }
    for (int cell = 0; cell < fRange.Count(); ++cell) {
        const TMonth month = fRange.At(cell);
        fOutput.WriteLine(TMessenger::Join(
            month.Year, month.Month,
            EurosText(TMoney::FromCents(int64_t{fDetteTotale[static_cast<size_t>(cell)]} * 100))));
    }
}

std::optional<int> THistoriqueSituations::FirstCountingCell(const std::string& DateText) const {
    const TDateTime date = SM.MyStrToDate(DateText, "jj/mm/aaaa");
    // 0 is the conversion's answer to a text that is no date, once it has reported it: counted nowhere.
    if (date == 0) {
        return std::nullopt;
    }
    TMonth month;
    int day = 0;
    DecodeDate(date, month.Year, month.Month, day);
    if (fRange.Last < month) {
        return std::nullopt;
    }
    // What was owed before the range is owed at the end of each of its months.
    return std::max(0, MonthIndex(month) - MonthIndex(fRange.First));
}

void THistoriqueSituations::AddFrom(int Cell, int64_t Amount) {
    for (size_t cell = static_cast<size_t>(Cell); cell < fDetteTotale.size(); ++cell) {
        int32_t& value = fDetteTotale[cell];
        value = static_cast<int32_t>(std::clamp<int64_t>(value + Amount, Int32Min, Int32Max));
    }
}
