/*
 * Loads the operator's texts and picks the contact phrase for a client's place. The ContactPlaces
 * table drives both steps: Read fetches one value per row, and ContactPhrase finds the row and
 * looks the phrase up under the same key, so a new place needs only a new row.
 */
#include "relance_settings.h"

#include "lini_manager_unit.h"

namespace {

struct TContactPlace {
    const char* Pays;
    // Empty: anywhere in the country.
    const char* Ville;
    const char* Key;
};

// Cameroon has one contact in each of its two main cities and none elsewhere.
constexpr TContactPlace ContactPlaces[] = {
    {"BENIN", "", "Contact_BENIN"},
    {"CAMEROUN", "DOUALA", "Contact_CAMEROUN_DOUALA"},
    {"CAMEROUN", "YAOUNDE", "Contact_CAMEROUN_YAOUNDE"},
    {"COTE D'IVOIRE", "", "Contact_COTE_D_IVOIRE"},
    {"MALI", "", "Contact_MALI"},
    {"NIGER", "", "Contact_NIGER"},
    {"TOGO", "", "Contact_TOGO"},
};

} // namespace

void TRelanceSettings::Read(const TIniManager& Settings) {
    for (const TContactPlace& place : ContactPlaces) {
        fContacts[place.Key] = Settings.Get(Section, place.Key);
    }
    BeneficiairesTransfert = Settings.Get(Section, "BeneficiairesTransfert");
    for (size_t i = 0; i < SignatureLines; ++i) {
        // Keys count from 1, so index 0 reads "Signature1".
        Signature[i] = Settings.Get(Section, "Signature" + std::to_string(i + 1));
    }
}

std::string TRelanceSettings::ContactPhrase(const std::string& Pays, const std::string& Ville) const {
    for (const TContactPlace& place : ContactPlaces) {
        // Names must match exactly: CAMEROUN with any city but DOUALA or YAOUNDE falls through to
        // the empty phrase.
        if (Pays == place.Pays && (*place.Ville == '\0' || Ville == place.Ville)) {
            const auto contact = fContacts.find(place.Key);
            return contact == fContacts.end() ? "" : contact->second;
        }
    }
    return "";
}
