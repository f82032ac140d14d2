#include "lxml_chars.h"

#include "lutf8.h"

namespace {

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
