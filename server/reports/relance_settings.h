#pragma once
// What the operator writes into the e-mails the workstations send to clients: the local contacts
// who collect payments, the payees accepted for money transfers and the signature. Read once at
// start-up from section [relance] of the settings file; every value is UTF-8 text used as written.
#include <array>
#include <map>
#include <string>

class TIniManager;

class TRelanceSettings {
public:
    static constexpr const char* Section = "relance";
    static constexpr size_t SignatureLines = 4;

    // Replaces every value by the settings' own; a missing key reads as empty.
    void Read(const TIniManager& Settings);

    // The contact phrase of the place where the client is (the country, and for Cameroon the city),
    // as it goes into the letter; empty for a place without a local contact.
    std::string ContactPhrase(const std::string& Pays, const std::string& Ville) const;

    // The names of the payees accepted for money transfers, as one text.
    std::string BeneficiairesTransfert;
    // The signatory's name, function, telephone line and e-mail address.
    std::array<std::string, SignatureLines> Signature;

private:
    // The contact phrases by their key in the settings.
    std::map<std::string, std::string> fContacts;
};
