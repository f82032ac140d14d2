/*
 * Builds one client's reminder as a TMimeMessage, from the letter, the rules and PDF data the
 * caller already holds. RibPdf is the step that touches the disk; it gives none when the bank's
 * file can't be had, so the message can go without it. The sender in the rules must be an address,
 * since the Message-ID takes its domain from it.
 */
#include "relance_message.h"

#include <QRandomGenerator>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "ltrace_unit.h"
#include "tools/safe_file_name.h"

namespace {

// Relative, so it depends on the directory the process runs in.
const char* const RibFolder = "./Data/RIB";

// A word is 32 bits padded to 8 digits, so the length is fixed: 2 words give 16 characters.
std::string RandomHex(int Words) {
    std::string hex;
    for (int i = 0; i < Words; ++i) {
        char word[9];
        std::snprintf(word, sizeof word, "%08x", QRandomGenerator::system()->generate());
        hex += word;
    }
    return hex;
}

// Two digits a byte, so no character of the code can break the Message-ID's syntax: "C1" becomes
// "4331".
std::string Hex(const std::string& Text) {
    std::string hex;
    for (const char c : Text) {
        char byte[3];
        std::snprintf(byte, sizeof byte, "%02x", static_cast<unsigned char>(c));
        hex += byte;
    }
    return hex;
}

} // namespace

std::string RelanceSubject(int Level, const std::string& Societe) {
    static const char* const names[] = {"Relance ", "Deuxième relance ", "Troisième relance "};
    // The clamp keeps the index inside names: level 0 gets the first wording, level 9 the last. A
    // new level needs its own entry here.
    return names[std::clamp(Level, 1, TRelanceRules::Levels) - 1] + Societe;
}

std::string RelanceText(const TRelanceLetter& Letter, int Level, const TRelanceRules& Rules) {
    std::vector<std::string> lines = Letter.Body;
    const std::string& added = Rules.AddedText(Level);
    if (!added.empty()) {
        // A letter shorter than AfterThanks gets the addition at its end, as an iterator past the
        // end would be undefined.
        const auto at =
            lines.begin() + static_cast<std::ptrdiff_t>(std::min(Letter.AfterThanks, lines.size()));
        lines.insert(at, {"", added});
    }
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\n";
    }
    return text;
}

std::optional<std::string> RibPdf(const std::string& Banque) {
    if (Banque.empty()) {
        return std::nullopt;
    }
    const std::filesystem::path file = std::filesystem::path(RibFolder) / (SafeFileName(Banque) + ".pdf");
    std::error_code error;
    // With an error code this does not throw; a path that can't be examined counts as missing.
    if (!std::filesystem::is_regular_file(file, error)) {
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    std::ostringstream data;
    data << in.rdbuf();
    // Inserting an empty stream buffer sets the fail bit on data, so an empty file is reported as
    // unreadable too.
    if (!in || !data) {
        M.Warning("relances : RIB illisible, le message part sans lui :", file.string());
        return std::nullopt;
    }
    return data.str();
}

std::string RelanceMessageId(const std::string& ClientCode, TDateTime Date, const std::string& From) {
    std::string stamp;
    for (const char c : DateTimeToStr(Date)) {
        if (c >= '0' && c <= '9') {
            stamp += c;
        }
    }
    // The date's digits and the code show which reminder it was; the random part separates two
    // made for one client in the same second.
    return "<relance." + stamp + "." + Hex(ClientCode) + "." + RandomHex(2) + "@" +
           From.substr(From.find('@') + 1) + ">";
}

std::string RandomBoundary() {
    // "=_" never appears in base64 text, nor in the headers we write.
    return "=_kestrune_" + RandomHex(2);
}

TMimeMessage RelanceMessage(const TRelanceMessageInput& Input, const TRelanceRules& Rules) {
    TMimeMessage message{.From = Rules.Expediteur,
                         .ReplyTo = Rules.RepondreA.empty() ? Rules.Expediteur : Rules.RepondreA,
                         .To = Input.Letter.Mail,
                         .ToName = Input.Societe,
                         .Subject = RelanceSubject(Input.Level, Input.Societe),
                         .MessageId = RelanceMessageId(Input.ClientCode, Input.Date, Rules.Expediteur),
                         .Date = Input.Date,
                         .UtcOffsetMinutes = LocalUtcOffsetMinutes(),
                         .Text = RelanceText(Input.Letter, Input.Level, Rules)};
    message.Attachments.push_back({.FileName = "releve-" + SafeFileName(Input.ClientCode) + ".pdf",
                                   .ContentType = "application/pdf",
                                   .Data = Input.RelevePdf});
    // The attachment is named after the letter's bank, so Rib must hold that same bank's file.
    if (Input.Rib) {
        message.Attachments.push_back({.FileName = "RIB-" + SafeFileName(Input.Letter.Banque) + ".pdf",
                                       .ContentType = "application/pdf",
                                       .Data = *Input.Rib});
    }
    return message;
}
