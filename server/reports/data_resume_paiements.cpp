/*
 * Builds the account detail of one client by walking the ledger, first over the client's invoice
 * codes, then over the payment indexes of each invoice. Dates, amounts and statuses are read from
 * the store, while the balances come from the debts object and are not worked out from the
 * payments listed here. The lines gather in one vector that must be complete before MailDataReply
 * runs, because their count is written ahead of them.
 */
#include "data_resume_paiements.h"

#include <vector>

#include "client_base.h"
#include "ledger/debts.h"
#include "ledger/ledger_paths.h"
#include "lstring_manager_unit.h"
#include "ltrace_unit.h"
#include "lxmldbmanager_unit.h"
#include "mail_data.h"
#include "report_columns.h"

namespace {

const std::string Gap(5, ' ');

// A stored amount with its currency; nothing for a missing one.
std::string StoredEuros(const std::string& Montant) {
    return Montant.empty() ? "" : SM.FormatRealString(Montant, ',', 2, ' ') + " €";
}

} // namespace

std::string TDataResumePaiements::BuildDataResumePaiements(const std::string& AClient) {
    // An unknown client ends here, before any ledger read.
    if (!fClients.ClientsData().KeyExist(AClient)) {
        M.Error("TKestrune_Form.BuildDataResumePaiements : mauvais numero client :", AClient);
        return "";
    }
    const std::string data = fClients.ClientsData().GetValue(AClient);

    std::vector<std::string> body = {
        "Bonjour Docteur,", "", "", "Voici le relevé détaillé de votre situation.", "", ""};
    for (const std::string& code : LedgerFields(fStore.Get(FactureCodesPath(AClient), -1))) {
        const std::string facture = FacturePath(AClient, code);
        const std::string status = fStore.Get(facture + ".status_comptable", 1);
        body.push_back(code + Gap + fStore.Get(facture + ".date", 1) + Gap +
                       StoredEuros(fStore.Get(facture + ".montant_ttc", 1)) + Gap + status);
        for (const std::string& index : LedgerFields(fStore.Get(PaiementIndexesPath(AClient, code), -1))) {
            const std::string paiement = PaiementPath(AClient, code, index);
            body.push_back("Paiement" + Gap + fStore.Get(paiement + ".date", -1) + Gap +
                           StoredEuros(fStore.Get(paiement + ".montant", -1)));
        }
        // Other statuses get no balance line, only their payments.
        if (status == "partiel") {
            body.push_back("Reste dû" + std::string(15, ' ') + EurosText(fDebts.ResteDuSurFacture(code)) +
                           " €");
        }
        body.insert(body.end(), {"", ""});
    }
    body.push_back("Total dû : " + EurosText(fDebts.DetteClient(AClient)) + " €");
    body.insert(body.end(), {"", "", ""});
    AppendSalutations(body, fSettings);
    // Field 7 of the client's data line goes out as the mail address and field 1 as the company in
    // the subject.
    return MailDataReply(SM.GetField(data, 7, ';'), "Relevé des paiements " + SM.GetField(data, 1, ';'),
                         body);
}
