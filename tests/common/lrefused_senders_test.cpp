/*
 * Refused senders are counted and warned of under a clock that the tests move by hand. Each call
 * to Refuse raises the count and runs OnRefused, but a warning is written only if that host has
 * had none for a minute and there is room to remember it. The fixture fixes the time before a test
 * and After moves it on, so no test has to wait.
 */
#include <gtest/gtest.h>

#include "lrefused_senders.h"
#include "support/captured_messages.h"

namespace {

// TDateTime counts days, so one second is 1/86400.
constexpr TDateTime Second = 1.0 / (24 * 60 * 60);

class RefusedSendersTest : public testing::Test {
protected:
    RefusedSendersTest() { SetNow(EncodeDateTime(2026, 12, 15, 10, 0, 0)); }
    // Without the reset, the fixed time would carry over to later tests in the same process.
    ~RefusedSendersTest() override { ResetNow(); }

    void After(double Seconds) { SetNow(Now() + Seconds * Second); }

    TCapturedMessages fTrace;
    TRefusedSenders fRefused{"TServerCommunicator", "hors de la liste"};
};

} // namespace

TEST_F(RefusedSendersTest, EveryRefusalCountsAndEachSenderIsWarnedOfAtMostOnceAMinute) {
    int shown = 0;
    fRefused.OnRefused = [&] { ++shown; };
    fRefused.Refuse({"10.9.9.9", 5000});
    fRefused.Refuse({"10.9.9.9", 5001}); // another port of the same host
    After(59);
    // Third refusal, 59 seconds after the warning: silent. The next one is a new host and shows
    // the running total, 4; the last falls at 59 + 2 = 61 seconds and warns again with 5.
    fRefused.Refuse({"10.9.9.9", 5000});
    fRefused.Refuse({"10.9.9.8", 5000});
    After(2);
    fRefused.Refuse({"10.9.9.9", 5000});
    EXPECT_EQ(fRefused.Count(), 5u);
    EXPECT_EQ(shown, 5);
    EXPECT_EQ(
        fTrace.Warnings(),
        (std::vector<std::string>{
            "TServerCommunicator: datagramme refuse de 10.9.9.9:5000 hors de la liste (1 refuses depuis "
            "le demarrage)",
            "TServerCommunicator: datagramme refuse de 10.9.9.8:5000 hors de la liste (4 refuses depuis "
            "le demarrage)",
            "TServerCommunicator: datagramme refuse de 10.9.9.9:5000 hors de la liste (5 refuses depuis "
            "le demarrage)"}));
}

// A flood from ever new addresses cannot grow the memory of warnings without bound: past the bound,
// new senders are counted silently until the older warnings are a minute old.
TEST_F(RefusedSendersTest, RememberedSendersAreBounded) {
    const auto address = [](size_t i) {
        return "10.1." + std::to_string(i / 256) + "." + std::to_string(i % 256);
    };
    // The bound is included, so one sender more than can be remembered is refused: it is counted,
    // but without a warning.
    for (size_t i = 0; i <= TRefusedSenders::MaxRemembered; ++i) {
        fRefused.Refuse({address(i), 1});
    }
    EXPECT_EQ(fTrace.Warnings().size(), TRefusedSenders::MaxRemembered);
    After(61);
    fRefused.Refuse({address(TRefusedSenders::MaxRemembered + 1), 1});
    EXPECT_EQ(fTrace.Warnings().size(), TRefusedSenders::MaxRemembered + 1);
    EXPECT_EQ(fRefused.Count(), TRefusedSenders::MaxRemembered + 2);
}
