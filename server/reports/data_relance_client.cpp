/*
 * Composes the reminder letter for one client. RelanceLetter takes the company, place and address
 * from the client base, lists the open invoices with what remains due, and chooses the payment
 * sentences by country. BuildDataRelanceClient wraps that letter into a mail reply with the bank's
 * name at its end. An unknown client, or one without open invoices, gets no letter, and
 * RelanceLetter itself reports why.
 */
#include "data_relance_client.h"

#include <vector>

#include "client_base.h"
#include "ledger/debts.h"
#include "ledger/open_factures.h"
#include "lstring_manager_unit.h"
#include "ltrace_unit.h"
#include "mail_data.h"
#include "relance_settings.h"
#include "report_columns.h"

namespace {

// The bank whose account the client of APays pays into, its details attached; empty for none.
std::string Banque(const std::string& APays) {
    if (APays == "CAMEROUN") {
        return "SGBC";
    }
    if (APays == "COTE D'IVOIRE") {
        return "BACI";
    }
    static const char* const CicPays[] = {"COMORES",    "CONGO",      "GABON", "GUYANE",
                                          "MARTINIQUE", "MAURITANIE", "NIGER", "REPUBLIQUE CENTRAFRICAINE",
                                          "SENEGAL",    "TCHAD"};
    for (const char* pays : CicPays) {
        if (APays == pays) {
            return "CIC";
        }
    }
    return SM.BeginsBy(APays, "GUINEE") ? "CIC" : "";
}

} // namespace

std::string TDataRelanceClient::BuildDataRelanceClient(const std::string& AClient) {
    const std::optional<TRelanceLetter> letter = RelanceLetter(AClient);
    // The reason was already reported, so the reply is simply empty.
    if (!letter) {
        return "";
    }
    return MailDataReply(letter->Mail, letter->Subject, letter->Body) + letter->Banque;
}

std::optional<TRelanceLetter> TDataRelanceClient::RelanceLetter(const std::string& AClient) const {
    if (!fClients.ClientsData().KeyExist(AClient)) {
        M.Error("TKestrune_Form.BuildDataRelanceClient : mauvais numero client :", AClient);
        return std::nullopt;
    }
    const std::string data = fClients.ClientsData().GetValue(AClient);
    const std::string aSociete = SM.GetField(data, 1, ';');
    const std::string aVille = SM.GetField(data, 3, ';');
    const std::string aPays = SM.GetField(data, 4, ';');
    const std::string aMail = SM.GetField(data, 7, ';');

    std::vector<std::string> factures;
    for (const TOpenFacture& facture : OpenFactures(fStore, AClient)) {
        // The amount asked for is what remains due, even for an invoice not partly paid. Both
        // labels below are nine characters wide, so the amounts start at the same place when the
        // codes and dates are equally long.
        const TMoney reste = fDebts.ResteDuSurFacture(facture.Code);
        std::string line = "      - " + facture.Code + " du " + facture.Date + " " +
                           (facture.Status == "partiel" ? "reste dû " : "montant  ") + EurosText(reste) +
                           " euros";
        if (SM.IsAPaysWithFCFA(aPays)) {
            line += " (" + FCFAText(reste) + " FCFA)";
        }
        factures.push_back(line);
    }
    // Checked before any text is composed, so the letter always lists at least one invoice.
    if (factures.empty()) {
        M.Warning("Attention relance pour client avec aucune facture dûe");
        return std::nullopt;
    }

    // Chooses singular or plural in both the opening sentence and the request for payment.
    const bool one = factures.size() == 1;
    const std::string banque = Banque(aPays);
    const std::string contact = fSettings.ContactPhrase(aPays, aVille);
    // A place whose contact phrase is not set gets no sentence rather than an empty frame.
    const std::string contactSentence =
        contact.empty() ? ""
                        : (banque.empty() ? "Vous pouvez joindre " : "Vous pouvez aussi joindre ") + contact +
                              " qui passera récuperer le règlement.";
    // Burkina Faso has neither an account to pay into nor a local contact: transfers are the way.
    const std::string transfertSentence =
        aPays == "BURKINA FASO"
            ? "Nous acceptons les Western Union aux noms de " + fSettings.BeneficiairesTransfert + "."
            : "";

    TRelanceLetter letter{.Mail = aMail, .Subject = "Relance " + aSociete, .Banque = banque};
    // A reference, so the lines added below go into the letter returned.
    std::vector<std::string>& body = letter.Body;
    body = {"Bonjour Docteur,", "", "",
            std::string("Sauf erreur, il semble que ") +
                (one ? "la facture suivante ne soit pas réglée."
                     : "les factures suivantes ne soient pas réglées."),
            ""};
    body.insert(body.end(), factures.begin(), factures.end());
    body.push_back("");
    body.push_back(std::string("Nous vous remercions de bien vouloir procéder à ") +
                   (one ? "son règlement" : "leur règlement") +
                   (banque.empty() ? "." : " avec le RIB ci-joint."));
    // The index just after the thanks, taken before the optional sentences so that it does not
    // depend on them. With two invoices it is 9: five opening lines, two invoices, a blank line
    // and the thanks.
    letter.AfterThanks = body.size();
    if (!contactSentence.empty()) {
        body.insert(body.end(), {"", contactSentence});
    }
    if (!transfertSentence.empty()) {
        body.insert(body.end(), {transfertSentence, ""});
    }
    body.push_back("");
    AppendSalutations(body, fSettings);
    return letter;
}
