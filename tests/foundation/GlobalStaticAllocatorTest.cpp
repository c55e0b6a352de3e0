/*
 * Checks the pool allocator from outside, by comparing returned addresses and the pool's XML dump
 * with exact byte offsets. A Layout is a snapshot taken when it is constructed, so a test makes a
 * new one after the calls it wants to observe. Some tests keep their blocks while others expect
 * whole free segments, so the expectations hold only for a pool that starts untouched. The later
 * tests reach the pool through new and delete on derived types.
 */
#include "foundation/DebugLog.h"
#include "foundation/GlobalStaticAllocator.h"
#include "foundation/OutputStreamToBuffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using Common::GlobalStaticAllocator;

constexpr std::uintptr_t segmentSize = 65535;

struct Segment {
    std::uintptr_t address = 0;
    unsigned count = 0;
    std::vector<unsigned> sizes; // of the free blocks, in list order
};

// The pool's layout as its XML text shows it.
class Layout {
public:
    Layout()
    {
        Common::string text;
        GlobalStaticAllocator::toXml(text);
        m_xml = text.c_str();
        std::size_t at = 0;
        m_address = value("Address", at);
        while ((at = m_xml.find("<Segment>", at)) != std::string::npos) {
            Segment segment;
            value("Index", at);
            segment.address = value("Address", at);
            segment.count = static_cast<unsigned>(value("FreeListCount", at));
            // The end tag limits the scan to this segment. With an empty free list the next node
            // found belongs to a later segment or is npos, and neither is below end, so sizes
            // stays empty.
            const std::size_t end = m_xml.find("</Segment>", at);
            while (m_xml.find("<FreeListNode>", at) < end) {
                segment.sizes.push_back(static_cast<unsigned>(value("Size", at)));
                value("NextOffset", at);
            }
            m_segments.push_back(segment);
        }
    }

    const Segment &operator[](std::size_t index) const { return m_segments.at(index); }
    std::size_t size() const { return m_segments.size(); }
    std::uintptr_t address() const { return m_address; }

private:
    // Finds the next element of that name from at on and leaves at on its first digit, so
    // successive calls read the text in order. The element must exist and its value must start
    // with 0x; a Size of 0xFFFF gives 65535.
    std::uintptr_t value(const std::string &name, std::size_t &at) const
    {
        const std::string open = "<" + name + ">0x";
        at = m_xml.find(open, at) + open.size();
        return std::stoull(m_xml.substr(at, m_xml.find('<', at) - at), nullptr, 16);
    }

    std::string m_xml;
    std::uintptr_t m_address = 0;
    std::vector<Segment> m_segments;
};

std::uintptr_t address(const void *pointer)
{
    return reinterpret_cast<std::uintptr_t>(pointer);
}

TEST(GlobalStaticAllocator, MakesTenSegmentsOfOneFreeBlock)
{
    const Layout layout;
    ASSERT_EQ(layout.size(), 10u);
    for (std::size_t i = 0; i < layout.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(layout[i].address, layout.address() + i * segmentSize);
        EXPECT_EQ(layout[i].count, 1u);
        EXPECT_EQ(layout[i].sizes, std::vector<unsigned>{65535});
    }
}

// A block is the request plus a two-byte header: a request of 10 takes 12 bytes, its payload
// starts at offset 2 and 65523 bytes stay free.
TEST(GlobalStaticAllocator, TakesBlocksOfTheRequestPlusTwoFromTheFrontOfSegmentZero)
{
    void *first = GlobalStaticAllocator::allocate(10);
    const Layout layout;
    EXPECT_EQ(address(first), layout[0].address + 2);
    EXPECT_EQ(layout[0].sizes, std::vector<unsigned>{65523});

    struct Case {
        std::size_t request;
        std::uintptr_t offset; // from the previous block's payload
    };
    // Each offset is the size of the block before it: 12 for the first request of 10, then 4 for
    // requests of 0, 1 and 2, because smaller blocks are raised to four bytes, and 5 for a request
    // of 3.
    const Case cases[] = {{0, 12}, {1, 4}, {2, 4}, {3, 4}, {100, 5}};
    void *previous = first;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.request);
        void *next = GlobalStaticAllocator::allocate(c.request);
        EXPECT_EQ(address(next) - address(previous), c.offset);
        previous = next;
    }
    EXPECT_EQ(Layout()[0].sizes, std::vector<unsigned>{65535 - 12 - 4 - 4 - 4 - 5 - 102});
}

TEST(GlobalStaticAllocator, GivesZeroedBytes)
{
    auto *bytes = static_cast<unsigned char *>(GlobalStaticAllocator::allocate(64));
    std::memset(bytes, 0xAB, 64);
    GlobalStaticAllocator::deallocate(bytes);
    // Nothing else was allocated, so this request gets the dirtied bytes back and the zeros must
    // come from the allocator.
    bytes = static_cast<unsigned char *>(GlobalStaticAllocator::allocate(64));
    EXPECT_EQ(std::vector<unsigned char>(bytes, bytes + 64), std::vector<unsigned char>(64, 0));
}

