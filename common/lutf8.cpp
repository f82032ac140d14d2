#include "lutf8.h"

#include <cstdint>

namespace {

// What a lead byte says: the length of its sequence, the bits it carries, and the smallest code
// that needs that length (anything below is an overlong form).
struct TLead {
    size_t Length;
    char32_t Bits;
    char32_t Lowest;
};

std::optional<TLead> Lead(uint8_t Byte) {
    if (Byte < 0x80) {
        return TLead{1, Byte, 0};
    }
    if ((Byte & 0xE0) == 0xC0) {
        return TLead{2, Byte & 0x1Fu, 0x80};
    }
    if ((Byte & 0xF0) == 0xE0) {
        return TLead{3, Byte & 0x0Fu, 0x800};
    }
    if ((Byte & 0xF8) == 0xF0) {
        return TLead{4, Byte & 0x07u, 0x10000};
    }
    return std::nullopt; // a continuation byte, or 0xF8 and above
}

} // namespace

std::optional<TUtf8Char> DecodeUtf8(std::string_view Text, size_t Pos) {
    const std::optional<TLead> lead = Lead(static_cast<uint8_t>(Text[Pos]));
    if (!lead || Text.size() - Pos < lead->Length) {
        return std::nullopt;
    }
    char32_t code = lead->Bits;
    for (size_t k = 1; k < lead->Length; ++k) {
        const auto byte = static_cast<uint8_t>(Text[Pos + k]);
        if ((byte & 0xC0) != 0x80) {
            return std::nullopt;
        }
        code = (code << 6) | (byte & 0x3Fu);
    }
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    if (code < lead->Lowest || surrogate || code > 0x10FFFF) {
        return std::nullopt;
    }
    return TUtf8Char{code, lead->Length};
}

std::string_view Utf8Prefix(std::string_view Text, size_t MaxBytes) {
    if (Text.size() <= MaxBytes) {
        return Text;
    }
    // A character has at most three continuation bytes: going further back would only eat into
    // bytes that are not UTF-8 anyway.
    constexpr size_t MaxContinuations = 3;
    size_t cut = MaxBytes;
    while (cut > 0 && MaxBytes - cut < MaxContinuations && (static_cast<uint8_t>(Text[cut]) & 0xC0) == 0x80) {
        --cut;
    }
    return Text.substr(0, cut);
}
