/*
 * Checks that a bit array keeps only the low bits it has room for.
 */
#include "foundation/BitArray.h"

#include <gtest/gtest.h>

namespace {

TEST(BitArray, HoldsTheLowBitsOfItsValueAndAnswersFalsePastTheEnd)
{
    // Cut to 16 bits, 0xFFFF0005 leaves 0x0005, so bits 0 and 2 count.
    const Common::BitArray<16> bits(0xFFFF0005u);
    EXPECT_EQ(bits.size(), 16u);
    EXPECT_EQ(bits.count(), 2u);
    EXPECT_TRUE(bits.test(0));
    EXPECT_FALSE(bits.test(1));
    EXPECT_TRUE(bits.test(2));
    // Set in the initial value, but past the end.
    EXPECT_FALSE(bits.test(16));
    EXPECT_FALSE(bits.test(31));

    Common::BitArray<16> cleared(0x8001u);
    EXPECT_TRUE(cleared.test(15));
    cleared.clear();
    EXPECT_EQ(cleared.count(), 0u);
}

} // namespace
