/*
 * Checks the lookup of the low memory firmware table and the builder of the images that it serves.
 * The first test installs an image through the control functions and asks for it with differing
 * providers, tables and buffer sizes. The second reads a built image byte by byte. The installed
 * image outlives the call that sets it, so the check for a missing table has to come before the
 * first setLowMemoryImage.
 */
#include "platform/firmware/FirmwareControl.h"
#include "platform/firmware/FirmwareTable.h"
#include "platform/firmware/IplImageBuilder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(FirmwareTableTest, AnswersTheLowMemoryTableOnlyWhenSetAndWhole)
{
    Bytes buffer(firmware::lowMemorySize, 0xEE);
    EXPECT_EQ(firmware::getSystemFirmwareTable(firmware::firmProvider, firmware::lowMemoryTable, buffer.data(),
                                               firmware::lowMemorySize),
              0u)
        << "missing by default";

    const Bytes image = firmware::imageWithIplTable(0x100, {{0x0102, "disk"}});
    firmware::control::setLowMemoryImage(image);
    struct Case {
        const char *name;
        std::uint32_t provider;
        std::uint32_t table;
        std::uint32_t size;
        std::uint32_t answer;
        bool copied;
    };
    // The answer is the size of the table even when nothing is copied: a buffer of 100 bytes still
    // gets lowMemorySize back. Zero means that there is no such table.
    const Case cases[] = {
        {"whole table", firmware::firmProvider, firmware::lowMemoryTable, firmware::lowMemorySize,
         firmware::lowMemorySize, true},
        {"buffer too small", firmware::firmProvider, firmware::lowMemoryTable, 100, firmware::lowMemorySize, false},
        {"another table", firmware::firmProvider, 0xC0000, firmware::lowMemorySize, 0, false},
        {"another provider", 0x41435049, firmware::lowMemoryTable, firmware::lowMemorySize, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Without the refill, the copy made by the first case would still equal the image and hide
        // a missing or unwanted copy later.
        std::fill(buffer.begin(), buffer.end(), 0xEE);
        EXPECT_EQ(firmware::getSystemFirmwareTable(c.provider, c.table, buffer.data(), c.size), c.answer);
        EXPECT_EQ(buffer == image, c.copied);
    }

    // The answer follows the installed image, here 1000 bytes, so a caller has to compare it with
    // the size it expects.
    firmware::control::setLowMemoryImage(Bytes(1000, 1));
    EXPECT_EQ(firmware::getSystemFirmwareTable(firmware::firmProvider, firmware::lowMemoryTable, buffer.data(),
                                               firmware::lowMemorySize),
              1000u)
        << "a short answer";
}

TEST(IplImageBuilderTest, PlacesTheTableAndItsTextsInTheUpperHalf)
{
    const Bytes image = firmware::imageWithIplTable(0x20, {{0x0102, "disk", 0xAB05}, {0x80, "net"}});
    const std::uint8_t *upper = image.data() + 0x10000;
    EXPECT_EQ(std::memcmp(upper + 0x20, "$IPL", 4), 0);
    // Entries follow the four signature bytes, 0x20 + 4 = 0x24, and take 16 bytes each. The type
    // 0x0102 is stored low byte first, as 02 01.
    const std::uint8_t *first = upper + 0x24;
    EXPECT_EQ(first[0], 0x02);
    EXPECT_EQ(first[1], 0x01);
    // The upper 16 bits carry the entry's third value and the lower 16 the text's offset within
    // the upper half. The top byte is cast first because shifting 0xAB by 24 does not fit a signed
    // int.
    const std::uint32_t locator =
        first[8] | first[9] << 8 | first[10] << 16 | static_cast<std::uint32_t>(first[11]) << 24;
    EXPECT_EQ(locator >> 16, 0xAB05u);
    EXPECT_STREQ(reinterpret_cast<const char *>(upper + (locator & 0xFFFF)), "disk");
    const std::uint8_t *second = first + 16;
    EXPECT_STREQ(reinterpret_cast<const char *>(upper + (second[8] | second[9] << 8)), "net");
    EXPECT_EQ(second[16], 0) << "a zero type ends the table";

    // At 0xFFFC the signature ends exactly at 0x10000, the end of the upper half, so no entry or
    // text has room and the image must still keep its size.
    const Bytes atEnd = firmware::imageWithIplTable(0xFFFC, {{0x0102, "disk"}});
    EXPECT_EQ(atEnd.size(), firmware::lowMemorySize);
    EXPECT_EQ(std::memcmp(atEnd.data() + 0x1FFFC, "$IPL", 4), 0);
}

} // namespace
