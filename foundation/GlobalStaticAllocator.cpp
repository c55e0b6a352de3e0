/*
 * Hands out memory from a fixed pool cut into segments, each with its own free list threaded
 * through the free bytes. Public calls take the pool's mutex before changing it, then let Pool
 * find, split, link and merge blocks; Pool's own methods do no locking. Free lists run in
 * ascending address order, which merging and the 16-bit forward distances depend on. Objects made
 * by operator new get extra bytes for alignment and a back distance, so their pointers must return
 * through operator delete, while pointers from allocate go to deallocate.
 */
#include "foundation/GlobalStaticAllocator.h"
#include "foundation/GlobalStaticAllocatorReset.h"

#include "foundation/DebugLog.h"
#include "foundation/Format.h"
#include "foundation/Synchronization/ProcessMutex.h"
#include "foundation/Synchronization/ScopedMutexLock.h"
#include "platform/kernel/NeverDestroyed.h"

#include <array>
#include <atomic>
#include <cstring>
#include <new>

namespace Common {
namespace {

constexpr int segmentCount = 10;
// The largest value a 16-bit size can hold, so a wholly free segment can still be described as one
// block.
constexpr int segmentSize = 65535;
constexpr int poolSize = segmentCount * segmentSize;
constexpr int headerSize = 2;
// A free block needs 2 bytes for its size and 2 for the distance to the next.
constexpr int smallestBlock = 4;
constexpr std::size_t largestRequest = segmentSize - headerSize;
constexpr int none = -1;
constexpr std::size_t objectAlignment = alignof(std::max_align_t);

// Offsets within the pool stand for the addresses of the free-list entries.
struct Segment {
    int head = none;
    std::uint16_t count = 0;
};

struct Found {
    int segment = none;
    int block = none;
    int previous = none;
};

class Pool {
public:
    Synchronization::ProcessMutex mutex;

    bool contains(const void *pointer) const
    {
        // operator delete asks this without the lock, hence the atomic base. It is null until the
        // pool is made and does not change afterwards.
        const std::byte *base = m_base.load();
        const auto *p = static_cast<const std::byte *>(pointer);
        return base && p >= base && p < base + poolSize;
    }

    void *allocate(std::size_t request)
    {
        make();
        if (request > largestRequest)
            return nullptr;
        // A request of 100 becomes a block of 102; requests of 0 and 1 are raised to 4, so the
        // block can join a free list later.
        const int size = std::max(static_cast<int>(request) + headerSize, smallestBlock);
        const Found found = findBlock(size);
        if (found.block == none)
            return nullptr;
        take(found, size);
        // Runs after take, which still reads the old size and link from these bytes.
        std::memset(at(found.block), 0, static_cast<std::size_t>(size));
        // A block in use records its size without the header, a free one with it: 102 bytes are
        // stored as 100 here and as 102 after release.
        store(found.block, static_cast<std::uint16_t>(size - headerSize));
        return at(found.block + headerSize);
    }

    void deallocate(void *pointer)
    {
        make();
        if (!contains(pointer))
            return;
        // Only a block that lies wholly in one segment is taken back: a pointer into the pool's first
        // bytes, or a size running past its segment, would have the release write outside the pool.
        const int block = static_cast<int>(static_cast<std::byte *>(pointer) - m_base.load()) - headerSize;
        if (block < 0)
            return;
        const int size = load(block) + headerSize;
        if (block % segmentSize + size > segmentSize)
            return;
        Segment &segment = m_segments[static_cast<std::size_t>(block / segmentSize)];
        std::memset(at(block), 0, static_cast<std::size_t>(size));
        // Finds the last free block below this one, so that the insertion keeps the list in
        // address order.
        int below = none;
        for (int entry = segment.head; entry != none && entry < block; entry = next(entry))
            below = entry;
        int start = block;
        // Read before link(below, block) overwrites the distance that leads to it.
        int successor = below == none ? segment.head : next(below);
        if (below != none) {
            link(below, block);
            start = below;
        } else {
            segment.head = block;
        }
        store(block, static_cast<std::uint16_t>(size));
        link(block, successor);
        ++segment.count;
        coalesce(segment, start);
    }

