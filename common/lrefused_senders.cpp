#include "lrefused_senders.h"

#include "ltrace_unit.h"

namespace {

constexpr TDateTime OneMinute = 1.0 / (24 * 60);

} // namespace

TRefusedSenders::TRefusedSenders(std::string Who, std::string Why)
    : fWho(std::move(Who)), fWhy(std::move(Why)) {}

void TRefusedSenders::Refuse(const TUdpPeer& Sender) {
    ++fCount;
    const TDateTime now = Now();
    auto last = fLastWarning.find(Sender.Address);
    if (last == fLastWarning.end() && fLastWarning.size() >= MaxRemembered) {
        ForgetOldWarnings(now);
    }
    const bool warn =
        last == fLastWarning.end() ? fLastWarning.size() < MaxRemembered : now - last->second >= OneMinute;
    if (warn) {
        fLastWarning[Sender.Address] = now;
        M.Warning(fWho + ": datagramme refuse de", PeerText(Sender), fWhy, "(" + std::to_string(fCount),
                  "refuses depuis le demarrage)");
    }
    if (OnRefused) {
        OnRefused();
    }
}

void TRefusedSenders::ForgetOldWarnings(TDateTime Now) {
    std::erase_if(fLastWarning, [Now](const auto& entry) { return Now - entry.second >= OneMinute; });
}
