/*
 * Parses a port strictly: the unsigned conversion refuses signs, the end check refuses trailing
 * text, and the range check precedes narrowing.
 */
#include "lcommand_line.h"

#include <charconv>

std::optional<uint16_t> PortOption(const std::string& Text) {
    unsigned value = 0;
    const auto [end, error] = std::from_chars(Text.data(), Text.data() + Text.size(), value);
    if (Text.empty() || error != std::errc() || end != Text.data() + Text.size() || value < 1 ||
        value > 65535) {
        return std::nullopt;
    }
    return static_cast<uint16_t>(value);
}