    void toXml(string &text)
    {
        make();
        text += "<MemoryPool>";
        element(text, "Address", reinterpret_cast<std::uintptr_t>(m_base.load()));
        for (int index = 0; index < segmentCount; ++index) {
            const Segment &segment = m_segments[static_cast<std::size_t>(index)];
            text += "<Segment>";
            element(text, "Index", static_cast<std::uintptr_t>(index));
            element(text, "Address", reinterpret_cast<std::uintptr_t>(at(index * segmentSize)));
            element(text, "FreeListCount", segment.count);
            std::uintptr_t freeSpace = 0;
            for (int entry = segment.head; entry != none; entry = next(entry)) {
                text += "<FreeListNode>";
                element(text, "Size", load(entry));
                element(text, "NextOffset", load(entry + 2));
                text += "</FreeListNode>";
                freeSpace += load(entry);
            }
            element(text, "FreeSpace", freeSpace);
            text += "</Segment>";
        }
        text += "</MemoryPool>";
    }

    std::int32_t usage() const { return m_usage; }

    // Every segment one free block again, over the memory already taken.
    void empty()
    {
        make();
        format();
    }

private:
    void make()
    {
        if (m_base.load())
            return;
        // Set first, because format reaches the memory through it.
        m_base = m_memory.data();
        m_usage += poolSize;
        format();
    }

    void format()
    {
        // Zeroing also sets each segment's link distance to 0, the end of the list, so just the
        // size needs storing.
        std::memset(m_base.load(), 0, poolSize);
        for (int index = 0; index < segmentCount; ++index) {
            const int start = index * segmentSize;
            m_segments[static_cast<std::size_t>(index)] = {start, 1};
            store(start, segmentSize);
        }
    }

    // Segments by fewest free blocks (the lower index on a tie), each tried once; the first block
    // that fits exactly or leaves room for another block.
    Found findBlock(int size) const
    {
        std::array<bool, segmentCount> tried{};
        for (int round = 0; round < segmentCount; ++round) {
            int chosen = none;
            for (int index = 0; index < segmentCount; ++index) {
                const auto i = static_cast<std::size_t>(index);
                if (!tried[i] &&
                    (chosen == none || m_segments[i].count < m_segments[static_cast<std::size_t>(chosen)].count)) {
                    chosen = index;
                }
            }
            tried[static_cast<std::size_t>(chosen)] = true;
            int previous = none;
            for (int entry = m_segments[static_cast<std::size_t>(chosen)].head; entry != none; entry = next(entry)) {
                const int free = load(entry);
                // A remainder of 1 to 3 bytes could not hold a free block's size and link. For
                // size 102, blocks of 102 or of 106 and more qualify, while 103 to 105 are passed
                // over.
                if (free == size || free >= size + smallestBlock)
                    return {chosen, entry, previous};
                previous = entry;
            }
        }
        return {};
    }

    // Splits the block, its remainder keeping its place in the list, or unlinks it when it fits exactly.
    void take(const Found &found, int size)
    {
        Segment &segment = m_segments[static_cast<std::size_t>(found.segment)];
        const int free = load(found.block);
        const int successor = next(found.block);
        int replacement = successor;
        if (free > size) {
            // The count stays as it is, one free block replacing another: 102 taken from a fresh
            // segment at 0 leaves 65,433 bytes free at 102.
            replacement = found.block + size;
            store(replacement, static_cast<std::uint16_t>(free - size));
            link(replacement, successor);
        } else {
            --segment.count;
        }
        if (found.previous == none) {
            segment.head = replacement;
        } else {
            link(found.previous, replacement);
        }
    }

    // At most two steps from the start: absorbs an adjacent successor, else moves on to it.
    void coalesce(Segment &segment, int block)
    {
        // Two steps cover both neighbours of a released block. With free blocks at 0 and 204 and
        // block 102 released, each 102 long, the first step joins 0 and 102 into 204 bytes and the
        // second adds the block at 204, giving 306. If the lower neighbour does not touch, the
        // first step moves on to the released block.
        for (int step = 0; step < 2 && block != none; ++step) {
            const int successor = next(block);
            if (successor == none)
                return;
            if (successor - block != load(block)) {
                block = successor;
                continue;
            }
            store(block, static_cast<std::uint16_t>(load(block) + load(successor)));
            link(block, next(successor));
            --segment.count;
        }
    }

    static void element(string &text, const char *name, std::uintptr_t value)
    {
        text += util::format("<%s>0x%jx</%s>", name, static_cast<std::uintmax_t>(value), name).c_str();
    }

    std::byte *at(int offset) const { return m_base.load() + offset; }
    std::uint16_t load(int offset) const
    {
        std::uint16_t value;
        // Blocks can start at odd addresses, so the value is copied bytewise instead of read
        // through a cast pointer.
        std::memcpy(&value, at(offset), sizeof value);
        return value;
    }
    void store(int offset, std::uint16_t value) { std::memcpy(at(offset), &value, sizeof value); }
    int next(int block) const
    {
        const int distance = load(block + 2);
        return distance == 0 ? none : block + distance;
    }
    void link(int block, int successor)
    {
        // The successor must lie above the block in the same segment. No entry links to itself,
        // which leaves 0 free to mean the end.
        store(block + 2, static_cast<std::uint16_t>(successor == none ? 0 : successor - block));
    }

