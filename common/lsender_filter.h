#pragma once
// Which senders a server answers: a list of IPv4 addresses and CIDR ranges as the settings write it
// ("192.168.1.0/24, 10.0.0.7"). An empty list admits every sender.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class TSenderFilter {
public:
    // The filter of a comma-separated list; blanks around entries are ignored. Nothing when an
    // entry (an empty one included) is not an IPv4 address with an optional /0 to /32 suffix; then
    // BadEntry names it. A typo must never leave a list that admits more than it says.
    static std::optional<TSenderFilter> Parse(const std::string& List, std::string* BadEntry = nullptr);

    bool AdmitsEveryone() const { return fRanges.empty(); }
    // Address as a socket gives it: an IPv4 address in dotted form. Any other text (an IPv6
    // sender) is admitted only by an empty list.
    bool Admits(const std::string& Address) const;

private:
    struct TRange {
        uint32_t Network;
        uint32_t Mask;
    };
    std::vector<TRange> fRanges;
};

// An IPv4 address in strict dotted form: four decimal numbers from 0 to 255, without sign or
// leading zero (an old reader takes "010" as octal).
std::optional<uint32_t> ParseIPv4(const std::string& Text);
