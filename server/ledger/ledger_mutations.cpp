/*
 * Applies invoice and payment changes as series of separate Put and Delete calls, with nothing to
 * undo a series half done, so the checks come before the first write. The client is found from the
 * invoice number, and the paths are built from both. After a payment changes, UpdateStatus works
 * the status out again from what the store then holds, so it must run after those writes.
 */
#include "ledger_mutations.h"

#include "debts.h"
#include "ledger_paths.h"
#include "lstring_manager_unit.h"
#include "lxmldbmanager_unit.h"

namespace {

// The fields of an ADDFACTURE message.
constexpr int AddFactureCode = 1;
constexpr int AddFactureDate = 2;
constexpr int AddFactureClient = 3;
constexpr int AddFactureSociete = 4;
constexpr int AddFactureMontant = 5;

} // namespace

// Store and Debts are kept by reference and must outlive this object. UpdateClientGrid must hold a
// function: calling an empty one throws.
TLedgerMutations::TLedgerMutations(TXMLDBManager& Store, const TDebts& Debts,
                                   std::function<void(const std::string& ClientCode)> UpdateClientGrid)
    : fStore(Store), fDebts(Debts), fUpdateClientGrid(std::move(UpdateClientGrid)) {}

std::string TLedgerMutations::SingleOwner(const std::string& AFactNum) const {
    const std::string client = fStore.Get(FactureOwnerPath(AFactNum), 1);
    return SM.IsAClientNumber(client) ? client : "";
}

void TLedgerMutations::AddFacture(const std::string& TheDatas) {
    const auto field = [&TheDatas](int Pos) { return SM.GetField(TheDatas, Pos, ';'); };
    const std::string facture = field(AddFactureCode);
    std::string client = fStore.Get(FactureOwnerPath(facture), -1);
    if (client.empty()) {
        client = field(AddFactureClient);
        // For a client already in the ledger this sets the same code again.
        fStore.Put(ClientPath(client) + ".code=" + EscapedKey(client));
        const std::string path = FacturePath(client, facture);
        fStore.Put(path + ".code=" + EscapedKey(facture));
        fStore.Put(path + ".status_comptable=due");
        // Put takes path and value as one text, so values are escaped like keys: the point in
        // 12.50 would otherwise be read as part of the path.
        fStore.Put(path + ".date=" + EscapedKey(field(AddFactureDate)));
        fStore.Put(path + ".societe=" + EscapedKey(field(AddFactureSociete)));
        fStore.Put(path + ".montant_ttc=" + EscapedKey(field(AddFactureMontant)));
    }
    // For an invoice already held, this is the holder found in the ledger, not the client named in
    // the message.
    fUpdateClientGrid(client);
}

void TLedgerMutations::SupprFacture(const std::string& AFactNum) {
    const std::string client = SingleOwner(AFactNum);
    if (client.empty()) {
        return;
    }
    fStore.Delete(FacturePath(client, AFactNum));
    // Asked after the deletion, or the invoice just removed would still count. The refresh below
    // may thus get the code of a client that is gone.
    if (!HasFactureCodes(fStore, client)) {
        // The ledger keeps no client without invoices; its note goes with it.
        fStore.Delete(ClientPath(client));
    }
    fUpdateClientGrid(client);
}

void TLedgerMutations::AddPaiement(const std::string& AFact, const std::string& ADate,
                                   const std::string& AMontant, const std::string& ANote) {
    const std::string client = SingleOwner(AFact);
    if (client.empty()) {
        return;
    }
    // The index of a deleted payment is given again to the next one.
    const std::string index =
        std::to_string(SM.FindFirstMissingInteger(fStore.Get(PaiementIndexesPath(client, AFact), -1)));
    const std::string path = PaiementPath(client, AFact, index);
    fStore.Put(path + ".index=" + index);
    fStore.Put(path + ".date=" + EscapedKey(ADate));
    fStore.Put(path + ".montant=" + EscapedKey(AMontant));
    fStore.Put(path + ".note=" + EscapedKey(ANote));
    // Runs once the payment is stored, since the amount due is read back from the ledger, and
    // before the refresh, so that the grid row can take the new status.
    UpdateStatus(AFact);
    fUpdateClientGrid(client);
}

void TLedgerMutations::SupprPaiement(const std::string& AFact, const std::string& AnIndex) {
    const std::string client = SingleOwner(AFact);
    if (client.empty() || AnIndex.empty()) {
        return;
    }
    const std::string path = PaiementPath(client, AFact, AnIndex);
    if (fStore.Get(path + ".index", 1).empty()) {
        return;
    }
    // The index goes last because the path picks the payment by it: without it the other children
    // could no longer be reached.
    for (const char* child : {".date", ".montant", ".note", ".index"}) {
        fStore.Delete(path + child);
    }
    fStore.Delete(path);
    if (fStore.Get(PaiementIndexesPath(client, AFact), -1).empty()) {
        fStore.Delete(FacturePath(client, AFact) + ".paiements");
    }
    UpdateStatus(AFact);
}

void TLedgerMutations::UpdateStatus(const std::string& AFacture) {
    // Converted as in TDebts::Figures, so that an unpaid invoice compares exactly equal to what is
    // due and gets "due".
    const TMoney montant = MyStrToMoney(fStore.Get(AnyClientFacturePath(AFacture) + ".montant_ttc", 1));
    const std::string client = SingleOwner(AFacture);
    const TMoney reste = fDebts.ResteDuSurFacture(AFacture);
    const char* status = StatusFor(reste, montant);
    // A payment of -20 on an invoice of 100 leaves 120 due, which no status fits; the stored one
    // then stays.
    if (client.empty() || status == nullptr) {
        return;
    }
    fStore.Put(FacturePath(client, AFacture) + ".status_comptable=" + EscapedKey(status));
}
