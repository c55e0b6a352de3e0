#pragma once

#include <cstddef>
#include <new>

namespace Common {

// The common base of the class-level allocators of devices, capabilities and associations.
class LocalAllocatorImpl {};

// Class-level allocation of T from the ordinary heap. The count N (how many objects of T a machine
// is expected to hold) is carried in the type only and does not change the allocation.
template <class T, int N, int Alignment>
class LocalStaticAllocator : public LocalAllocatorImpl {
public:
    static void *operator new(std::size_t bytes) { return ::operator new(bytes); }
    static void operator delete(void *memory, std::size_t) { ::operator delete(memory); }
};

} // namespace Common
