/*
 * Checks two containers: a list of string pairs kept in key order, and a list template that owns
 * its items. The first is filled through AddKeyValue and searched with GetIndex, KeyExist and
 * GetValue; the second is driven through Insert, GetItem, Delete and Sort. Ownership is observed
 * with items that count themselves in an integer of the test, which therefore has to outlive them.
 * Misuse is judged by the returned value and, where messages are captured, by their exact text.
 */
#include "ltypes_unit.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "support/captured_messages.h"

namespace {

std::vector<std::string> Keys(const TListOfPairOfStrings& List) {
    std::vector<std::string> keys;
    for (int i = 0; i < List.GetCount(); ++i) {
        keys.push_back(List.GetItem(i)->Key);
    }
    return keys;
}

// An item that counts how many of its kind are alive, to see who frees it.
struct TCounted {
    // The counter belongs to the test and is only borrowed, so it must be declared before the list
    // or pointer that holds the items.
    explicit TCounted(int* Alive) : fAlive(Alive) { ++*fAlive; }
    ~TCounted() { --*fAlive; }
    // A copy would lower the count when destroyed without ever having raised it, so copying is
    // ruled out.
    TCounted(const TCounted&) = delete;
    TCounted& operator=(const TCounted&) = delete;
    int* fAlive;
};

} // namespace

TEST(ListOfPairOfStrings, EmptyListFindsNothingAndWarnsOnGetValue) {
    TCapturedMessages messages;
    TListOfPairOfStrings list;
    // 0 is also the position of a first key, so GetIndex alone cannot tell found from absent;
    // KeyExist can.
    EXPECT_EQ(list.GetIndex("x"), 0);
    EXPECT_FALSE(list.KeyExist("x"));
    EXPECT_EQ(list.GetValue("x"), "");
    EXPECT_EQ(messages.Lines(),
              (std::vector<std::string>{"---Warning---",
                                        "TListOfPairOfStrings.getValue: parametre n'existe pas : x"}));
}

TEST(ListOfPairOfStrings, KeysStaySortedByteWiseAndTheLastValueWins) {
    TCapturedMessages messages;
    TListOfPairOfStrings list;
    list.AddKeyValue("b", "2");
    list.AddKeyValue("a", "1");
    list.AddKeyValue("c", "3");
    EXPECT_EQ(Keys(list), (std::vector<std::string>{"a", "b", "c"}));
    // An absent key gives the place it would take: "bb" falls between "b" at 1 and "c" at 2, "d"
    // goes past the end at 3, and "0" sorts before the letters.
    EXPECT_EQ(list.GetIndex("bb"), 2);
    EXPECT_EQ(list.GetIndex("d"), 3);
    EXPECT_EQ(list.GetIndex("0"), 0);

    // Adding a key already present replaces its value and makes no second entry, so only "B"
    // lengthens the list, from 3 to 4. As 'B' is 0x42 and 'a' is 0x61, it comes first and stays
    // distinct from "b".
    list.AddKeyValue("b", "deux");
    list.AddKeyValue("B", "upper");
    EXPECT_EQ(Keys(list), (std::vector<std::string>{"B", "a", "b", "c"}));
    EXPECT_EQ(list.GetValue("b"), "deux");
    EXPECT_EQ(list.GetValue("B"), "upper");
    EXPECT_TRUE(list.KeyExist("c"));
    EXPECT_FALSE(list.KeyExist("C"));
    EXPECT_TRUE(messages.Lines().empty());
}

// The binary search against the plain insertion point, for lists of every small size and for keys
// present, between, before and after.
TEST(ListOfPairOfStrings, GetIndexIsThePositionOrTheInsertionPoint) {
    for (int size = 0; size <= 12; ++size) {
        TListOfPairOfStrings list;
        std::vector<std::string> keys;
        for (int i = 0; i < size; ++i) {
            // Every other letter is skipped to leave gaps to search for: size 3 gives kb, kd, kf,
            // with ka, kc, ke and kg absent. The keys are made in ascending order, which
            // lower_bound and binary_search below rely on.
            keys.push_back("k" + std::string(1, static_cast<char>('b' + 2 * i)));
            list.AddKeyValue(keys.back(), "v");
        }
        // Runs from before the first key to two letters past the last; at size 12 the last key is
        // kx and the search ends at kz, still within the lowercase letters.
        for (char c = 'a'; c <= static_cast<char>('b' + 2 * size); ++c) {
            const std::string key = "k" + std::string(1, c);
            SCOPED_TRACE("size " + std::to_string(size) + ", key " + key);
            const auto expected = std::lower_bound(keys.begin(), keys.end(), key) - keys.begin();
            EXPECT_EQ(list.GetIndex(key), expected);
            EXPECT_EQ(list.KeyExist(key), std::binary_search(keys.begin(), keys.end(), key));
        }
    }
}

TEST(ListOfPairOfStrings, EmptyKeyIsRefusedEmptyValueIsKeptWithAWarning) {
    TCapturedMessages messages;
    TListOfPairOfStrings list;
    list.AddKeyValue("", "v");
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(messages.Shown(),
              std::vector<std::string>{"Error:LTypes_Unit:TListOfPairOfStrings.add: cle vide"});
    // Forgets the refusal above, so that the next check sees only what the empty value reports.
    messages.Clear();
    list.AddKeyValue("k", "");
    EXPECT_TRUE(list.KeyExist("k"));
    EXPECT_EQ(messages.Lines(),
              (std::vector<std::string>{"---Warning---", "LTypes_Unit:TListOfPairOfStrings.add: data vide"}));
}

