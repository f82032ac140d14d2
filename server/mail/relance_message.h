#pragma once
// One client's reminder as a message: the letter of the day with what its level adds, its subject
// saying which reminder it is, the client's statement as PDF, and the bank's account details when
// the letter names a bank and the office keeps them (Data/RIB/BANQUE.pdf).
#include <optional>
#include <string>

#include "mime_message.h"
#include "relance_rules.h"
#include "reports/data_relance_client.h"

// The subject of a reminder of Level to Societe: "Relance ", "Deuxième relance ", "Troisième relance ".
std::string RelanceSubject(int Level, const std::string& Societe);
// The letter's lines with what Level adds after its thanks sentence, as one text.
std::string RelanceText(const TRelanceLetter& Letter, int Level, const TRelanceRules& Rules);
// The bank's account details to attach: none when the letter names no bank or the file is missing.
std::optional<std::string> RibPdf(const std::string& Banque);
// A Message-ID unique to this reminder: when, whom (the code in hex) and a random part, at the
// sender's domain.
std::string RelanceMessageId(const std::string& ClientCode, TDateTime Date, const std::string& From);
// A boundary no base64 line can hold.
std::string RandomBoundary();

struct TRelanceMessageInput {
    std::string ClientCode;
    std::string Societe;
    int Level = 0;
    TRelanceLetter Letter;
    std::string RelevePdf;
    std::optional<std::string> Rib;
    TDateTime Date = 0;
};

TMimeMessage RelanceMessage(const TRelanceMessageInput& Input, const TRelanceRules& Rules);
