#include <gtest/gtest.h>
#include <random>
#include <unordered_map>

#include "lxml_node_numbers.h"

// Random sets, finds and erases against a standard map. Over a few hundred addresses the table grows
// through several sizes; over a couple of dozen it stays small, so that runs of collisions often
// wrap around its end, where erasing in the middle of a run must keep every later entry findable.
TEST(XMLNodeNumbersTest, BehavesAsAMapThroughGrowthAndErasure) {
    for (const auto& [addresses, steps] : {std::pair{24, 50000}, std::pair{600, 3000}}) {
        SCOPED_TRACE(addresses);
        std::mt19937 random(7);
        std::vector<char> nodes(static_cast<size_t>(addresses));
        TXMLNodeNumbers numbers;
        std::unordered_map<const void*, uint64_t> expected;
        for (int step = 0; step < steps; ++step) {
            const void* node = &nodes[random() % nodes.size()];
            if (random() % 2 == 0) {
                numbers.Set(node, static_cast<uint64_t>(step));
                expected[node] = static_cast<uint64_t>(step);
            } else {
                numbers.Erase(node);
                expected.erase(node);
            }
            // Every address after every step: an erase may lose the entry of another address.
            for (const char& other : nodes) {
                const auto found = expected.find(&other);
                ASSERT_EQ(numbers.Find(&other),
                          found == expected.end() ? std::nullopt : std::optional(found->second))
                    << "step " << step;
            }
        }
    }
}
