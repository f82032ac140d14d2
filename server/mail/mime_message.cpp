/*
 * Writes an e-mail as one string: header lines, a text part, the attachments, then the closing
 * boundary. The subject and the recipient's name pass through HeaderText and PhraseText, which
 * turn to EncodedWords when the text is not plain, while part bodies pass through Base64Lines.
 * Addresses, the Message-ID, content types and file names are copied as given, so the caller must
 * supply them ready for a header.
 */
#include "mime_message.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "lutf8.h"

namespace {

// The longest encoded line MIME allows; as a multiple of 4 it also keeps base64 groups whole on a
// line.
constexpr size_t Base64LineLength = 76;
// Raw bytes per encoded word: 48 base64 characters, 60 with the word's frame, so that even the
// first word, after its header's name, keeps its line within 78 characters.
constexpr size_t WordBytes = 36;
// Leaves room for the header's name: "Subject: " and 60 characters make 69, under the 78 advised
// for a line.
constexpr size_t PlainHeaderLength = 60;
constexpr const char* Base64Alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Three bytes make 24 bits, read as four 6-bit indexes into the alphabet: "Man" gives 19, 22, 5
// and 46, hence "TWFu".
std::string Base64(std::string_view Data) {
    std::string out;
    out.reserve((Data.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 2 < Data.size(); i += 3) {
        // The casts matter where char is signed: a byte from 0x80 up would otherwise extend its
        // sign over the neighbouring bits.
        const unsigned n = static_cast<unsigned char>(Data[i]) << 16 |
                           static_cast<unsigned char>(Data[i + 1]) << 8 |
                           static_cast<unsigned char>(Data[i + 2]);
        out += Base64Alphabet[n >> 18 & 63];
        out += Base64Alphabet[n >> 12 & 63];
        out += Base64Alphabet[n >> 6 & 63];
        out += Base64Alphabet[n & 63];
    }
    // One leftover byte gives two characters and "==", two give three characters and "=": "M"
    // becomes "TQ==".
    if (i < Data.size()) {
        const bool two = i + 1 < Data.size();
        const unsigned n = static_cast<unsigned char>(Data[i]) << 16 |
                           (two ? static_cast<unsigned char>(Data[i + 1]) << 8 : 0U);
        out += Base64Alphabet[n >> 18 & 63];
        out += Base64Alphabet[n >> 12 & 63];
        out += two ? Base64Alphabet[n >> 6 & 63] : '=';
        out += '=';
    }
    return out;
}

// Text with every ill-formed byte replaced, as its charset declares it.
std::string WellFormedUtf8(const std::string& Text) {
    std::string text;
    for (size_t i = 0; i < Text.size();) {
        const std::optional<TUtf8Char> c = DecodeUtf8(Text, i);
        if (c) {
            text.append(Text, i, c->Length);
            i += c->Length;
        } else {
            text += ReplacementCharacter;
            // Only one byte is skipped, so a good character right after a bad byte survives.
            ++i;
        }
    }
    return text;
}

bool IsPlainHeaderText(const std::string& Text) {
    if (Text.size() > PlainHeaderLength || Text.find("=?") != std::string::npos) {
        return false;
    }
    for (const char c : Text) {
        // Bytes from 0x80 up fail either way: they are negative where char is signed, above 0x7E
        // where it is not.
        if (c < 0x20 || c > 0x7E) {
            return false;
        }
    }
    return true;
}

// The text's line breaks written CRLF.
std::string CrlfLines(const std::string& Text) {
    std::string out;
    for (size_t i = 0; i < Text.size(); ++i) {
        // The CR of a CRLF pair is dropped because its LF writes the break; a lone CR or LF writes
        // one by itself, so "a\r\nb\rc" has two breaks.
        if (Text[i] == '\r' && i + 1 < Text.size() && Text[i + 1] == '\n') {
            continue;
        }
        if (Text[i] == '\n' || Text[i] == '\r') {
            out += "\r\n";
        } else {
            out += Text[i];
        }
    }
    return out;
}

// Headers must end with CRLF, and what Out already holds must too, since a boundary counts only at
// the start of a line.
void AddPart(std::string& Out, const std::string& Boundary, const std::string& Headers,
             const std::string& Data) {
    Out +=
        "--" + Boundary + "\r\n" + Headers + "Content-Transfer-Encoding: base64\r\n\r\n" + Base64Lines(Data);
}

} // namespace

std::string Base64Lines(const std::string& Data) {
    const std::string encoded = Base64(Data);
    std::string out;
    for (size_t i = 0; i < encoded.size(); i += Base64LineLength) {
        out += encoded.substr(i, Base64LineLength) + "\r\n";
    }
    return out;
}

std::string HeaderText(const std::string& Text) {
    return IsPlainHeaderText(Text) ? Text : EncodedWords(Text);
}

std::string EncodedWords(const std::string& Text) {
    // Repaired before it is cut: in well-formed text a character has at most three continuation
    // bytes, so the step back below leaves at least 33 bytes and the loop moves on.
    const std::string text = WellFormedUtf8(Text);
    std::string out;
    for (size_t i = 0; i < text.size();) {
        size_t length = std::min(WordBytes, text.size() - i);
        // Never between the bytes of one character.
        while (i + length < text.size() && (static_cast<unsigned char>(text[i + length]) & 0xC0) == 0x80) {
            --length;
        }
        // CRLF and a blank fold the header. Readers drop the white space between neighbouring
        // encoded words, so the pieces join without a gap.
        out += (out.empty() ? "" : "\r\n ") + std::string("=?UTF-8?B?") +
               Base64(std::string_view(text).substr(i, length)) + "?=";
        i += length;
    }
    return out.empty() ? std::string("=?UTF-8?B?") + "?=" : out;
}

std::string PhraseText(const std::string& Text) {
    // A name is one line for every reader: its control bytes (a line break) are read as blanks.
    std::string name = Text;
    // The test for c >= 0 spares UTF-8 bytes, which are negative where char is signed.
    std::replace_if(
        name.begin(), name.end(), [](char c) { return c >= 0 && c < 0x20; }, ' ');
    const bool atoms = std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ';
    });
    return atoms && IsPlainHeaderText(name) ? name : EncodedWords(name);
}