// The blocks take 12, 22 and 32 bytes, with the free rest of the segment behind them. Whatever the
// order, they must end as one block of 65535, which is also the start the next case needs.
TEST(GlobalStaticAllocator, MergesReleasedNeighboursWhateverTheOrder)
{
    struct Case {
        const char *name;
        std::vector<int> releaseOrder;
    };
    const Case cases[] = {
        {"first then second", {0, 1}},
        {"second then first", {1, 0}},
        {"middle last", {0, 2, 1}},
        {"middle first", {1, 2, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        void *blocks[] = {GlobalStaticAllocator::allocate(10), GlobalStaticAllocator::allocate(20),
                          GlobalStaticAllocator::allocate(30)};
        for (int index : c.releaseOrder)
            GlobalStaticAllocator::deallocate(blocks[index]);
        if (c.releaseOrder.size() == 2)
            GlobalStaticAllocator::deallocate(blocks[2]);
        const Layout layout;
        EXPECT_EQ(layout[0].count, 1u);
        EXPECT_EQ(layout[0].sizes, std::vector<unsigned>{65535});
    }
}

// 65533 plus the header is exactly 65535, which leaves no free block. The two larger requests need
// 65536 and 65637 bytes and get null although nine segments are still untouched.
TEST(GlobalStaticAllocator, AWholeSegmentIsTheLargestRequest)
{
    void *whole = GlobalStaticAllocator::allocate(65533);
    const Layout layout;
    EXPECT_EQ(address(whole), layout[0].address + 2);
    EXPECT_EQ(layout[0].count, 0u);
    EXPECT_TRUE(layout[0].sizes.empty());
    EXPECT_EQ(GlobalStaticAllocator::allocate(65534), nullptr);
    EXPECT_EQ(GlobalStaticAllocator::allocate(65635), nullptr);
    GlobalStaticAllocator::deallocate(whole);
    EXPECT_EQ(Layout()[0].sizes, std::vector<unsigned>{65535});
}

// The 12-byte hole would fit exactly, yet segment 0 has two free blocks and the others one each.
// The request goes to segment 1, the lowest index among equals.
TEST(GlobalStaticAllocator, TriesTheSegmentsWithFewestFreeBlocksFirst)
{
    void *a = GlobalStaticAllocator::allocate(10);
    GlobalStaticAllocator::allocate(10);
    GlobalStaticAllocator::deallocate(a); // segment 0 now has two free blocks
    void *next = GlobalStaticAllocator::allocate(10);
    const Layout layout;
    EXPECT_EQ(address(next), layout[1].address + 2);
}

// Whole-segment requests use up segments 0 to 8 in order, so only segment 9 has room.
class OneSegmentLeft : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running; its offsets mean nothing unless nine
    // segments are full.
    void SetUp() override
    {
        for (int i = 0; i < 9; ++i)
            ASSERT_NE(GlobalStaticAllocator::allocate(65533), nullptr);
    }
};

// Full segments have zero free blocks and would lead a fewest-first order, so the search has to
// pass over them.
TEST_F(OneSegmentLeft, SegmentsWithoutFreeBlocksAreSkipped)
{
    void *small = GlobalStaticAllocator::allocate(10);
    EXPECT_EQ(address(small), Layout()[9].address + 2);
}

TEST_F(OneSegmentLeft, ABlockFitsExactlyOrWithRoomForAnother)
{
    void *hole = GlobalStaticAllocator::allocate(12); // a 14-byte block
    void *after = GlobalStaticAllocator::allocate(10);
    GlobalStaticAllocator::deallocate(hole);
    struct Case {
        const char *name;
        std::size_t request;
        std::uintptr_t expected; // offset in the segment of the payload
    };
    // The order matters, because the first case needs the hole still free. Request 10 needs 12 of
    // its 14 bytes and would leave two, too few for a block, so it goes to offset 26 with its
    // payload at 28. Request 12 then fills the hole.
    const Case cases[] = {
        {"two bytes short of the hole goes past it", 10, 14 + 12 + 2},
        {"exact fit takes the hole", 12, 2},
    };
    const std::uintptr_t base = Layout()[9].address;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(address(GlobalStaticAllocator::allocate(c.request)) - base, c.expected);
    }
    EXPECT_EQ(address(after) - base, 16u);
}

// Taking 10 of 14 bytes leaves four, the smallest block, so the remainder stays on the list ahead
// of the tail of 65509 bytes.
TEST_F(OneSegmentLeft, ABlockSplitsWhenItLeavesFourBytesOrMore)
{
    void *hole = GlobalStaticAllocator::allocate(12);
    GlobalStaticAllocator::allocate(10);
    GlobalStaticAllocator::deallocate(hole);
    void *small = GlobalStaticAllocator::allocate(8); // 10 of the 14 bytes
    const Layout layout;
    EXPECT_EQ(address(small), layout[9].address + 2);
    EXPECT_EQ(layout[9].sizes, (std::vector<unsigned>{4, 65535 - 14 - 12}));
}

