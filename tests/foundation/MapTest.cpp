/*
 * Checks the order, overwriting, lookup cache and copying of Common::map, together with the value
 * rules of Common::pair. The cache is observed from outside: Key counts its equality tests in a
 * static counter, and comparisonsOf zeroes that counter, runs one lookup and returns the cost. A
 * lookup answered from the cache costs one comparison, while a walk costs one per entry visited.
 * In the two cache tests each expected count depends on the lookup before it, so the steps can't
 * be reordered freely.
 */
#include "foundation/Map.h"
#include "foundation/Pair.h"
#include "foundation/String.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

namespace {

// A key that counts its equality tests, so a test can tell a cached lookup from a walk.
struct Key {
    static int comparisons;
    int value;
    Key(int v = 0) : value(v) {}
    bool operator==(const Key &other) const
    {
        ++comparisons;
        return value == other.value;
    }
    bool operator<(const Key &other) const { return value < other.value; }
};
int Key::comparisons = 0;

// Copies the keys out in iteration order without sorting them, so comparing the result with a
// literal list tests the map's own order.
template <class K, class V>
std::vector<K> keysOf(const Common::map<K, V> &m)
{
    std::vector<K> keys;
    for (const Common::pair<K, V> &entry : m)
        keys.push_back(entry.first);
    return keys;
}

// The count is shared by all Key objects and is zeroed here, so one measured step must not contain
// another.
int comparisonsOf(const std::function<void()> &step)
{
    Key::comparisons = 0;
    step();
    return Key::comparisons;
}

TEST(MapTest, EntriesStayInAscendingKeyOrder)
{
    Common::map<int, int> numbers;
    for (int k : {5, 1, 3})
        numbers.insert(Common::make_pair(k, k * 10));
    EXPECT_EQ(keysOf(numbers), (std::vector<int>{1, 3, 5}));

    // Each of the next three maps fails if keys are compared in the wrong type. Compared as
    // unsigned, -1 would come after 0.
    Common::map<long, int> signedKeys;
    signedKeys[0] = 1;
    signedKeys[-1] = 2;
    EXPECT_EQ(keysOf(signedKeys), (std::vector<long>{-1, 0}));

    Common::map<unsigned int, int> unsignedKeys;
    unsignedKeys[UINT_MAX] = 1;
    unsignedKeys[0] = 2;
    EXPECT_EQ(keysOf(unsignedKeys), (std::vector<unsigned int>{0, UINT_MAX}));

    // Cut to 32 bits, 0x100000000 would become 0 and come before 0xFFFFFFFF.
    Common::map<unsigned long long, int> wideKeys;
    wideKeys[0x100000000ull] = 1;
    wideKeys[0xFFFFFFFFull] = 2;
    EXPECT_EQ(keysOf(wideKeys), (std::vector<unsigned long long>{0xFFFFFFFFull, 0x100000000ull}));

    // Texts sort by byte value: "B" (66) precedes "a" (97), and a prefix such as "a" precedes
    // "ab".
    Common::map<Common::string, int> texts;
    for (const char *k : {"b", "B", "a", "ab"})
        texts[k] = 0;
    std::vector<std::string> order;
    for (const Common::pair<Common::string, int> &entry : texts)
        order.emplace_back(entry.first.c_str());
    EXPECT_EQ(order, (std::vector<std::string>{"B", "a", "ab", "b"}));
}

TEST(MapTest, InsertingAPresentKeyOverwritesItsValue)
{
    Common::map<int, Common::string> m;
    const auto made = m.insert(Common::make_pair(7, Common::string("old")));
    EXPECT_TRUE(made.second);
    const auto again = m.insert(Common::make_pair(7, Common::string("new")));
    EXPECT_FALSE(again.second);
    // The second insert returns an iterator to the entry made by the first, so overwriting
    // replaces the value in place and the size stays 1.
    EXPECT_TRUE(again.first == made.first);
    EXPECT_EQ(m.size(), 1u);
    EXPECT_TRUE(m.find(7)->second == "new");

    const Common::pair<Common::map<int, int>::iterator, bool> none;
    EXPECT_EQ(none.first.get(), nullptr);
    EXPECT_FALSE(none.second);
}

TEST(MapTest, TheLastLookupIsCachedHitOrMiss)
{
    Common::map<Key, int> m;
    // With no entries and no cached key there is nothing to compare. The miss itself is
    // remembered, so the repeat costs one comparison.
    EXPECT_EQ(comparisonsOf([&] { EXPECT_TRUE(m.find(Key(4)) == m.end()); }), 0);
    EXPECT_EQ(comparisonsOf([&] { EXPECT_TRUE(m.find(Key(4)) == m.end()); }), 1);

    for (int k : {1, 2, 3})
        m[Key(k)] = k;
    // The last insert left key 3 in the cache.
    EXPECT_EQ(comparisonsOf([&] { EXPECT_EQ(m.find(Key(3))->second, 3); }), 1);
    // One comparison rejects the cached key 3, then the walk tests 1, 2 and 3, which makes 4. The
    // miss on 9 then replaces 3 in the cache.
    EXPECT_EQ(comparisonsOf([&] { EXPECT_TRUE(m.find(Key(9)) == m.end()); }), 4);
    EXPECT_EQ(comparisonsOf([&] { EXPECT_TRUE(m.find(Key(9)) == m.end()); }), 1);
    EXPECT_EQ(comparisonsOf([&] { EXPECT_EQ(m.find(Key(3))->second, 3); }), 4);

    const Common::map<Key, int> &constant = m;
    // A const lookup updates the cache too: one test against cached key 3 and one against the
    // first entry, then a single test on the repeat.
    EXPECT_EQ(comparisonsOf([&] { EXPECT_EQ(constant.find(Key(1))->second, 1); }), 2);
    EXPECT_EQ(comparisonsOf([&] { EXPECT_EQ(constant.find(Key(1))->second, 1); }), 1);

    EXPECT_EQ(m.erase(Key(2)), 1u);
    // Erasing leaves the key behind as a cached miss. An empty cache would cost 2 here, for
    // walking past keys 1 and 3.
    EXPECT_EQ(comparisonsOf([&] { EXPECT_TRUE(m.find(Key(2)) == m.end()); }), 1);

    m.clear();
    m[Key(1)] = 1;
    m.clear();
    // Clearing drops the cache as well; a remembered key 1 would cost a comparison.
    EXPECT_EQ(comparisonsOf([&] { EXPECT_TRUE(m.find(Key(1)) == m.end()); }), 0);
}

TEST(MapTest, CopiesStartWithoutACache)
{
    Common::map<Key, int> m;
    m[Key(1)] = 1;
    m[Key(2)] = 2;
    (void)m.find(Key(2));
    Common::map<Key, int> copy(m);
    // Two comparisons mean a walk over keys 1 and 2. A cache taken over from the source would
    // answer in one, and could lead to the source's entry.
    EXPECT_EQ(comparisonsOf([&] { EXPECT_EQ(copy.find(Key(2))->second, 2); }), 2);
    copy[Key(2)] = 20;
    EXPECT_EQ(m.find(Key(2))->second, 2);

    Common::map<Key, int> assigned;
    assigned = m;
    EXPECT_EQ(comparisonsOf([&] { EXPECT_EQ(assigned.find(Key(2))->second, 2); }), 2);

    const Common::map<Key, int> &alias = m;
    m = alias;
    EXPECT_EQ(m.size(), 2u);
    // Assigning a map to itself leaves both its entries and its cache, filled by the lookup of key
    // 2 above.
    EXPECT_EQ(comparisonsOf([&] { (void)m.find(Key(2)); }), 1);
}

TEST(MapTest, AbsentKeysAreNeverErrors)
{
    Common::map<Common::string, Common::string> m;
    EXPECT_TRUE(m.empty());
    // Indexing an absent key adds an entry with an empty value and returns a reference into the
    // map, through which the value is filled below.
    Common::string &made = m["missing"];
    EXPECT_TRUE(made == "");
    EXPECT_EQ(m.size(), 1u);
    made = "filled";
    EXPECT_TRUE(m["missing"] == "filled");

    EXPECT_EQ(m.erase("absent"), 0u);
    EXPECT_EQ(m.size(), 1u);
    EXPECT_EQ(m.erase("missing"), 1u);
    EXPECT_TRUE(m.find("missing") == m.end());
    EXPECT_TRUE(m.empty());

    Common::map<unsigned short, unsigned short> numbers;
    EXPECT_EQ(numbers[3], 0);
}

// Supplies its own text through the virtual toString, in contrast to maps and pairs, whose text is
// empty whatever they hold.
struct Stamp : Common::Convertible {
    Common::string toString() const override { return "stamped"; }
};

TEST(MapTest, MapsAndPairsReadAsTheEmptyText)
{
    Common::map<int, int> m;
    m[1] = 2;
    const Common::pair<int, int> p(1, 2);
    EXPECT_TRUE(Common::toString(m) == "");
    EXPECT_TRUE(Common::toString(p) == "");
    EXPECT_TRUE(Common::toString(Stamp()) == "stamped");
}

TEST(PairTest, MembersAreValueInitialisedCopiedAndConverted)
{
    const Common::pair<int, Common::string> empty;
    EXPECT_EQ(empty.first, 0);
    EXPECT_TRUE(empty.second == "");

    const Common::pair<Common::string, Common::string> texts(Common::make_pair("name", "value"));
    EXPECT_TRUE(texts.first == "name");
    EXPECT_TRUE(texts.second == "value");

    Common::pair<int, Common::string> assigned;
    assigned = Common::make_pair(3, Common::string("x"));
    EXPECT_EQ(assigned.first, 3);

    EXPECT_TRUE(Common::make_pair(1, Common::string("a")) == Common::make_pair(1, Common::string("a")));
    EXPECT_FALSE(Common::make_pair(1, Common::string("a")) == Common::make_pair(2, Common::string("a")));
}

} // namespace
