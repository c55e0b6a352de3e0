/*
 * Checks the list as a ring of nodes closed by a sentinel that serves as the end position and is
 * allocated only on first use. A counting allocator makes node traffic visible and can refuse a
 * request, which lets the tests check what remains after a failure. The others cover iteration
 * over the ring, copying, removal, and a sort whose comparison count and treatment of equal
 * elements are fixed. The allocator's counters and the copy-failure flag are static, so each test
 * has to leave them at rest for the next.
 */
#include "foundation/List.h"
#include "foundation/SharedPtr.h"
#include "foundation/String.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

// Counts the nodes a list takes, and can refuse one, so tests can see when the sentinel is made.
struct CountingAllocator {
    static int live;
    // Number of allocations still granted before one throws. At 0 the next one fails; -1 counts
    // further down and so never reaches 0 in these tests.
    static int failAfter;
    void *allocate(std::size_t bytes)
    {
        // Thrown before either counter changes, so live keeps counting only nodes that were really
        // handed out.
        if (failAfter == 0)
            throw std::bad_alloc();
        --failAfter;
        ++live;
        return ::operator new(bytes);
    }
    void deallocate(void *memory)
    {
        --live;
        ::operator delete(memory);
    }
};
int CountingAllocator::live = 0;
int CountingAllocator::failAfter = -1;

using CountedList = Common::list<int, CountingAllocator>;

template <class T>
std::vector<T> items(const Common::list<T> &values)
{
    return std::vector<T>(values.begin(), values.end());
}

Common::list<int> listOf(std::initializer_list<int> values)
{
    Common::list<int> result;
    for (int v : values)
        result.push_back(v);
    return result;
}

