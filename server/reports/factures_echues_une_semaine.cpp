/*
 * Finds invoices by asking the ledger for one invoice date at a time, seventeen queries in all.
 * The codes are collected with their dates first, so the progress bar knows its maximum, then each
 * is checked against its remaining debt and written on a line of its own. The page is built in the
 * shared bequille, which is initialised before the first write and turned into the reply at the
 * end.
 */
#include "factures_echues_une_semaine.h"

#include <vector>

#include "bequille.h"
#include "kestrune_console.h"
#include "ledger/debts.h"
#include "ledger/ledger_paths.h"
#include "lgive_way.h"
#include "lstring_manager_unit.h"
#include "lutils_unit.h"
#include "lxmldbmanager_unit.h"
#include "report_reply.h"

namespace {

constexpr int TitleLine = 4;
constexpr int FirstFactureLine = 7;
// Invoices dated 37 to 21 days ago: due (30 days after their date) from a week ago to nine days on.
constexpr int OldestDay = -37;
constexpr int NewestDay = -21;
constexpr double HalfWindow = 7.0;

struct TDatedFacture {
    std::string Code;
    TDateTime Date;
};

} // namespace

std::string TFacturesEchuesUneSemaine::BuildFacturesEchuesUneSemaine() {
    // Read once, so the title and all the queries agree even if midnight passes during the run.
    const TDateTime now = Now();
    const std::string title =
        "FACTURES ECHUES ENTRE LE " + DateToStr(now - HalfWindow) + " ET LE " + DateToStr(now + HalfWindow);
    fBequille.InitBequille();
    fBequille.SetBequilleTitle(title);
    fBequille.WriteInBequille(title, true, false, false, paCenter, 18, TitleLine);

    // Oldest date first, and within one date in ledger order.
    std::vector<TDatedFacture> factures;
    for (int day = OldestDay; day <= NewestDay; ++day) {
        // Adding an integer to a TDateTime moves it by whole days: on 10 December the loop goes
        // from 3 to 19 November, which means due dates from 3 to 19 December.
        const TDateTime date = now + day;
        const std::string codes =
            fStore.Get("clients.client.factures.facture.date=" + EscapedKey(DateToStr(date)) + "..code", -1);
        for (std::string& code : LedgerFields(codes)) {
            factures.push_back({std::move(code), date});
        }
    }

    fConsole.SetProgressMax(static_cast<int>(factures.size()));
    int line = FirstFactureLine;
    for (size_t i = 0; i < factures.size(); ++i) {
        fConsole.SetProgress(static_cast<int>(i));
        GiveWay();
        const TDatedFacture& facture = factures[i];
        const TMoney reste = fDebts.ResteDuSurFacture(facture.Code);
        // A settled invoice is skipped before the line number advances, so it leaves no blank
        // line.
        if (reste.IsZero()) {
            continue;
        }
        const std::string path = AnyClientFacturePath(facture.Code);
        // Compared with the balance to choose the label: 100 with nothing paid prints "Montant"
        // 100, with 40 paid "Reste Du" 60.
        const TMoney montant = MyStrToMoney(fStore.Get(path + ".montant_ttc", 1));
        fBequille.WriteInBequille(
            "Facture " + facture.Code + " Echue le " + DateToStr(GetEcheance(facture.Date, "30jours")) +
                (reste == montant ? " Montant " : " Reste Du ") + reste.Text() + " Societe " +
                fStore.Get(path + ".societe", 1) + " Code " + fStore.Get(FactureOwnerPath(facture.Code), 1),
            true, false, false, paLeft, 12, line++);
    }
    return TransferBequilleToReply(fBequille, fConsole);
}
