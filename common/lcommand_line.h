#pragma once
// Option values shared by the command-line tools.
#include <cstdint>
#include <optional>
#include <string>

// A port given on the command line: a whole number from 1 to 65535, digits only; nothing otherwise.
std::optional<uint16_t> PortOption(const std::string& Text);
