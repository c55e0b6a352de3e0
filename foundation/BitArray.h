#pragma once

#include <bitset>
#include <cstdint>

namespace Common {

// A set of N bits built from the low bytes of a 32-bit value, so that entry i is bit i of the
// value; the controller's battery maps are read through it. Asking for an entry past the end
// answers false instead of reading beyond the set.
template <unsigned N>
class BitArray {
    static_assert(N <= 32, "built from one 32-bit value");

public:
    explicit BitArray(std::uint32_t value) : bits_(N == 32 ? value : value & ((1U << N) - 1U)) {}

    bool test(unsigned index) const { return index < N && bits_.test(index); }
    unsigned count() const { return static_cast<unsigned>(bits_.count()); }
    unsigned size() const { return N; }
    void clear() { bits_.reset(); }

private:
    std::bitset<N> bits_;
};

} // namespace Common
