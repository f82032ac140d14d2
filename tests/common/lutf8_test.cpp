#include "lutf8.h"

#include <gtest/gtest.h>
#include <string>

// The code and the length of each well-formed sequence, read where it starts inside a text; which
// sequences are ill-formed is shown through the XML text check, which refuses exactly those.
TEST(DecodeUtf8, GivesTheCodeAndTheLengthOfEachSequence) {
    const std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF";
    const struct {
        size_t pos;
        char32_t code;
        size_t length;
    } cases[] = {{0, U'a', 1}, {1, 0xE9, 2}, {3, 0x20AC, 3}, {6, 0x1F600, 4}, {10, 0x10FFFF, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pos);
        const auto decoded = DecodeUtf8(text, c.pos);
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->Code, c.code);
        EXPECT_EQ(decoded->Length, c.length);
    }
    // Inside a sequence, or with its end cut off, there is no character.
    EXPECT_FALSE(DecodeUtf8(text, 2));
    EXPECT_FALSE(DecodeUtf8(text.substr(0, 5), 3));
}

TEST(Utf8Prefix, CutsAtMostTheBytesAskedNeverInsideACharacter) {
    const std::string euros = "ab\xE2\x82\xAC"; // a, b, then a three-byte character
    const struct {
        size_t maxBytes;
        std::string prefix;
    } cases[] = {{0, ""}, {2, "ab"}, {3, "ab"}, {4, "ab"}, {5, euros}, {9, euros}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.maxBytes);
        EXPECT_EQ(Utf8Prefix(euros, c.maxBytes), c.prefix);
    }
    // Bytes that are not UTF-8 are cut where asked, however many look like continuations.
    EXPECT_EQ(Utf8Prefix(std::string(10, '\x80'), 6).size(), 3u);
}
