/*
 * Writes a journal entry as one line of text and reads such a line back into the same fields.
 * Reading moves a single position from left to right through small helpers, each taking its piece
 * and leaving the position just after it. The writer and the reader share one table of quoted
 * fields and the same prefixes, so the order and spelling of the fields agree on both sides. A
 * line with a piece missing, out of order or left over gives no entry, not a half-filled one.
 */
#include "journal_line.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <utility>

#include "ltrace_unit.h"

namespace {

// Works byte by byte: a line feed becomes a backslash and an n, a carriage return a backslash and
// an r, and a quote or backslash gets a backslash before it. Other bytes pass unchanged.
std::string Quoted(const std::string& Text) {
    std::string quoted = "\"";
    for (const char c : Text) {
        switch (c) {
        case '\n':
            quoted += "\\n";
            break;
        case '\r':
            quoted += "\\r";
            break;
        case '"':
        case '\\':
            quoted += '\\';
            quoted += c;
            break;
        default:
            quoted += c;
        }
    }
    return quoted + '"';
}

// Reads the quoted text starting at Pos, leaving Pos just after its closing quote.
std::optional<std::string> Unquoted(const std::string& Line, size_t& Pos) {
    // Pos may stand at the end of the line, when it was cut just after the equals sign.
    if (Pos >= Line.size() || Line[Pos] != '"') {
        return std::nullopt;
    }
    std::string text;
    for (++Pos; Pos < Line.size(); ++Pos) {
        const char c = Line[Pos];
        if (c == '"') {
            ++Pos;
            return text;
        }
        if (c != '\\') {
            text += c;
            continue;
        }
        // A backslash ending the line has nothing to escape: the field was cut.
        if (++Pos == Line.size()) {
            return std::nullopt;
        }
        const char escaped = Line[Pos];
        // Apart from n and r, an escaped character stands for itself, which undoes the escaping of
        // quotes and backslashes.
        text += escaped == 'n' ? '\n' : escaped == 'r' ? '\r' : escaped;
    }
    return std::nullopt;
}

// Reads up to the next blank (or the end), leaving Pos on the blank.
std::string Word(const std::string& Line, size_t& Pos) {
    // With no blank left, find gives npos and min brings it back to the line's size, so the last
    // word is taken whole.
    const size_t end = std::min(Line.find(' ', Pos), Line.size());
    std::string word = Line.substr(Pos, end - Pos);
    Pos = end;
    return word;
}

// Pos moves only when Expected is found, so that the parser can try an optional field and go on
// from the same place when it is absent.
bool Skip(const std::string& Line, size_t& Pos, const std::string& Expected) {
    if (Line.compare(Pos, Expected.size(), Expected) != 0) {
        return false;
    }
    Pos += Expected.size();
    return true;
}

using TQuotedField = std::pair<const char*, std::string TJournalEntry::*>;
// The order is part of the line format: a change here would make the lines already written
// unreadable.
constexpr std::array<TQuotedField, 5> QuotedFields = {{{"facture", &TJournalEntry::Facture},
                                                       {"client", &TJournalEntry::Client},
                                                       {"message", &TJournalEntry::Message},
                                                       {"avant", &TJournalEntry::Avant},
                                                       {"apres", &TJournalEntry::Apres}}};

// Only when the message was cut: the lines of short messages stay as they always were.
const std::string WholeMessageField = " entier=";
const std::string NumberField = " numero=";
const std::string ChecksumField = " somme=";

std::optional<unsigned long long> Number(const std::string& Text) {
    // 19 digits at most always fit in 64 bits, so stoull cannot throw.
    if (Text.empty() || Text.size() > 19 || Text.find_first_not_of("0123456789") != std::string::npos) {
        return std::nullopt;
    }
    return std::stoull(Text);
}

std::optional<uint64_t> Checksum(const std::string& Text) {
    // Exactly the form ChecksumText writes; 16 hexadecimal digits fill 64 bits and cannot
    // overflow.
    if (Text.size() != 16 || Text.find_first_not_of("0123456789abcdef") != std::string::npos) {
        return std::nullopt;
    }
    return std::stoull(Text, nullptr, 16);
}

} // namespace

