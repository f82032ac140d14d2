#pragma once
// An e-mail as RFC 5322 and MIME write it: the headers, then a multipart/mixed body of a UTF-8 text
// and attached files. Every text from outside (a company in the subject or in the recipient's name)
// goes into a header only as RFC 2047 encoded words, so that no line break, quote or "Bcc:" in it
// can end its header or add one. The addresses are the caller's, checked before they come here. All
// parts are base64, so every line is short and ASCII and no text of a part can look like a boundary.
#include <string>
#include <vector>

#include "lformat_unit.h"

struct TMimeAttachment {
    // A name the caller made safe (SafeFileName): it is written as it is.
    std::string FileName;
    std::string ContentType;
    std::string Data;
};

struct TMimeMessage {
    std::string From;
    std::string ReplyTo;
    std::string To;
    // The recipient's name, any text.
    std::string ToName;
    std::string Subject;
    // With its angle brackets.
    std::string MessageId;
    TDateTime Date = 0;
    // Minutes east of UTC of Date.
    int UtcOffsetMinutes = 0;
    // UTF-8; line breaks are written CRLF.
    std::string Text;
    std::vector<TMimeAttachment> Attachments = {};
};

// The whole message, CRLF line ends; Boundary separates the parts (a text no part can hold).
std::string MimeText(const TMimeMessage& Message, const std::string& Boundary);

// Text as a header value: as it is when it is short printable ASCII that cannot be taken for an
// encoded word, otherwise as UTF-8 encoded words (base64) of whole characters, folded between words.
// Bytes that are not UTF-8 become U+FFFD.
std::string HeaderText(const std::string& Text);
// Text as the name before an address, its control bytes (a line break) made blanks: as it is when
// made of letters, digits and blanks only, otherwise as encoded words (a comma, a quote or an angle
// bracket would change the address).
std::string PhraseText(const std::string& Text);
// Text as UTF-8 encoded words.
std::string EncodedWords(const std::string& Text);
// "Fri, 18 Dec 2026 06:50:11 +0100".
std::string MailDate(TDateTime Date, int UtcOffsetMinutes);
// Data in base64, lines of 76 characters ending CRLF.
std::string Base64Lines(const std::string& Data);
// The local time's distance to UTC now, in minutes east.
int LocalUtcOffsetMinutes();
