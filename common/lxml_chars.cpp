#include "lxml_chars.h"

#include <cstdint>

namespace {

bool IsXMLChar(uint32_t Code) {
    if (Code < 0x20) {
        return Code == '\t' || Code == '\n' || Code == '\r';
    }
    return Code != 0xFFFE && Code != 0xFFFF;
}

// The length of the sequence a lead byte opens and the smallest code it may encode; 0 for a byte
// that cannot open one (a continuation byte, or 0xF8 and above).
struct TLead {
    int Length;
    uint32_t Minimum;
    uint32_t Bits;
};

TLead Lead(unsigned char Byte) {
    if (Byte < 0x80) {
        return {1, 0, Byte};
    }
    if ((Byte & 0xE0) == 0xC0) {
        return {2, 0x80, Byte & 0x1Fu};
    }
    if ((Byte & 0xF0) == 0xE0) {
        return {3, 0x800, Byte & 0x0Fu};
    }
    if ((Byte & 0xF8) == 0xF0) {
        return {4, 0x10000, Byte & 0x07u};
    }
    return {0, 0, 0};
}

} // namespace

bool IsXMLText(std::string_view Text) {
    size_t i = 0;
    while (i < Text.size()) {
        const TLead lead = Lead(static_cast<unsigned char>(Text[i]));
        if (lead.Length == 0 || Text.size() - i < static_cast<size_t>(lead.Length)) {
            return false;
        }
        uint32_t code = lead.Bits;
        for (int k = 1; k < lead.Length; ++k) {
            const auto byte = static_cast<unsigned char>(Text[i + static_cast<size_t>(k)]);
            if ((byte & 0xC0) != 0x80) {
                return false;
            }
            code = (code << 6) | (byte & 0x3Fu);
        }
        const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
        if (code < lead.Minimum || surrogate || code > 0x10FFFF || !IsXMLChar(code)) {
            return false;
        }
        i += static_cast<size_t>(lead.Length);
    }
    return true;
}