TEST(ListOfPairOfStrings, SortInAnotherOrderIsForIterating) {
    TListOfPairOfStrings list;
    list.AddKeyValue("0001", "ZETA");
    list.AddKeyValue("0002", "ALPHA");
    // The comparison is three-way, negative when A goes first: ALPHA precedes ZETA, so 0002 moves
    // ahead of 0001. Key order is then lost, and with it the ground a search by key stands on.
    list.Sort([](const TPairOfStrings& A, const TPairOfStrings& B) { return A.Value.compare(B.Value); });
    EXPECT_EQ(Keys(list), (std::vector<std::string>{"0002", "0001"}));
}

TEST(MyList, OutOfRangeGetItemGivesNullWithMessages) {
    TCapturedMessages messages;
    TMyList<TPairOfStrings> list("fSectionList");
    list.Insert(0, std::make_unique<TPairOfStrings>("a", "1"));
    EXPECT_EQ(list.GetItem(-1), nullptr);
    EXPECT_EQ(list.GetItem(1), nullptr);
    ASSERT_NE(list.GetItem(0), nullptr);
    EXPECT_EQ(list.GetItem(0)->Key, "a");
    const std::vector<std::string> once = {
        "TMyList.GetItem[ -1 ] : index hors limites liste id :  fSectionList", "",
        "----------ERROR----------", "TMyList.GetItem : Result est nil"};
    std::vector<std::string> twice = once;
    twice.insert(twice.end(), once.begin(), once.end());
    twice[4] = "TMyList.GetItem[ 1 ] : index hors limites liste id :  fSectionList";
    EXPECT_EQ(messages.Lines(), twice);
}

TEST(MyList, InsertAppendsAtCountAndARefusedItemStaysWithTheCaller) {
    TCapturedMessages messages;
    int alive = 0;
    {
        TMyList<TCounted> list;
        EXPECT_TRUE(list.Insert(0, std::make_unique<TCounted>(&alive)));
        auto first = list.GetItem(0);
        EXPECT_TRUE(list.Insert(1, std::make_unique<TCounted>(&alive)));
        // Inserting at 0 moves the earlier items up by one, yet the item itself stays at the same
        // address, so the pointer taken before still matches at index 1.
        EXPECT_TRUE(list.Insert(0, std::make_unique<TCounted>(&alive)));
        EXPECT_EQ(list.GetItem(1), first);

        auto refused = std::make_unique<TCounted>(&alive);
        // With three items, 3 would still append and 4 is the first index too large. std::move
        // only offers the pointer: a refused Insert leaves it filled, which is why the same one
        // can be offered again below.
        EXPECT_FALSE(list.Insert(4, std::move(refused)));
        EXPECT_FALSE(list.Insert(-1, std::move(refused)));
        EXPECT_FALSE(list.Insert(0, nullptr));
        ASSERT_NE(refused, nullptr);
        EXPECT_EQ(list.GetCount(), 3);
        // Three items in the list plus the refused one, still held by the test.
        EXPECT_EQ(alive, 4);
        EXPECT_EQ(messages.Shown(),
                  (std::vector<std::string>{"Error:llTypes_Unit:TMyList.Insert: index trop grand  4",
                                            "Error:llTypes_Unit:TMyList.Insert: index negatif  -1",
                                            "Error:llTypes_Unit:TMyList.Insert:Non Assigned Item"}));
    }
    EXPECT_EQ(alive, 0);
}

TEST(MyList, DeleteHandsTheItemBackAndTheListNoLongerFreesIt) {
    TCapturedMessages messages;
    int alive = 0;
    // Declared outside the block so that the item taken out outlives the list.
    std::unique_ptr<TCounted> taken;
    {
        TMyList<TCounted> list;
        list.Insert(0, std::make_unique<TCounted>(&alive));
        list.Insert(1, std::make_unique<TCounted>(&alive));
        EXPECT_EQ(list.Delete(2), nullptr);
        EXPECT_EQ(messages.Shown(),
                  std::vector<std::string>{"Error:lTypes_Unit:TMyList.Delete : Bad index  2"});
        taken = list.Delete(0);
        EXPECT_EQ(list.GetCount(), 1);
    }
    // The list freed the one item it still held; the other lives on until its new owner lets go.
    EXPECT_EQ(alive, 1);
    taken.reset();
    EXPECT_EQ(alive, 0);
}

TEST(MyList, ClearFreesEveryItemAndSortNeedsAComparison) {
    TCapturedMessages messages;
    int alive = 0;
    TMyList<TCounted> list;
    list.Insert(0, std::make_unique<TCounted>(&alive));
    list.Insert(0, std::make_unique<TCounted>(&alive));
    list.Sort(nullptr);
    EXPECT_EQ(messages.Shown(),
              std::vector<std::string>{"Error:lTypes_Unit:TMyList.sort: Non Assigned compare function"});
    list.ClearAndFreeEachObject();
    // Checked while the list still exists, so the items were freed by the call and not by the
    // list's destructor.
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(alive, 0);
}
