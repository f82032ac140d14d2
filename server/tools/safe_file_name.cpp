/*
 * Escapes a text byte by byte into a file name; '%' is itself escaped, which keeps results
 * distinct.
 */
#include "safe_file_name.h"

namespace {

bool KeptAsItIs(unsigned char C) {
    return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || (C >= '0' && C <= '9') || C == ' ' ||
           C == '-' || C == '\'';
}

} // namespace

std::string SafeFileName(const std::string& Text) {
    static const char* const Hex = "0123456789ABCDEF";
    std::string name;
    for (const char c : Text) {
        // Unsigned, so bytes above 127 index Hex correctly: 0xC3 gives %C3.
        const auto byte = static_cast<unsigned char>(c);
        if (KeptAsItIs(byte)) {
            name += c;
        } else {
            name += '%';
            name += Hex[byte >> 4];
            name += Hex[byte & 0xF];
        }
    }
    return name;
}
