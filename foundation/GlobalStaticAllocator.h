#pragma once

#include "foundation/String.h"

#include <cstddef>
#include <cstdint>

namespace Common {

// Class-level allocation from one process-wide pool of 655,350 bytes in 10 segments of 65,535,
// each with a free list kept in the pool itself (blocks carry a 16-bit size; free blocks a 16-bit
// distance to the next). First fit, trying the segments with the fewest free blocks first, and
// immediate merging with free neighbours on release. Made on first use, never returned; every
// use is locked.
//
// `allocate` gives null when no block fits. Objects never get null: `operator new` aligns them for
// any type (the pool's blocks start at any byte) and falls back to the ordinary heap when the pool
// is full or the object too large, and `operator delete` returns each to where it came from.
class GlobalStaticAllocator {
public:
    static void *operator new(std::size_t size);
    static void *operator new[](std::size_t size);
    static void operator delete(void *pointer);
    static void operator delete[](void *pointer);

    // Zeroed bytes from the pool, or null.
    static void *allocate(std::size_t size);
    // Ignores null, pointers outside the pool and pointers whose block would not lie in one segment.
    static void deallocate(void *pointer);

    // Appends the pool's layout as XML.
    static void toXml(string &text);
    // Writes the bytes taken from the system for the pool to the debug log.
    static void reportUsage();
    // A self-test that works the pool and writes its layout to the debug log.
    static void unitTest();
};

} // namespace Common
