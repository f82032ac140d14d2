/*
 * Deletes the invoices, then the clients, that do not read back their own code, and commits the
 * result in two stages. Run tries each number with LacksCode and hands the failures to Remove,
 * which deletes and notes in fRemoved what really went. The store is saved before the journal is
 * written, and that save is kept or withdrawn depending on whether the journal took the lines.
 * ReplayRemoval applies one such line again to a store.
 */
#include "purge_sans_code.h"

#include <cstdio>

#include "backups/ledger_backups.h"
#include "journal/ledger_journal.h"
#include "kestrune_console.h"
#include "ledger/ledger_paths.h"
#include "ltrace_unit.h"
#include "lxmldbmanager_unit.h"

namespace {

const std::string HeadingSeparator(23, '-');

// Pads to four digits: 7 gives "0007".
std::string ClientCode(int Number) {
    char code[8];
    std::snprintf(code, sizeof code, "%04d", Number);
    return code;
}

} // namespace

TPurgeSansCode::TPurgeSansCode(TXMLDBManager& Store, TLedgerJournal& Journal, TLedgerBackups& Backups,
                               std::string Sender, TToolOutput Output)
    : fStore(Store), fJournal(Journal), fBackups(Backups), fSender(std::move(Sender)),
      fOutput(std::move(Output)) {}

bool TPurgeSansCode::ReplayRemoval(TXMLDBManager& Store, const std::string& Facture,
                                   const std::string& Client) {
    const unsigned long long before = Store.ChangeCount();
    if (Facture.empty()) {
        Store.Delete(ClientPath(Client));
    }
    // With Facture set, Client may list several holders: "0012;0045" makes two deletions. The
    // change count then tells whether either of them found something.
    for (const std::string& holder : Facture.empty() ? std::vector<std::string>() : LedgerFields(Client)) {
        Store.Delete(FacturePath(holder, Facture));
    }
    return Store.ChangeCount() != before;
}

bool TPurgeSansCode::Run() {
    fBackups.Take();
    Heading("Suppression des factures sans code");
    // Both ends of the range are tried, so positions run from 0 to 13000.
    fOutput.Console.SetProgressMax(CONST_VERIF_FACT_TO - CONST_VERIF_FACT_FROM);
    for (int n = CONST_VERIF_FACT_FROM; n <= CONST_VERIF_FACT_TO; ++n) {
        Step(n - CONST_VERIF_FACT_FROM);
        const std::string F = "FA" + std::to_string(n);
        const std::string H = AnyClientFacturePath(F);
        // A number with no record lacks its code too, so Remove is called for it as well and finds
        // nothing to delete.
        if (LacksCode(H, F)) {
            // The holder is read before the invoice goes, so that its line names it.
            Remove(H, F, fStore.Get(FactureOwnerPath(F), -1));
        }
    }
    Heading("Suppression des clients sans code");
    fOutput.Console.SetProgressMax(ClientCodeCount);
    for (int i = 0; i < ClientCodeCount; ++i) {
        Step(i);
        const std::string C = ClientCode(i);
        if (LacksCode(ClientPath(C), C)) {
            Remove(ClientPath(C), "", C);
        }
    }
    if (!fStore.SaveChange(JournalCommand)) {
        return false;
    }
    std::vector<TJournalEntry> lines;
    for (const TRemoved& removed : fRemoved) {
        lines.push_back(TLedgerJournal::RemovalLine(JournalCommand, removed.Facture, removed.Client));
    }
    // With nothing removed the journal is not touched, and the save is simply kept.
    if (lines.empty() || fJournal.WriteChange(fSender, lines)) {
        fStore.KeepSavedChange();
        return true;
    }
    fStore.WithdrawSavedChange();
    M.Error("TPurgeSansCode:", fJournal.LastFailure(),
            "; suppressions annulees, registre remis tel qu'il etait");
    return false;
}

void TPurgeSansCode::Heading(const std::string& Title) {
    fOutput.WriteLine(HeadingSeparator);
    fOutput.WriteLine(Title);
    fOutput.WriteLine(HeadingSeparator);
}

void TPurgeSansCode::Step(int Position) {
    fOutput.Console.SetProgress(Position);
    fOutput.ProcessEvents();
}

bool TPurgeSansCode::LacksCode(const std::string& Path, const std::string& Code) const {
    // No record, several records or a record whose code child is missing or differs.
    return fStore.Get(Path + ".code", -1) != Code;
}

void TPurgeSansCode::Remove(const std::string& Path, const std::string& Facture, const std::string& Client) {
    // A client's invoices go with it, each with its line.
    const std::vector<std::string> invoices =
        Facture.empty() ? LedgerFields(fStore.Get(Path + ".factures.facture.code", -1))
                        : std::vector<std::string>();
    // Deleting what is not there changes nothing, and writes no line.
    const unsigned long long before = fStore.ChangeCount();
    fStore.Delete(Path);
    if (fStore.ChangeCount() == before) {
        return;
    }
    // Invoices come before their client, so a replay in this order still finds them; once the
    // client is gone, their lines would delete nothing.
    for (const std::string& invoice : invoices) {
        fRemoved.push_back({invoice, Client});
    }
    fRemoved.push_back({Facture, Client});
}