// Even a read of a const list makes the sentinel, since there is no end position without it.
// Constructing a list allocates nothing, and its destructor returns the sentinel.
TEST(ListTest, TheSentinelIsMadeByTheFirstOperationThatNeedsIt)
{
    struct Case {
        const char *name;
        std::function<void(const CountedList &)> readOnly;
    };
    const Case cases[] = {
        {"begin", [](const CountedList &l) { (void)l.begin(); }},
        {"end", [](const CountedList &l) { (void)l.end(); }},
        {"empty", [](const CountedList &l) { EXPECT_TRUE(l.empty()); }},
        {"size", [](const CountedList &l) { EXPECT_EQ(l.size(), 0u); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        {
            const CountedList l;
            EXPECT_EQ(CountingAllocator::live, 0);
            c.readOnly(l);
            EXPECT_EQ(CountingAllocator::live, 1);
        }
        EXPECT_EQ(CountingAllocator::live, 0);
    }
    {
        CountedList cleared;
        cleared.clear();
        EXPECT_EQ(CountingAllocator::live, 1);
        CountedList appended;
        appended.push_back(1);
        // One sentinel for the cleared list, plus a sentinel and one element for the other.
        EXPECT_EQ(CountingAllocator::live, 3);
    }
    EXPECT_EQ(CountingAllocator::live, 0);
}

TEST(ListTest, AFailedAllocationLeavesTheListAsItWas)
{
    CountedList l;
    l.push_back(1);
    CountingAllocator::failAfter = 0;
    EXPECT_THROW(l.push_back(2), std::bad_alloc);
    CountingAllocator::failAfter = -1;
    EXPECT_EQ(l.size(), 1u);
    EXPECT_EQ(*l.begin(), 1);

    CountedList never;
    CountingAllocator::failAfter = 0;
    // Here the refused node is the sentinel itself. The list must stay in its unmade state, so
    // that the next call can try again and succeed.
    EXPECT_THROW((void)never.empty(), std::bad_alloc);
    CountingAllocator::failAfter = -1;
    EXPECT_TRUE(never.empty());
}

// Can be default-constructed at any time, but throws on copying while the flag is set, so a
// failure can be placed after the node was allocated.
struct Fragile {
    static bool failCopies;
    Fragile() = default;
    Fragile(const Fragile &)
    {
        if (failCopies)
            throw std::runtime_error("copy failed");
    }
};
bool Fragile::failCopies = false;

TEST(ListTest, AnElementThatFailsToCopyReturnsItsNode)
{
    Common::list<Fragile, CountingAllocator> l;
    // Succeeds first, so the sentinel already exists and the failing call can only add the node
    // for its own element.
    l.push_back(Fragile());
    const int before = CountingAllocator::live;
    Fragile::failCopies = true;
    EXPECT_THROW(l.push_back(Fragile()), std::runtime_error);
    Fragile::failCopies = false;
    EXPECT_EQ(CountingAllocator::live, before);
    EXPECT_EQ(l.size(), 1u);
}

TEST(ListTest, InsertAndEraseWorkAroundTheRing)
{
    Common::list<int> l = listOf({2, 3});
    Common::list<int>::iterator first = l.insert(l.begin(), 1);
    EXPECT_EQ(*first, 1);
    Common::list<int>::iterator last = l.insert(l.end(), 4);
    EXPECT_EQ(*last, 4);
    EXPECT_EQ(items(l), (std::vector<int>{1, 2, 3, 4}));

    // Stepping past the last element reaches the end position, and one step more wraps to the
    // first. Going backwards, the step before the first is the end again and the next is the last
    // element.
    Common::list<int>::iterator it = last;
    EXPECT_TRUE(++it == l.end());
    EXPECT_EQ(*++it, 1);
    Common::list<int>::iterator before = l.begin();
    EXPECT_TRUE(--before == l.end());
    EXPECT_EQ(*--before, 4);

    EXPECT_TRUE(l.erase(last) == l.end());
    // Both removals return the position after the removed element: the end for the last one, and
    // the new first element, 2, here.
    EXPECT_EQ(*l.pop_front(), 2);
    EXPECT_EQ(items(l), (std::vector<int>{2, 3}));

    Common::list<int> other = listOf({7, 8});
    l.insert(l.begin(), other.begin(), other.end());
    EXPECT_EQ(items(l), (std::vector<int>{7, 8, 2, 3}));
}

// Has no initialisers of its own, so the sentinel's copy holds zeros only if the list
// value-initialises it.
struct Record {
    int a;
    char b[6];
};

TEST(ListTest, TheEndPositionHoldsTheDefaultElement)
{
    const Common::list<Common::string> strings;
    EXPECT_TRUE(*strings.end() == "");
    const Common::list<Common::shared_ptr<int>> pointers;
    EXPECT_EQ(pointers.end()->get(), nullptr);
    Common::list<Record> records;
    records.push_back(Record{7, "abcde"});
    const Record &sentinel = *records.end();
    EXPECT_EQ(sentinel.a, 0);
    for (char c : sentinel.b)
        EXPECT_EQ(c, 0);
}

TEST(ListTest, CopiesAreDeepAndSelfAssignmentKeepsTheElements)
{
    Common::list<Common::string> l;
    l.push_back("a");
    l.push_back("b");
    l.push_back("c");
    Common::list<Common::string> copy(l);
    copy.push_back("d");
    EXPECT_EQ(l.size(), 3u);
    EXPECT_EQ(copy.size(), 4u);
    EXPECT_TRUE(*copy.begin() == "a");

    Common::list<Common::string> assigned;
    assigned.push_back("old");
    assigned = l;
    EXPECT_EQ(assigned.size(), 3u);
    EXPECT_TRUE(*assigned.begin() == "a");

    // Assigning through a reference is still self-assignment. If the old elements were cleared
    // before the copy, nothing would be left to copy.
    const Common::list<Common::string> &alias = l;
    l = alias;
    EXPECT_EQ(l.size(), 3u);
    EXPECT_TRUE(*++l.begin() == "b");
}

// The first two elements are equal neighbours, so the loop must go on from the element after the
// erased one without skipping it.
TEST(ListTest, RemoveTakesEveryEqualElement)
{
    Common::list<unsigned short> l;
    for (unsigned short v : {5, 5, 7, 5})
        l.push_back(v);
    l.remove(5);
    EXPECT_EQ(items(l), (std::vector<unsigned short>{7}));
}

// The value may be one of the list's own elements; it is erased along the way, so the
// comparisons after it must not read it.
TEST(ListTest, RemoveOfOneOfItsOwnElementsTakesEveryEqualElement)
{
    struct Case {
        const char *name;
        int position;
        std::vector<std::string> left;
    };
    const Case cases[] = {
        {"the first", 0, {"b", "c", "b"}},
        {"one in the middle", 3, {"a", "b", "a", "b"}},
        {"the last", 4, {"a", "a", "c"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Common::list<Common::string> l;
        for (const char *text : {"a", "b", "a", "c", "b"})
            l.push_back(Common::string(text));
        Common::list<Common::string>::iterator named = l.begin();
        for (int i = 0; i < c.position; ++i)
            ++named;
        // Passes a reference into the list itself. With position 0 the first a is erased at once,
        // yet the a at position 2 must still be recognised.
        l.remove(*named);
        std::vector<std::string> left;
        for (const Common::string &text : l)
            left.emplace_back(text.c_str());
        EXPECT_EQ(left, c.left);
    }
}

TEST(ListTest, FindMatchesEqualValuesAndOnlyTheSameSharedObject)
{
    Common::list<int> empty;
    EXPECT_TRUE(Common::find(empty.begin(), empty.end(), 3) == empty.end());
    Common::list<int> numbers = listOf({4, 3, 3});
    EXPECT_TRUE(Common::find(numbers.begin(), numbers.end(), 3) == ++numbers.begin());

    // Both pointers hold 1 but own different objects. Equality of shared pointers compares
    // addresses, so only a pointer to the same object matches.
    Common::shared_ptr<int> held(new int(1));
    Common::shared_ptr<int> equalButOther(new int(1));
    Common::list<Common::shared_ptr<int>> pointers;
    pointers.push_back(held);
    EXPECT_TRUE(Common::find(pointers.begin(), pointers.end(), equalButOther) == pointers.end());
    EXPECT_TRUE(Common::find(pointers.begin(), pointers.end(), held) == pointers.begin());
}

// Every pair is compared once whatever the order of the input, which makes n * (n - 1) / 2 calls:
// 3 for three elements, sorted or not, and 10 for five.
TEST(ListTest, SortMakesAFixedNumberOfComparisons)
{
    struct Case {
        std::vector<int> input;
        std::vector<int> sorted;
        int comparisons;
    };
    const Case cases[] = {
        {{}, {}, 0},
        {{9}, {9}, 0},
        {{3, 1, 2}, {1, 2, 3}, 3},
        {{1, 2, 3}, {1, 2, 3}, 3},
        {{5, 4, 3, 2, 1}, {1, 2, 3, 4, 5}, 10},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.input.size());
        Common::list<int> l;
        for (int v : c.input)
            l.push_back(v);
        int calls = 0;
        Common::sort(l.begin(), l.end(), [&calls](int a, int b) {
            ++calls;
            return a < b;
        });
        EXPECT_EQ(items(l), c.sorted);
        EXPECT_EQ(calls, c.comparisons);
    }
}

// Two neighbours are exchanged unless the comparison says the first is less. Equal ones therefore
// swap too, and the sort does not keep their order.
TEST(ListTest, SortExchangesEqualNeighbours)
{
    using Entry = std::pair<int, char>;
    Common::list<Entry> l;
    l.push_back({1, 'a'});
    l.push_back({1, 'b'});
    l.push_back({0, 'c'});
    Common::sort(l.begin(), l.end(), [](const Entry &x, const Entry &y) { return x.first < y.first; });
    // Pass 1: (1a,1b) swap -> 1b 1a 0c; (1a,0c) swap -> 1b 0c 1a. Pass 2: (1b,0c) swap.
    EXPECT_EQ(items(l), (std::vector<Entry>{{0, 'c'}, {1, 'b'}, {1, 'a'}}));
}

// Exchanging elements moves shared ownership between nodes; an object whose last owner was
// overwritten midway would be gone when the values are read.
TEST(ListTest, SortOfSharedPointersKeepsEveryObjectAlive)
{
    Common::list<Common::shared_ptr<int>> l;
    for (int v : {3, 1, 2})
        l.push_back(Common::shared_ptr<int>(new int(v)));
    Common::sort(l.begin(), l.end(),
                 [](const Common::shared_ptr<int> &a, const Common::shared_ptr<int> &b) { return *a < *b; });
    std::vector<int> values;
    for (const Common::shared_ptr<int> &p : l)
        values.push_back(*p);
    EXPECT_EQ(values, (std::vector<int>{1, 2, 3}));
}

} // namespace
