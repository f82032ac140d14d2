/*
 * Checks or repairs text one decoded character at a time: IsXMLText stops at the first bad one,
 * ToXMLText substitutes it and goes on.
 */
#include "lxml_chars.h"

#include "lutf8.h"

namespace {

// Surrogates and codes above U+10FFFF need no test here: DecodeUtf8 has already refused them.
bool IsXMLChar(char32_t Code) {
    if (Code < 0x20) {
        return Code == '\t' || Code == '\n' || Code == '\r';
    }
    return Code != 0xFFFE && Code != 0xFFFF;
}

} // namespace

bool IsXMLText(std::string_view Text) {
    size_t i = 0;
    while (i < Text.size()) {
        const std::optional<TUtf8Char> c = DecodeUtf8(Text, i);
        if (!c || !IsXMLChar(c->Code)) {
            return false;
        }
        i += c->Length;
    }
    return true;
}

std::string ToXMLText(std::string_view Text) {
    std::string text;
    text.reserve(Text.size());
    for (size_t i = 0; i < Text.size();) {
        const std::optional<TUtf8Char> c = DecodeUtf8(Text, i);
        // After a failed decode only one byte is skipped, so a lone 0xE9 before "a" costs one
        // replacement and keeps the "a".
        const size_t length = c ? c->Length : 1;
        text += c && IsXMLChar(c->Code) ? Text.substr(i, length) : ReplacementCharacter;
        i += length;
    }
    return text;
}