    std::atomic<std::byte *> m_base = nullptr;
    // Within the pool, which is never destroyed: it goes only with its library.
    std::array<std::byte, poolSize> m_memory;
    std::array<Segment, segmentCount> m_segments{};
    std::int32_t m_usage = 0;
};

// Never destroyed, with the pool's memory: objects held by other statics are still deleted, and
// reach the pool's lock, while the process tears its statics down.
Pool &pool()
{
    static kernel::NeverDestroyed<Pool> instance;
    return instance.get();
}

// An object's storage starts on the first aligned byte past the block's start; the byte before it
// keeps the distance back to the start.
void *alignedWithin(void *block)
{
    auto *start = static_cast<unsigned char *>(block);
    // The added 1 leaves room for the distance byte. With an alignment of 16, a start ending in
    // hex 2 puts the object 14 bytes on, and an already aligned start puts it 16 on, so the
    // distance runs from 1 to the alignment.
    const auto address = reinterpret_cast<std::uintptr_t>(start) + 1;
    const auto aligned = (address + objectAlignment - 1) & ~(objectAlignment - 1);
    auto *object = start + (aligned - reinterpret_cast<std::uintptr_t>(start));
    object[-1] = static_cast<unsigned char>(object - start);
    return object;
}

void *startOf(void *object)
{
    // Valid only for pointers from alignedWithin; other memory has no distance byte in front.
    auto *bytes = static_cast<unsigned char *>(object);
    return bytes - bytes[-1];
}

} // namespace

void EmptyGlobalStaticAllocatorForTests()
{
    Synchronization::ScopedMutexLock lock(pool().mutex);
    pool().empty();
}

void *GlobalStaticAllocator::allocate(std::size_t size)
{
    Synchronization::ScopedMutexLock lock(pool().mutex);
    return pool().allocate(size);
}

void GlobalStaticAllocator::deallocate(void *pointer)
{
    Synchronization::ScopedMutexLock lock(pool().mutex);
    pool().deallocate(pointer);
}

void *GlobalStaticAllocator::operator new(std::size_t size)
{
    // The subtraction sits on the constant side because size + objectAlignment could wrap around
    // for a huge size.
    if (size <= largestRequest - objectAlignment) {
        if (void *block = allocate(size + objectAlignment))
            return alignedWithin(block);
    }
    return ::operator new(size);
}

void *GlobalStaticAllocator::operator new[](std::size_t size)
{
    return operator new(size);
}

void GlobalStaticAllocator::operator delete(void *pointer)
{
    if (!pointer)
        return;
    if (pool().contains(pointer)) {
        deallocate(startOf(pointer));
    } else {
        ::operator delete(pointer);
    }
}

void GlobalStaticAllocator::operator delete[](void *pointer)
{
    operator delete(pointer);
}

void GlobalStaticAllocator::toXml(string &text)
{
    Synchronization::ScopedMutexLock lock(pool().mutex);
    pool().toXml(text);
}

void GlobalStaticAllocator::reportUsage()
{
    std::int32_t usage = 0;
    {
        // The inner scope releases the pool's lock before the message goes to the log's streams.
        Synchronization::ScopedMutexLock lock(pool().mutex);
        usage = pool().usage();
    }
    DebugLog::printf("Total Heap Usage: %d\n", usage);
}

void GlobalStaticAllocator::unitTest()
{
    struct Probe : GlobalStaticAllocator {
        char bytes[100];
    };
    DebugLog::printf("GlobalStaticAllocator UnitTest Begin ... \n");
    Probe *probes[8];
    for (Probe *&probe : probes)
        probe = new Probe;
    // Freeing every other probe leaves gaps between live blocks; freeing the rest later lets
    // blocks merge with both neighbours.
    for (int i = 0; i < 8; i += 2)
        delete probes[i];
    // Above the limit of 65,533, so this gives null, which deallocate later ignores.
    void *tooLarge = allocate(65635);
    // With the 2-byte header this is exactly 65,535, so it needs a segment that is wholly free.
    void *wholeSegment = allocate(65533);
    for (int i = 1; i < 8; i += 2)
        delete probes[i];
    deallocate(tooLarge);
    deallocate(wholeSegment);
    string layout;
    toXml(layout);
    DebugLog::printf("XML Memory Layout: %s\n", layout.c_str());
    DebugLog::printf("GlobalStaticAllocator UnitTest End \n");
}

} // namespace Common
