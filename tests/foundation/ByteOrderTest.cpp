/*
 * Checks byte swaps, conversions to and from fixed byte orders, and big-endian fields in raw
 * buffers. Results are compared both as values and as the bytes they leave in memory.
 */
#include "foundation/ByteOrder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Copies the value's bytes in address order, lowest first, so a test sees the host's real layout.
template <class T>
std::vector<unsigned char> memoryOf(T value)
{
    std::vector<unsigned char> bytes(sizeof(T));
    std::memcpy(bytes.data(), &value, sizeof(T));
    return bytes;
}

TEST(ByteOrderTest, SwapsReverseTheBytes)
{
    EXPECT_EQ(Common::byteSwap16(0x1234), 0x3412);
    EXPECT_EQ(Common::byteSwap32(0x12345678u), 0x78563412u);
    EXPECT_EQ(Common::byteSwap64(0x0102030405060708ull), 0x0807060504030201ull);
    EXPECT_EQ(Common::byteSwap(static_cast<std::uint8_t>(0xAB)), 0xAB);
}

TEST(ByteOrderTest, FixedOrdersLandInMemoryAsNamed)
{
    // The expectations below hold only on a little-endian host, so the test stops here on any
    // other.
    ASSERT_TRUE(Common::isLittleEndianHost());
    EXPECT_EQ(Common::littleEndian32(0x12345678u), 0x12345678u);
    EXPECT_EQ(memoryOf(Common::littleEndian16(0x1234)), (std::vector<unsigned char>{0x34, 0x12}));
    EXPECT_EQ(memoryOf(Common::littleEndian64(0x0102030405060708ull)),
              (std::vector<unsigned char>{8, 7, 6, 5, 4, 3, 2, 1}));
    EXPECT_EQ(Common::fromLittleEndian32(0xCAFEu), 0xCAFEu);

    EXPECT_EQ(memoryOf(Common::toBigEndian32(0x12345678u)), (std::vector<unsigned char>{0x12, 0x34, 0x56, 0x78}));
    EXPECT_EQ(Common::toBigEndian32(0x12345678u), 0x78563412u);
    EXPECT_EQ(Common::fromBigEndian32(Common::toBigEndian32(0xDEADBEEFu)), 0xDEADBEEFu);
    // The swap turns 0xFC00 into 0x00FC, whose low byte FC comes first in this host's memory.
    EXPECT_EQ(memoryOf(Common::fromBigEndian16(0xFC00)), (std::vector<unsigned char>{0xFC, 0x00}));
    EXPECT_EQ(memoryOf(Common::fromBigEndian64(1)), (std::vector<unsigned char>{0, 0, 0, 0, 0, 0, 0, 1}));
}

TEST(ByteOrderTest, BufferFieldsAreMostSignificantFirst)
{
    unsigned char buffer[8] = {};
    Common::storeBigEndian16(buffer, 2, 0xFC00);
    // The field starts right after the two-byte one, and the last two bytes must stay zero, which
    // shows that nothing is written beyond it.
    Common::storeBigEndian32(buffer + 2, 4, 0x12345678u);
    EXPECT_EQ(std::vector<unsigned char>(buffer, buffer + 8),
              (std::vector<unsigned char>{0xFC, 0x00, 0x12, 0x34, 0x56, 0x78, 0x00, 0x00}));
    std::uint32_t value = 0;
    Common::loadBigEndian32(buffer + 2, 4, value);
    EXPECT_EQ(value, 0x12345678u);
    EXPECT_EQ(Common::makeBigEndian32(0x12, 0x34, 0x56, 0x78), 0x12345678u);
    // A top byte with its high bit set must not disturb the result through sign extension.
    EXPECT_EQ(Common::makeBigEndian32(0xFF, 0, 0, 1), 0xFF000001u);
}

} // namespace
