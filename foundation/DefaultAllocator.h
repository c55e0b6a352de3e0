#pragma once

#include <cstddef>
#include <new>

namespace Common {

// The allocator that containers name in their type: no state, memory from the global heap, which
// throws on exhaustion.
class DefaultAllocator {
public:
    void *allocate(std::size_t bytes) { return ::operator new(bytes); }
    void deallocate(void *memory) { ::operator delete(memory); }
};

} // namespace Common
