#pragma once
// The datagrams a communicator refuses, counted, and reported in the trace at most once a minute
// per sender address: a flood of refused datagrams must not become a flood of warnings.
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "lformat_unit.h"
#include "ludp_component.h"

class TRefusedSenders {
public:
    // Senders remembered for the rate limit; beyond them, a new sender is counted without warning
    // until the older ones are a minute old.
    static constexpr size_t MaxRemembered = 256;

    // Who and Why begin and end each warning: "<Who>: datagramme refuse de <sender> <Why> (...)".
    TRefusedSenders(std::string Who, std::string Why);

    // Counts one refused datagram from Sender; warns when its address was not warned of in the
    // last minute (the clock is Now(), so tests set it).
    void Refuse(const TUdpPeer& Sender);
    uint64_t Count() const { return fCount; }

    // Called after each refusal, for a display of the count.
    std::function<void()> OnRefused;

private:
    // Makes room for a new sender by forgetting those warned of more than a minute ago.
    void ForgetOldWarnings(TDateTime Now);

    std::string fWho;
    std::string fWhy;
    uint64_t fCount = 0;
    std::map<std::string, TDateTime> fLastWarning;
};