TEST(GlobalStaticAllocator, IgnoresNullAndForeignPointers)
{
    int foreign = 0;
    GlobalStaticAllocator::deallocate(nullptr);
    GlobalStaticAllocator::deallocate(&foreign);
    GlobalStaticAllocator::operator delete(nullptr);
    const Layout layout;
    for (std::size_t i = 0; i < layout.size(); ++i)
        EXPECT_EQ(layout[i].sizes, std::vector<unsigned>{65535});
}

// The pool's first two bytes are inside it, but a block there would start before it.
TEST(GlobalStaticAllocator, IgnoresPointersWhoseBlockWouldStartBeforeThePool)
{
    auto *pool = reinterpret_cast<unsigned char *>(Layout().address());
    // The lowest payload lies at offset 2; these two would put the header two bytes and one byte
    // before the pool.
    for (unsigned offset : {0u, 1u}) {
        SCOPED_TRACE(offset);
        GlobalStaticAllocator::deallocate(pool + offset);
        const Layout layout;
        for (std::size_t i = 0; i < layout.size(); ++i) {
            EXPECT_EQ(layout[i].count, 1u);
            EXPECT_EQ(layout[i].sizes, std::vector<unsigned>{65535});
        }
    }
}

struct Pooled : GlobalStaticAllocator {
    virtual ~Pooled() = default;
    double value = 1.5;
    char text[40] = "pooled";
};

// Larger than a segment's 65535 bytes, so it cannot come from the pool even when the pool is
// empty.
struct Huge : GlobalStaticAllocator {
    char bytes[70000] = {};
};

bool inPool(const void *pointer)
{
    const Layout layout;
    return address(pointer) >= layout.address() && address(pointer) < layout.address() + 10 * segmentSize;
}

// Segments have an odd size and headers take two bytes, so raw payloads are not aligned. New has
// to align the address, and delete has to find the block again from it, or the segment would not
// become whole.
TEST(GlobalStaticAllocator, ObjectsAreAlignedAndComeFromThePoolWhileItHasRoom)
{
    std::vector<Pooled *> objects;
    for (int i = 0; i < 5; ++i)
        objects.push_back(new Pooled);
    for (Pooled *object : objects) {
        EXPECT_TRUE(inPool(object));
        EXPECT_EQ(address(object) % alignof(std::max_align_t), 0u);
        EXPECT_STREQ(object->text, "pooled");
    }
    for (Pooled *object : objects)
        delete object;
    EXPECT_EQ(Layout()[0].sizes, std::vector<unsigned>{65535});
}

// Ten whole-segment blocks force even the small object to the heap. Delete must then give heap
// memory back to the heap and not to the pool.
TEST(GlobalStaticAllocator, ObjectsFallBackToTheHeapWhenNothingFits)
{
    for (int i = 0; i < 10; ++i)
        ASSERT_NE(GlobalStaticAllocator::allocate(65533), nullptr);
    auto *overflow = new Pooled;
    auto *huge = new Huge;
    auto *array = new Pooled[3];
    EXPECT_FALSE(inPool(overflow));
    EXPECT_FALSE(inPool(huge));
    EXPECT_EQ(overflow->value, 1.5);
    delete overflow;
    delete huge;
    delete[] array;
}

TEST(GlobalStaticAllocator, ServesSeveralThreadsAtOnce)
{
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([] {
            for (int round = 0; round < 200; ++round) {
                Pooled *objects[5];
                for (Pooled *&object : objects)
                    object = new Pooled;
                for (Pooled *object : objects)
                    delete object;
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    // Read only after the joins, when nothing changes the lists any more. A lost block or a
    // damaged list would show as a segment that is not one block of 65535.
    const Layout layout;
    for (std::size_t i = 0; i < layout.size(); ++i)
        EXPECT_EQ(layout[i].sizes, std::vector<unsigned>{65535});
}

TEST(GlobalStaticAllocator, ReportsItsUsageAndSelfTestToTheDebugLog)
{
    Common::shared_ptr<Common::OutputStreamToBuffer> buffer(new Common::OutputStreamToBuffer);
    Common::DebugLog::addStream(buffer); // itself a pool object
    // Taken once the buffer is in place, because the buffer may occupy a block. The self-test must
    // return what it takes for both snapshots to agree.
    const Layout before;
    GlobalStaticAllocator::reportUsage();
    GlobalStaticAllocator::unitTest();
    const std::string text = buffer->text().c_str();
    // 655350 is ten segments of 65535 bytes: the line gives the pool's full size, whatever is
    // allocated.
    EXPECT_NE(text.find("] Total Heap Usage: 655350\n\r\n"), std::string::npos);
    EXPECT_NE(text.find("] GlobalStaticAllocator UnitTest Begin ... \n\r\n"), std::string::npos);
    EXPECT_NE(text.find("] XML Memory Layout: <MemoryPool><Address>0x"), std::string::npos);
    EXPECT_NE(text.find("] GlobalStaticAllocator UnitTest End \n\r\n"), std::string::npos);
    const Layout after;
    for (std::size_t i = 0; i < after.size(); ++i)
        EXPECT_EQ(after[i].sizes, before[i].sizes);
}

} // namespace
