/*
 * Gathers messages for one box: the count and the error flag cover all arrivals since Clear, while
 * only the latest texts are kept.
 */
#include "operator_notices.h"

void TOperatorNotices::Add(const std::string& Kind, const std::string& Text) {
    ++fCount;
    fHasError = fHasError || Kind == "Error";
    fShown.push_back(Text);
    if (fShown.size() > MaxShown) {
        fShown.pop_front();
    }
}

void TOperatorNotices::Clear() {
    fShown.clear();
    fCount = 0;
    fHasError = false;
}

std::string TOperatorNotices::Text() const {
    if (fCount == 1) {
        return fShown.front();
    }
    std::string text = std::to_string(fCount) + " messages";
    // After 25 arrivals 20 texts remain: "25 messages (les 20 derniers) :".
    if (static_cast<size_t>(fCount) > fShown.size()) {
        text += " (les " + std::to_string(fShown.size()) + " derniers)";
    }
    text += " :";
    for (const std::string& shown : fShown) {
        text += "\n\n" + shown;
    }
    return text;
}
