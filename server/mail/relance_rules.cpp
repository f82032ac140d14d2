/*
 * Reads the reminder settings into a TRelanceRules, returning nothing on success and otherwise a
 * message, in French, about the first setting refused. An empty Niveaux or Intervalle keeps the
 * value Rules came with, while the added texts and the addresses are overwritten. Rules is filled
 * along the way, so after an error it may be half changed and is not to be used.
 */
#include "relance_rules.h"

#include <algorithm>
#include <charconv>

#include "lini_manager_unit.h"
#include "lstring_manager_unit.h"
#include "reports/relance_settings.h"

namespace {

// from_chars stops at the first character that is no digit, so the whole text must have been used:
// "15" reads, while "12j", "-3", an empty text and a number too big for int give none.
std::optional<int> Days(const std::string& Text) {
    const std::string trimmed = SM.MonTrim(Text, ' ');
    int value = -1;
    const auto [end, error] = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), value);
    if (error != std::errc() || end != trimmed.data() + trimmed.size() || trimmed.empty() || value < 0) {
        return std::nullopt;
    }
    return value;
}

} // namespace

const std::string& TRelanceRules::AddedText(int Level) const {
    static const std::string none;
    // Level 1 adds nothing, so the array starts at level 2, on index 0. The static empty string
    // keeps the returned reference valid.
    return Level >= 2 && Level <= Levels ? TexteNiveau[static_cast<size_t>(Level - 2)] : none;
}

std::optional<std::string> ReadRelanceRules(const TIniManager& Settings, TRelanceRules& Rules) {
    const char* const section = TRelanceSettings::Section;
    const std::string niveaux = Settings.Get(section, "Niveaux");
    if (!niveaux.empty()) {
        bool read = SM.FieldCount(niveaux, ',') == TRelanceRules::Levels;
        for (size_t i = 0; read && i < TRelanceRules::Levels; ++i) {
            const std::optional<int> days = Days(SM.GetField(niveaux, static_cast<int>(i) + 1, ','));
            // Must rise strictly, as RelanceStateOf takes the number of thresholds passed for the
            // level: "10,20,20" is refused at its third number.
            read = days && (i == 0 || *days > Rules.Niveaux[i - 1]);
            Rules.Niveaux[i] = days.value_or(0);
        }
        if (!read) {
            return "[relance] Niveaux illisible : " + niveaux +
                   " (trois nombres de jours croissants attendus)";
        }
    }
    const std::string intervalle = Settings.Get(section, "Intervalle");
    if (!intervalle.empty()) {
        const std::optional<int> days = Days(intervalle);
        if (!days) {
            return "[relance] Intervalle illisible : " + intervalle + " (un nombre de jours attendu)";
        }
        // An interval of 0 is accepted and raised to 1.
        Rules.Intervalle = std::max(*days, 1);
    }
    for (int level = 2; level <= TRelanceRules::Levels; ++level) {
        Rules.TexteNiveau[static_cast<size_t>(level - 2)] =
            Settings.Get(section, "TexteNiveau" + std::to_string(level));
    }
    Rules.Expediteur = SM.MonTrim(Settings.Get(section, "Expediteur"), ' ');
    Rules.RepondreA = SM.MonTrim(Settings.Get(section, "RepondreA"), ' ');
    if (!SM.IsAnEmailAddress(Rules.Expediteur)) {
        return "[relance] Expediteur n'est pas une adresse e-mail : " + Rules.Expediteur;
    }
    // An empty RepondreA is allowed: RelanceMessage then puts the sender there.
    if (!Rules.RepondreA.empty() && !SM.IsAnEmailAddress(Rules.RepondreA)) {
        return "[relance] RepondreA n'est pas une adresse e-mail : " + Rules.RepondreA;
    }
    return std::nullopt;
}
