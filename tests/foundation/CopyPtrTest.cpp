/*
 * Checks that a copying pointer gives each copy its own storage of the same byte length, whether
 * the payload was made by default or adopted as a byte array.
 */
#include "foundation/CopyPtr.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

struct Payload512 {
    unsigned char bytes[512];
};

bool allZero(const unsigned char *bytes, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        if (bytes[i] != 0)
            return false;
    }
    return true;
}

TEST(CopyPtrTest, ADefaultPayloadIsZeroFilledAndCopiesAreIndependent)
{
    Common::copy_ptr<Payload512> payload;
    EXPECT_EQ(payload.length(), 512u);
    EXPECT_TRUE(allZero(payload->bytes, 512));

    // Marking the last byte shows that the whole payload is copied; the write to the copy's first
    // byte must then leave the original at zero.
    payload->bytes[511] = 0x5A;
    Common::copy_ptr<Payload512> copy(payload);
    EXPECT_NE(copy.get(), payload.get());
    EXPECT_EQ(std::memcmp(copy.get(), payload.get(), 512), 0);
    copy->bytes[0] = 1;
    EXPECT_EQ(payload->bytes[0], 0);
}

// The sanitizer reports a mismatch if an adopted array is freed with scalar delete or its copy is
// not an array of the adopted length.
TEST(CopyPtrTest, AnAdoptedByteArrayCopiesAsAnArrayOfItsLength)
{
    auto *bytes = new unsigned char[10];
    for (int i = 0; i < 10; ++i)
        bytes[i] = static_cast<unsigned char>(i);
    // The pointer now owns the array, and the raw pointer stays usable below only while it lives.
    // Just ten bytes exist, so the payload must not be touched as a full 512-byte struct.
    Common::copy_ptr<Payload512> adopted(bytes, 10);
    EXPECT_EQ(adopted.length(), 10u);
    Common::copy_ptr<Payload512> copy(adopted);
    EXPECT_EQ(copy.length(), 10u);
    EXPECT_EQ(std::memcmp(copy.get(), bytes, 10), 0);

    Common::copy_ptr<Payload512> assigned;
    assigned = adopted;
    EXPECT_EQ(assigned.length(), 10u);
    EXPECT_EQ(reinterpret_cast<unsigned char *>(assigned.get())[9], 9);
    // The length follows the assigned value both ways, from 512 to 10 and back.
    assigned = Common::copy_ptr<Payload512>();
    EXPECT_EQ(assigned.length(), 512u);
}

TEST(CopyPtrTest, SelfAssignmentKeepsTheBytesInPlace)
{
    Common::copy_ptr<Payload512> payload;
    payload->bytes[3] = 7;
    Payload512 *before = payload.get();
    const Common::copy_ptr<Payload512> &alias = payload;
    payload = alias;
    // The address must stay too, not merely equal bytes in a new block.
    EXPECT_EQ(payload.get(), before);
    EXPECT_EQ(payload->bytes[3], 7);
}

} // namespace
