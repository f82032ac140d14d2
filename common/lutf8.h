#pragma once
// UTF-8 read one character at a time, strictly: an overlong form, a surrogate, a code above U+10FFFF,
// a missing or stray continuation byte each make the sequence ill-formed.
#include <cstddef>
#include <optional>
#include <string_view>

struct TUtf8Char {
    char32_t Code;
    size_t Length; // in bytes, 1 to 4
};

// U+FFFD in UTF-8: what stands for bytes that are not a character.
inline constexpr std::string_view ReplacementCharacter = "\xEF\xBF\xBD";

// The character whose sequence starts at Text[Pos] (Pos inside Text); nothing when the bytes there
// do not form a well-formed sequence.
std::optional<TUtf8Char> DecodeUtf8(std::string_view Text, size_t Pos);

// The longest beginning of Text of at most MaxBytes bytes that does not end inside a character, for
// the logs that quote a text by its first bytes.
std::string_view Utf8Prefix(std::string_view Text, size_t MaxBytes);
