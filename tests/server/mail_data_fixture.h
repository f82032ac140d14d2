#pragma once
// The e-mail data of a client over a fixture ledger and client base, with the operator's texts of
// the e-mails read from a settings file as at start-up.
#include "server/report_fixture.h"

#include "lini_manager_unit.h"

class TMailDataFixture : public TReportFixture {
protected:
    // Mali's contact is set empty and Côte d'Ivoire's is missing: neither place gets a sentence.
    static constexpr const char* Settings =
        "[general]\n"
        "ComptaServerPort=4000\n"
        "[relance]\n"
        "Contact_BENIN=notre correspondant M. Adjovi, pharmacien, au 01 02\n"
        "Contact_CAMEROUN_DOUALA=notre déléguée Mme Ekwalla au 03 04\n"
        "Contact_CAMEROUN_YAOUNDE=notre déléguée Mme Mballa au 05 06\n"
        "Contact_MALI=\n"
        "Contact_NIGER=notre correspondant M. Issa au 07 08\n"
        "BeneficiairesTransfert=Jean Martin ou Paul Durand\n"
        "Signature1=Anne Lefèvre\n"
        "Signature2=Service comptabilité\n"
        "Signature3=Tél. 09 10\n"
        "Signature4=compta@example.com\n";

    void LoadLedgerAndBase(const std::vector<TClientData>& Ledger, const std::vector<std::string>& Base) {
        LoadLedger(Ledger);
        LoadClientBase(Base);
        WriteWholeFile("Data/Parametres.ini", Settings);
        fParts->RelanceSettings.Read(TIniManager("Data/Parametres.ini"));
        // The keys left unset are reported while reading; the tests look at what a request reports.
        fMessages.Clear();
    }

    // The reply's fields, empty ones included.
    static std::vector<std::string> Fields(const std::string& Reply) {
        std::vector<std::string> fields;
        size_t start = 0;
        for (size_t end; (end = Reply.find(';', start)) != std::string::npos; start = end + 1) {
            fields.push_back(Reply.substr(start, end - start));
        }
        fields.push_back(Reply.substr(start));
        return fields;
    }

    // The parts one after the other.
    static std::vector<std::string> Joined(std::initializer_list<std::vector<std::string>> Parts) {
        std::vector<std::string> joined;
        for (const std::vector<std::string>& part : Parts) {
            joined.insert(joined.end(), part.begin(), part.end());
        }
        return joined;
    }

    static std::vector<std::string> Signature() {
        return {"Anne Lefèvre", "Service comptabilité", "Tél. 09 10", "compta@example.com"};
    }
};
