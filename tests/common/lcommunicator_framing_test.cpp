/*
 * Fixes the wire format with literal datagrams: how a message is cut, how a chunk's fields are
 * read, and how numbered slots are put together again. Sender and receiver both depend on it, so a
 * change here changes what travels between them.
 */
#include <gtest/gtest.h>

#include "lcommunicator_framing.h"

TEST(Framing, MessagesAreCutAsOneDatagramOrChunksOf20000Bytes) {
    EXPECT_EQ(CutMessage("HELLO", "ABCDEFGHIJ"), std::vector<std::string>{"ABCDEFGHIJ;HELLO"});
    EXPECT_EQ(CutMessage("", "ABCDEFGHIJ"), std::vector<std::string>{"ABCDEFGHIJ;"});

    const std::string long45000 = std::string(20000, 'a') + std::string(20000, 'b') + std::string(5000, 'c');
    EXPECT_EQ(CutMessage(long45000, "ABCDEFGHIJ"),
              (std::vector<std::string>{"partiel;1;3;ABCDEFGHIJ;" + std::string(20000, 'a'),
                                        "partiel;2;3;ABCDEFGHIJ;" + std::string(20000, 'b'),
                                        "partiel;3;3;ABCDEFGHIJ;" + std::string(5000, 'c')}));

    // An exact multiple of 20000 above one chunk ends with an empty chunk: 40000 bytes make three,
    // not two. Exactly 20000 bytes still go as a plain datagram.
    const std::vector<std::string> exact = CutMessage(std::string(40000, 'x'), "ABCDEFGHIJ");
    ASSERT_EQ(exact.size(), 3u);
    EXPECT_EQ(exact[2], "partiel;3;3;ABCDEFGHIJ;");
    EXPECT_EQ(CutMessage(std::string(20000, 'x'), "I").size(), 1u);
    EXPECT_EQ(CutMessage(std::string(20001, 'x'), "I").back(), "partiel;2;2;I;x");
}

// Chunk 1 keeps "ID;" so that the joined parts have the form of an uncut datagram; later chunks
// lose it. Truncated headers give empty fields instead of failing.
TEST(Framing, ChunkContributionOfChunkOneKeepsTheId) {
    const struct {
        std::string Datagram;
        TChunk Expected;
    } cases[] = {
        {"partiel;1;3;ID;a;b", {"1", "3", "ID;a;b"}},
        {"partiel;2;3;ID;a;b", {"2", "3", "a;b"}},
        {"partiel;3;3;ID;", {"3", "3", ""}},
        {"partiel;2;3;ID", {"2", "3", ""}},
        {"partiel;x", {"x", "", ""}},
        {"partiel", {"", "", ""}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.Datagram);
        const TChunk chunk = ReadChunk(row.Datagram);
        EXPECT_EQ(chunk.Number, row.Expected.Number);
        EXPECT_EQ(chunk.Count, row.Expected.Count);
        EXPECT_EQ(chunk.Contribution, row.Expected.Contribution);
    }
}

TEST(Framing, ReassemblyStoresEmptySlotsAndRejectsNumbersOutOfRange) {
    TReassembly slots(3);
    for (const std::string bad : {"0", "4", "x", ""}) {
        EXPECT_FALSE(slots.Store(bad, "junk")) << bad;
    }
    // The empty last chunk of an exact multiple is a real one: its slot must count as received.
    EXPECT_TRUE(slots.Store("3", ""));
    EXPECT_TRUE(slots.Store("1", "ID;a"));
    EXPECT_FALSE(slots.Complete()) << "an empty received slot is not a waiting one, nor the reverse";
    EXPECT_TRUE(slots.Store("2", "b"));
    ASSERT_TRUE(slots.Complete());
    EXPECT_EQ(slots.Concatenate(), "ID;ab");
}