std::optional<std::string> TJournalEntry::WholeMessage() const {
    if (!Entier.empty()) {
        return Entier;
    }
    // Without a whole text, Message counts as whole only when taking its excerpt again leaves it
    // unchanged.
    if (MessageExcerpt(Message) != Message) {
        return std::nullopt;
    }
    return Message;
}

std::optional<TMilliseconds> TJournalEntry::Moment() const {
    return TryStrToMilliseconds(Stamp);
}

std::string ChecksumText(uint64_t Value) {
    // Sixteen digits and the terminating null. Leading zeros are kept: 255 gives 00000000000000ff.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(Value));
    return text;
}

std::optional<TMilliseconds> JournalLineMoment(const std::string& Line) {
    size_t pos = 0;
    const std::string day = Word(Line, pos);
    if (!Skip(Line, pos, " ")) {
        return std::nullopt;
    }
    return TryStrToMilliseconds(day + ' ' + Word(Line, pos));
}

void SetJournalMessage(TJournalEntry& Entry, const std::string& Message) {
    Entry.Message = MessageExcerpt(Message);
    Entry.Entier = Entry.Message == Message ? "" : Message;
}

std::string QuotedJournalText(const std::string& Text) {
    return Quoted(Text);
}

std::string FormatJournalLine(const TJournalEntry& Entry) {
    // These words go out unquoted, so Sender and Command must hold no blank: the reader ends each
    // at the next one.
    std::string line = Entry.Stamp + ' ' + Entry.Sender + ' ' + Entry.Command;
    for (const auto& [name, field] : QuotedFields) {
        line += std::string(" ") + name + '=' + Quoted(Entry.*field);
    }
    if (!Entry.Entier.empty()) {
        line += WholeMessageField + Quoted(Entry.Entier);
    }
    if (Entry.Numero) {
        line += NumberField + std::to_string(*Entry.Numero);
    }
    if (Entry.Somme) {
        line += ChecksumField + ChecksumText(*Entry.Somme);
    }
    return line;
}

std::optional<TJournalEntry> ParseJournalLine(const std::string& Line) {
    TJournalEntry entry;
    size_t pos = 0;
    const std::string day = Word(Line, pos);
    if (!Skip(Line, pos, " ")) {
        return std::nullopt;
    }
    entry.Stamp = day + ' ' + Word(Line, pos);
    for (std::string TJournalEntry::*field : {&TJournalEntry::Sender, &TJournalEntry::Command}) {
        if (!Skip(Line, pos, " ")) {
            return std::nullopt;
        }
        entry.*field = Word(Line, pos);
    }
    for (const auto& [name, field] : QuotedFields) {
        if (!Skip(Line, pos, std::string(" ") + name + '=')) {
            return std::nullopt;
        }
        std::optional<std::string> text = Unquoted(Line, pos);
        if (!text) {
            return std::nullopt;
        }
        entry.*field = std::move(*text);
    }
    if (Skip(Line, pos, WholeMessageField)) {
        std::optional<std::string> whole = Unquoted(Line, pos);
        if (!whole) {
            return std::nullopt;
        }
        entry.Entier = std::move(*whole);
    }
    // Once the prefix is there, a number that does not read refuses the whole line; it is not
    // taken for a line without one.
    if (Skip(Line, pos, NumberField)) {
        entry.Numero = Number(Word(Line, pos));
        if (!entry.Numero) {
            return std::nullopt;
        }
    }
    if (Skip(Line, pos, ChecksumField)) {
        entry.Somme = Checksum(Word(Line, pos));
        if (!entry.Somme) {
            return std::nullopt;
        }
    }
    // Text left over means an unknown field or one out of order, such as a checksum before the
    // number.
    if (pos != Line.size()) {
        return std::nullopt;
    }
    return entry;
}
