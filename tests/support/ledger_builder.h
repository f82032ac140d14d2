/*
 * Turns clients, their invoices and the payments on them into one XML string, so that a test can
 * state a ledger as nested braces. The three structs nest as the elements do, and LedgerXml walks
 * them in the order given, appending to a single string. Fields with a default stand last in each
 * struct, so an initializer can leave them out.
 */
#pragma once
// Builds a ledger file's text from a few lines of data, in the layout the store writes.
#include <string>
#include <vector>

struct TPaiementData {
    std::string Index;
    std::string Date;
    std::string Montant;
    std::string Note = "";
};

struct TFactureData {
    std::string Code;
    std::string Status;
    std::string Date;
    std::string Montant;
    std::vector<TPaiementData> Paiements = {};
    std::string Societe = "SOCIETE";
};

struct TClientData {
    std::string Code;
    std::vector<TFactureData> Factures;
    std::string Note = "";
};

inline std::string LedgerXml(const std::vector<TClientData>& Clients) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<ledger>\n  <clients>\n";
    // Depth counts levels of two spaces: 3 indents by six. An empty Text gives the short
    // self-closed element, as for a payment without a note. Text is copied as it stands, so markup
    // characters in it must come already escaped.
    const auto element = [&xml](int Depth, const std::string& Name, const std::string& Text) {
        xml += std::string(static_cast<size_t>(Depth) * 2, ' ') +
               (Text.empty() ? "<" + Name + "/>" : "<" + Name + ">" + Text + "</" + Name + ">") + "\n";
    };
    for (const TClientData& client : Clients) {
        xml += "    <client code=\"" + client.Code + "\">\n";
        element(3, "code", client.Code);
        xml += "      <factures>\n";
        for (const TFactureData& facture : client.Factures) {
            xml += "        <facture code=\"" + facture.Code + "\">\n";
            element(5, "code", facture.Code);
            element(5, "status_comptable", facture.Status);
            element(5, "date", facture.Date);
            element(5, "societe", facture.Societe);
            element(5, "montant_ttc", facture.Montant);
            // An invoice without payments gets no paiements element at all, whereas a client
            // without invoices still gets its factures element, with nothing inside.
            if (!facture.Paiements.empty()) {
                xml += "          <paiements>\n";
                for (const TPaiementData& paiement : facture.Paiements) {
                    xml += "            <paiement index=\"" + paiement.Index + "\">\n";
                    element(7, "index", paiement.Index);
                    element(7, "date", paiement.Date);
                    element(7, "montant", paiement.Montant);
                    element(7, "note", paiement.Note);
                    xml += "            </paiement>\n";
                }
                xml += "          </paiements>\n";
            }
            xml += "        </facture>\n";
        }
        xml += "      </factures>\n";
        if (!client.Note.empty()) {
            element(3, "notes_publiques", client.Note);
        }
        xml += "    </client>\n";
    }
    return xml + "  </clients>\n</ledger>\n";
}
