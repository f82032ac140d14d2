#pragma once
// The rules of the dunning runs, from section [relance] of the settings: how many days overdue
// bring a client to each reminder level, how many days at least lie between two reminders to one
// client, what the later levels add to the letter, and who the messages come from.
#include <array>
#include <optional>
#include <string>

class TIniManager;

struct TRelanceRules {
    static constexpr int Levels = 3;

    // Days past the due date to reach levels 1, 2 and 3 (Niveaux), increasing.
    std::array<int, Levels> Niveaux = {15, 30, 60};
    // Days at least between two reminders to one client (Intervalle); never less than one day, so a
    // second run the same day sends nothing again.
    int Intervalle = 15;
    // The sentences levels 2 and 3 add to the letter (TexteNiveau2, TexteNiveau3).
    std::array<std::string, Levels - 1> TexteNiveau = {};
    // The sender's address (Expediteur) and where answers go (RepondreA; the sender when empty).
    std::string Expediteur = "";
    std::string RepondreA = "";

    // The sentence level Level adds; empty for level 1.
    const std::string& AddedText(int Level) const;
};

// The rules of Settings; what is wrong with them when a value does not read (the run must not guess
// at whom to remind). A missing key keeps its default, except the sender, which is required.
std::optional<std::string> ReadRelanceRules(const TIniManager& Settings, TRelanceRules& Rules);
