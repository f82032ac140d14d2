#include "historique_situations.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "kestrune_console.h"
#include "ledger/ledger_paths.h"
#include "lstring_manager_unit.h"
#include "ltrace_unit.h"
#include "lutils_unit.h"
#include "lxmldbmanager_unit.h"

namespace {

constexpr int32_t Int32Min = std::numeric_limits<int32_t>::min();
constexpr int32_t Int32Max = std::numeric_limits<int32_t>::max();

} // namespace

int32_t WholeEuros(const std::string& Montant) {
    // The tolerant conversion: the ledger holds amounts written with a decimal point too.
    const double rounded = std::nearbyint(SM.MyStrToFloat(Montant));
    return static_cast<int32_t>(std::clamp<double>(rounded, Int32Min, Int32Max));
}

THistoriqueSituations::THistoriqueSituations(const TXMLDBManager& Store, TToolOutput Output)
    : fStore(Store), fOutput(std::move(Output)) {}

void THistoriqueSituations::Run() {
    DetteTotale.fill(0);
    const std::vector<std::string> codes =
        LedgerFields(fStore.Get("clients.client.factures.facture.code", -1));
    fOutput.Console.SetProgressMax(static_cast<int>(codes.size()));
    for (size_t i = 0; i < codes.size(); ++i) {
        fOutput.Console.SetProgress(static_cast<int>(i + 1));
        const std::string P = AnyClientFacturePath(codes[i]);
        if (const std::optional<int> cell = MonthCell(fStore.Get(P + ".date", -1))) {
            AddFrom(*cell, WholeEuros(fStore.Get(P + ".montant_ttc", -1)));
        }
        // Payments count even when their invoice lies outside the table.
        for (const std::string& Q : LedgerFields(fStore.Get(P + ".paiements.paiement.index", -1))) {
            const std::string R = P + ".paiements.paiement-index=" + EscapedKey(Q);
            if (const std::optional<int> cell = MonthCell(fStore.Get(R + ".date", -1))) {
                AddFrom(*cell, -int64_t{WholeEuros(fStore.Get(R + ".montant", -1))});
            }
        }
    }
    for (int cell = 0; cell < MonthCount; ++cell) {
        fOutput.WriteLine(
            TMessenger::Join(FirstYear + cell / 12, cell % 12 + 1, DetteTotale[static_cast<size_t>(cell)]));
    }
}

std::optional<int> THistoriqueSituations::MonthCell(const std::string& DateText) {
    int year = 0;
    int month = 0;
    int day = 0;
    // A text that is no date is reported by the conversion and reads as a day before the table.
    DecodeDate(SM.MyStrToDate(DateText, "jj/mm/aaaa"), year, month, day);
    if (!ComprisEntre(year, FirstYear, LastYear) || !ComprisEntre(month, 1, 12)) {
        return std::nullopt;
    }
    return (year - FirstYear) * 12 + month - 1;
}

void THistoriqueSituations::AddFrom(int Cell, int64_t Amount) {
    for (int cell = Cell; cell < MonthCount; ++cell) {
        int32_t& value = DetteTotale[static_cast<size_t>(cell)];
        value = static_cast<int32_t>(std::clamp<int64_t>(value + Amount, Int32Min, Int32Max));
    }
}
