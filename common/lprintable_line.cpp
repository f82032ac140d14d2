#include "lprintable_line.h"

#include <cstdio>
#include <optional>

#include "lutf8.h"

namespace {

std::string Escaped(const char* Format, char32_t Code) {
    // Room for any code point the format could be given, though only those up to U+FFFF are.
    char text[16];
    std::snprintf(text, sizeof text, Format, static_cast<unsigned>(Code));
    return text;
}

// How Code is shown when it does not show as itself; nothing when it does.
std::optional<std::string> EscapeOf(char32_t Code) {
    switch (Code) {
    case '\n':
        return "\\n";
    case '\r':
        return "\\r";
    case '\t':
        return "\\t";
    default:
        break;
    }
    if (Code < 0x20 || Code == 0x7F) {
        return Escaped("\\x%02x", Code);
    }
    const bool c1Control = Code >= 0x80 && Code <= 0x9F;
    const bool lineSeparator = Code == 0x2028 || Code == 0x2029;
    const bool bidiControl = (Code >= 0x202A && Code <= 0x202E) || (Code >= 0x2066 && Code <= 0x2069);
    const bool nonCharacter = Code == 0xFFFE || Code == 0xFFFF;
    if (c1Control || lineSeparator || bidiControl || nonCharacter) {
        return Escaped("\\u%04x", Code);
    }
    return std::nullopt;
}

} // namespace

std::string PrintableLine(std::string_view Text) {
    std::string line;
    line.reserve(Text.size());
    for (size_t pos = 0; pos < Text.size();) {
        const std::optional<TUtf8Char> character = DecodeUtf8(Text, pos);
        if (!character) {
            line += ReplacementCharacter;
            ++pos;
            continue;
        }
        if (const std::optional<std::string> escape = EscapeOf(character->Code)) {
            line += *escape;
        } else {
            line += Text.substr(pos, character->Length);
        }
        pos += character->Length;
    }
    return line;
}
