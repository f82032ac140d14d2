/*
 * Puts together the e-mail reply text and the lines that close a letter.
 */
#include "mail_data.h"

#include "relance_settings.h"

std::string MailDataReply(const std::string& Mail, const std::string& Subject,
                          const std::vector<std::string>& Body) {
    // Two lines A and B give "mail;subject;2;A;B;", and an empty body ends after "0;".
    std::string reply = Mail + ';' + Subject + ';' + std::to_string(Body.size()) + ';';
    for (const std::string& line : Body) {
        reply += line + ';';
    }
    return reply;
}

void AppendSalutations(std::vector<std::string>& Body, const TRelanceSettings& Settings) {
    // Adds seven lines in all, even when signature lines are empty.
    Body.insert(Body.end(), {"Meilleures salutations,", "", ""});
    Body.insert(Body.end(), Settings.Signature.begin(), Settings.Signature.end());
}
