#include "lsender_filter.h"

#include <charconv>
#include <string_view>

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view WithoutBlanks(std::string_view Text) {
    while (!Text.empty() && IsBlank(Text.front())) {
        Text.remove_prefix(1);
    }
    while (!Text.empty() && IsBlank(Text.back())) {
        Text.remove_suffix(1);
    }
    return Text;
}

// A decimal number of at most MaxDigits digits, without sign or leading zero.
std::optional<uint32_t> SmallNumber(std::string_view Text, size_t MaxDigits) {
    if (Text.empty() || Text.size() > MaxDigits || (Text.size() > 1 && Text.front() == '0')) {
        return std::nullopt;
    }
    uint32_t value = 0;
    const auto [end, error] = std::from_chars(Text.data(), Text.data() + Text.size(), value);
    if (error != std::errc() || end != Text.data() + Text.size()) {
        return std::nullopt;
    }
    return value;
}

std::optional<uint32_t> DottedAddress(std::string_view Text) {
    uint32_t address = 0;
    for (int octet = 0; octet < 4; ++octet) {
        const size_t dot = octet < 3 ? Text.find('.') : Text.size();
        if (dot == std::string_view::npos) {
            return std::nullopt;
        }
        const std::optional<uint32_t> value = SmallNumber(Text.substr(0, dot), 3);
        if (!value || *value > 255) {
            return std::nullopt;
        }
        address = (address << 8) | *value;
        Text.remove_prefix(octet < 3 ? dot + 1 : dot);
    }
    return address;
}

} // namespace

std::optional<uint32_t> ParseIPv4(const std::string& Text) {
    return DottedAddress(Text);
}

std::optional<TSenderFilter> TSenderFilter::Parse(const std::string& List, std::string* BadEntry) {
    TSenderFilter filter;
    std::string_view rest = List;
    if (WithoutBlanks(rest).empty()) {
        return filter;
    }
    while (true) {
        const size_t comma = rest.find(',');
        const std::string_view entry = WithoutBlanks(rest.substr(0, comma));
        const size_t slash = entry.find('/');
        const std::optional<uint32_t> address = DottedAddress(entry.substr(0, slash));
        const std::optional<uint32_t> prefix = slash == std::string_view::npos
                                                   ? std::optional<uint32_t>(32)
                                                   : SmallNumber(entry.substr(slash + 1), 2);
        if (!address || !prefix || *prefix > 32) {
            if (BadEntry) {
                *BadEntry = std::string(entry);
            }
            return std::nullopt;
        }
        const uint32_t mask = *prefix == 0 ? 0 : ~uint32_t{0} << (32 - *prefix);
        filter.fRanges.push_back({*address & mask, mask});
        if (comma == std::string_view::npos) {
            return filter;
        }
        rest.remove_prefix(comma + 1);
    }
}

bool TSenderFilter::Admits(const std::string& Address) const {
    if (fRanges.empty()) {
        return true;
    }
    const std::optional<uint32_t> address = ParseIPv4(Address);
    if (!address) {
        return false;
    }
    for (const TRange& range : fRanges) {
        if ((*address & range.Mask) == range.Network) {
            return true;
        }
    }
    return false;
}
