/*
 * Turns ledger values into flat ";"-separated replies and writes nothing to the store. Methods
 * given only an invoice number first look up the client that holds it, because the paths to the
 * invoice's fields start from the client. FactureRow serves both the whole grid and the single
 * refreshed row, which keeps their columns the same; the amount still due comes from TDebts.
 */
#include "invoice_grids.h"

#include "debts.h"
#include "ldebug_unit.h"
#include "ledger_paths.h"
#include "lstring_manager_unit.h"
#include "ltrace_unit.h"
#include "lxmldbmanager_unit.h"

namespace {

// The information line of an invoice that no client holds.
const char* const NonSuivie = "-;-;-;-;-;Non Suivie";

// Rows are joined by the same ";" as their fields, so two rows of five read as ten fields. A grid
// can only be cut back into rows by counting, which needs the same number of fields in every row.
void AppendRow(std::string& Grid, const std::string& Row) {
    if (!Grid.empty()) {
        Grid += ';';
    }
    Grid += Row;
}

} // namespace

std::string TInvoiceGrids::FactureRow(const std::string& ClientCode, const std::string& AFactNum,
                                      int ExpectedCount) const {
    const std::string facture = FacturePath(ClientCode, AFactNum);
    // The separators are written whatever the values, so a field that reads empty keeps its place.
    return ClientCode + ';' + AFactNum + ';' + fStore.Get(facture + ".date", ExpectedCount) + ';' +
           fStore.Get(facture + ".montant_ttc", ExpectedCount) + ';' +
           fStore.Get(facture + ".status_comptable", ExpectedCount);
}

std::string TInvoiceGrids::BuildGrilleFactures(const std::string& AClientCode) const {
    std::string grid;
    for (const std::string& facture : LedgerFields(fStore.Get(FactureCodesPath(AClientCode), -1))) {
        AppendRow(grid, FactureRow(AClientCode, facture, 1));
    }
    return grid;
}

std::string TInvoiceGrids::UpdateFactureGrid(const std::string& AFactNum) const {
    const std::string client = fStore.Get(FactureOwnerPath(AFactNum), 1);
    if (!SM.IsAClientNumber(client)) {
        // Held by no client (just deleted) or by several: the workstation drops the row.
        M.Warning("TKestrune_Form.UpdateFactureGrid : ", AFactNum, " n'est pas une facture valide");
        // Two fields with the invoice number first, where a normal row has five and starts with
        // the client code.
        return AFactNum + ";del";
    }
    return FactureRow(client, AFactNum, -1);
}

std::string TInvoiceGrids::BuildGrillePaiements(const std::string& AFactNum) const {
    std::string grid;
    if (!SM.IsAFactureNumber(AFactNum)) {
        M.Warning("TKestrune_Form.BuildGrillePaiements : Bad Facture", AFactNum);
        return grid;
    }
    // Should the lookup give a list of clients, the payments are read under the first one.
    const std::string client = SM.GetField(fStore.Get(FactureOwnerPath(AFactNum), 1), 1, ';');
    for (const std::string& index : LedgerFields(fStore.Get(PaiementIndexesPath(client, AFactNum), -1))) {
        const std::string paiement = PaiementPath(client, AFactNum, index);
        // The note is read with -1 where the date and amount expect one value: a payment may stand
        // without a note.
        AppendRow(grid, AFactNum + ';' + index + ';' + fStore.Get(paiement + ".date", 1) + ';' +
                            fStore.Get(paiement + ".montant", 1) + ';' + fStore.Get(paiement + ".note", -1));
    }
    return grid;
}

std::string TInvoiceGrids::BuildPavePaiements(const std::string& AFactNum) const {
    if (!SM.IsAFactureNumber(AFactNum)) {
        M.Error("TKestrune_Form.BuildPavePaiements : Bad Facture", AFactNum);
        return "";
    }
    return AFactNum + ';' + fDebts.ResteDuSurFacture(AFactNum).Text(2);
}

std::string TInvoiceGrids::BuildInfo(const std::string& AFactNum) const {
    // DeclareBegin and DeclareEnd go in pairs under the same name, so the branches below fill info
    // and fall through instead of returning early.
    DM.DeclareBegin("TKestrune_Form.BuildInfo");
    std::string info;
    // Read as a list, since none, one and several holders each get a different reply.
    const std::vector<std::string> owners = LedgerFields(fStore.Get(FactureOwnerPath(AFactNum), -1));
    if (owners.empty()) {
        info = NonSuivie;
    } else if (owners.size() == 1) {
        const std::string& client = owners.front();
        const std::string facture = FacturePath(client, AFactNum);
        info = client + ';' + AFactNum + ';' + fStore.Get(facture + ".societe", 1) + ';' +
               fStore.Get(facture + ".date", 1) + ';' + fStore.Get(facture + ".montant_ttc", 1) + ';' +
               fStore.Get(facture + ".status_comptable", 1);
    }
    // Held by several clients: no line can be told apart, the reply stays empty.
    DM.DeclareEnd("TKestrune_Form.BuildInfo");
    return info;
}

std::string TInvoiceGrids::FilterRecordedFactures(const std::string& AFactList) const {
    std::string unrecorded;
    for (const std::string& facture : LedgerFields(AFactList)) {
        // No match is a normal answer here, hence -1; an empty code means that no client holds the
        // number.
        if (fStore.Get(AnyClientFacturePath(facture) + ".code", -1).empty()) {
            unrecorded += facture + ';';
        }
    }
    // Drops the ";" left after the last number: "F1;F3;" becomes "F1;F3". When every number is
    // recorded the reply is empty.
    return SM.MonTrim(unrecorded, ';');
}