std::string MailDate(TDateTime Date, int UtcOffsetMinutes) {
    static const char* const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    DecodeDate(Date, year, month, day);
    DecodeTime(Date, hour, minute, second);
    // Day 0 of TDateTime, 30/12/1899, was a Saturday.
    const long dayNumber = static_cast<long>(Date);
    // Adding 6 puts day 0 on index 6, Saturday, and adding 7 keeps dates before it from giving a
    // negative index. Day 1 gives 14 % 7 = 0, Sunday; day -1 gives 12 % 7 = 5, Friday.
    const int weekday = static_cast<int>(((dayNumber % 7) + 7 + 6) % 7);
    // The sign is taken off before splitting into hours and minutes, so -90 is written "-0130".
    const int offset = UtcOffsetMinutes < 0 ? -UtcOffsetMinutes : UtcOffsetMinutes;
    char text[64];
    std::snprintf(text, sizeof text, "%s, %d %s %04d %02d:%02d:%02d %c%02d%02d", days[weekday], day,
                  months[month - 1], year, hour, minute, second, UtcOffsetMinutes < 0 ? '-' : '+',
                  offset / 60, offset % 60);
    return text;
}

int LocalUtcOffsetMinutes() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_gmtoff is in seconds east of UTC, daylight saving included: 3600 gives 60.
    return static_cast<int>(local.tm_gmtoff / 60);
}

std::string MimeText(const TMimeMessage& Message, const std::string& Boundary) {
    std::string out;
    out += "From: " + Message.From + "\r\n";
    out += "To: " + (Message.ToName.empty() ? "" : PhraseText(Message.ToName) + " ") + "<" + Message.To +
           ">\r\n";
    if (!Message.ReplyTo.empty()) {
        out += "Reply-To: " + Message.ReplyTo + "\r\n";
    }
    out += "Subject: " + HeaderText(Message.Subject) + "\r\n";
    out += "Date: " + MailDate(Message.Date, Message.UtcOffsetMinutes) + "\r\n";
    out += "Message-ID: " + Message.MessageId + "\r\n";
    out += "MIME-Version: 1.0\r\n";
    out += "Content-Type: multipart/mixed; boundary=\"" + Boundary + "\"\r\n\r\n";
    // This stands before the first boundary, where MIME readers ignore it; only readers without
    // MIME show it.
    out += "This is a message in MIME format.\r\n";
    // Line breaks must be CRLF before encoding, as base64 hides them from anything that would
    // convert them later.
    AddPart(out, Boundary, "Content-Type: text/plain; charset=UTF-8\r\n",
            CrlfLines(WellFormedUtf8(Message.Text)));
    for (const TMimeAttachment& attachment : Message.Attachments) {
        AddPart(out, Boundary,
                "Content-Type: " + attachment.ContentType + "; name=\"" + attachment.FileName +
                    "\"\r\nContent-Disposition: attachment; filename=\"" + attachment.FileName + "\"\r\n",
                attachment.Data);
    }
    out += "--" + Boundary + "--\r\n";
    return out;
}
