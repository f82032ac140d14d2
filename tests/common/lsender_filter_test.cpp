/*
 * A comma-separated list of IPv4 addresses and ranges is parsed into a filter, which is then asked
 * about single senders. Parse gives either a whole filter or nothing, and in the second case it
 * can name the entry at fault. The last test takes its list from the settings file in the source
 * tree, so a change to that file can break it without any change to the code.
 */
#include <gtest/gtest.h>

#include "lini_manager_unit.h"
#include "lsender_filter.h"

TEST(SenderFilter, AdmitsAddressesAndRangesOfTheList) {
    // A /24 range compares only the first three bytes, so the entry ending in 77 admits the sender
    // ending in 3.
    const struct {
        std::string List;
        std::string Address;
        bool Admitted;
    } cases[] = {
        {"", "203.0.113.9", true},
        {"  ", "203.0.113.9", true},
        {"10.0.0.7", "10.0.0.7", true},
        {"10.0.0.7", "10.0.0.8", false},
        {"10.0.0.7/32", "10.0.0.7", true},
        {"10.0.0.7/32", "10.0.0.6", false},
        {"192.168.1.0/24", "192.168.1.255", true},
        {"192.168.1.0/24", "192.168.2.1", false},
        {"192.168.1.77/24", "192.168.1.3", true}, // host bits of a range are ignored
        {"10.0.0.0/8", "10.255.1.2", true},
        {"10.0.0.0/8", "11.0.0.1", false},
        {"0.0.0.0/0", "203.0.113.9", true},
        {"192.168.1.0/24, 10.0.0.7", "10.0.0.7", true},
        {"192.168.1.0/24,\t10.0.0.7 ", "192.168.1.20", true},
        {"192.168.1.0/24, 10.0.0.7", "127.0.0.1", false},
        {"0.0.0.0/0", "::1", false}, // the list speaks of IPv4 senders only
        {"10.0.0.7", "not an address", false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.List + " / " + row.Address);
        const std::optional<TSenderFilter> filter = TSenderFilter::Parse(row.List);
        ASSERT_TRUE(filter);
        EXPECT_EQ(filter->Admits(row.Address), row.Admitted);
        // Only a list without entries counts as open to everyone. A /0 range admits IPv4 senders
        // at large but is still a list, and it refuses the IPv6 loopback.
        EXPECT_EQ(filter->AdmitsEveryone(), row.List.find_first_not_of(" ") == std::string::npos);
    }
}

TEST(SenderFilter, MalformedEntryIsRefusedAndNamed) {
    // Once there is a comma, an empty entry is an error, and the name reported for it is empty. A
    // leading zero is refused in an address byte and in a range length alike.
    const struct {
        std::string List;
        std::string Bad;
    } cases[] = {
        {"300.1.2.3", "300.1.2.3"},
        {"10.0.0.0/33", "10.0.0.0/33"},
        {"abc", "abc"},
        {"10.0.0.1, abc", "abc"},
        {"10.0.0.1,", ""},
        {" , ", ""},
        {"10.0.0", "10.0.0"},
        {"10.0.0.1.5", "10.0.0.1.5"},
        {"010.0.0.1", "010.0.0.1"},
        {"10.0.0.1/", "10.0.0.1/"},
        {"10.0.0.1/-1", "10.0.0.1/-1"},
        {"+1.2.3.4", "+1.2.3.4"},
        {"1.2.3.4/08", "1.2.3.4/08"},
        {"1.2. 3.4", "1.2. 3.4"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.List);
        // A starting value that no case expects shows that Parse really wrote the name, which may
        // be empty.
        std::string bad = "unset";
        EXPECT_FALSE(TSenderFilter::Parse(row.List, &bad));
        EXPECT_EQ(bad, row.Bad);
    }
}

// As installed, the server answers this machine and the private networks of an office, and nothing
// from the internet.
TEST(SenderFilter, ShippedSettingsAdmitLoopbackAndPrivateRangesOnly) {
    const TIniManager settings(std::string(KESTRUNE_SOURCE_DIR) + "/Data/Parametres.ini");
    const std::optional<TSenderFilter> filter =
        TSenderFilter::Parse(settings.Get("general", "PostesAutorises"));
    ASSERT_TRUE(filter);
    for (const char* admitted :
         {"127.0.0.1", "10.20.30.40", "172.16.0.1", "172.31.255.254", "192.168.1.20"}) {
        EXPECT_TRUE(filter->Admits(admitted)) << admitted;
    }
    // The second and third lie just past the private blocks that end with 172.31 and 192.168.
    for (const char* refused : {"8.8.8.8", "172.32.0.1", "192.169.0.1", "100.64.0.1"}) {
        EXPECT_FALSE(filter->Admits(refused)) << refused;
    }
}
