/*
 * Feeds scripted replies to commands that read data from a device and checks what they take from
 * them: identifiers, mode pages, supported log pages and capacities. A test puts bytes in place
 * with reply(), executes the command on sep() and compares the parsed result. Several replies
 * carry lengths that disagree with the bytes behind them, to pin down where parsing stops;
 * clearScripts() drops one case's reply before the next is set.
 */
#include "CommandScene.h"

#include "transport/ModeSense10.h"
#include "transport/ReadSupportedLogPages.h"
#include "transport/SCSIReadCapacity10.h"
#include "transport/SCSIReadCapacity16.h"
#include "transport/VPDPage83.h"
#include "transport/VolumeIdentification.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace TransportTest {
namespace {

constexpr uint8_t kInquiry = 0x12;
constexpr uint8_t kModeSense10 = 0x5A;

// A device identification page of the given page length holding the descriptors.
std::vector<uint8_t> identificationPage(uint8_t pageLength, const std::vector<std::vector<uint8_t>> &descriptors)
{
    // The length is written as given, not computed, so that a case can claim more or less than the
    // descriptors hold. The true sum for kNaa and kVendor is (4 + 16) + (4 + 4) = 28.
    std::vector<uint8_t> page = {0x00, 0x83, 0x00, pageLength};
    for (const std::vector<uint8_t> &descriptor : descriptors)
        page.insert(page.end(), descriptor.begin(), descriptor.end());
    return page;
}

// An identification descriptor: code set, type and association, then the identifier.
std::vector<uint8_t> descriptor(uint8_t codeSet, uint8_t typeAndAssociation, std::vector<uint8_t> identifier)
{
    std::vector<uint8_t> bytes = {codeSet, typeAndAssociation, 0, static_cast<uint8_t>(identifier.size())};
    bytes.insert(bytes.end(), identifier.begin(), identifier.end());
    return bytes;
}

const std::vector<uint8_t> kNaa = {0x60, 0x05, 0x08, 0xB1, 0x00, 0x1C, 0x2D, 0x3E,
                                   0x4F, 0x50, 0x61, 0x72, 0x83, 0x94, 0xA5, 0xB6};
const std::vector<uint8_t> kVendor = {0xDE, 0xAD, 0xBE, 0xEF};

TEST_F(CommandScene, VPDPage83ListsItsDescriptors)
{
    struct Case {
        const char *name;
        std::vector<uint8_t> reply;
        std::vector<uint8_t> types;
    };
    // The type is the low four bits of a descriptor's second byte, so 0x10 lists as 0. A page
    // length of 20 holds one complete descriptor and still lists nothing. In the longest page the
    // vendor identifier starts at 4 + 20 + 4 = 28, leaving 129 of 157 bytes for its claimed 200,
    // so the NAA descriptor alone remains.
    const Case cases[] = {
        {"an NAA and a vendor descriptor",
         identificationPage(28, {descriptor(1, 0x03, kNaa), descriptor(2, 0x10, kVendor)}),
         {3, 0}},
        {"a page shorter than 28 bytes", identificationPage(20, {descriptor(1, 0x03, kNaa)}), {}},
        {"another page", {0x00, 0x80, 0x00, 40}, {}},
        // A page length of 255 would run past the 157-byte buffer; the last descriptor claims
        // more than is left.
        {"a page longer than the buffer",
         identificationPage(255, {descriptor(1, 0x03, kNaa), descriptor(2, 0x00, std::vector<uint8_t>(200, 1))}),
         {3}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OstrelSim::clearScripts();
        reply(kInquiry, c.reply);
        VPDPage83 page;

        ASSERT_TRUE(page.execute(sep()));

        std::vector<uint8_t> types;
        for (const IdentificationDescriptor &found : page)
            types.push_back(found.identifierType);
        EXPECT_EQ(types, c.types);
    }
}

TEST_F(CommandScene, VPDPage83KeepsEachDescriptorsFields)
{
    // The upper bits of these bytes must not leak into the fields: 0x61 gives code set 1; 0x93
    // gives type 3 and, from bits 4 and 5, association 1, with bit 7 left out.
    reply(kInquiry, identificationPage(28, {descriptor(0x61, 0x93, kNaa), descriptor(2, 0x20, kVendor)}));
    VPDPage83 page;

    ASSERT_TRUE(page.execute(sep()));

    std::vector<IdentificationDescriptor> found(page.begin(), page.end());
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].codeSet, 1);
    EXPECT_EQ(found[0].identifierType, 3);
    EXPECT_EQ(found[0].association, 1);
    EXPECT_EQ(found[0].identifierLength, 16);
    // Compared as 16 raw bytes because the identifier holds a zero at index 4, where a C string
    // would end.
    EXPECT_EQ(std::vector<uint8_t>(found[0].identifier.c_str(), found[0].identifier.c_str() + 16), kNaa);
    EXPECT_EQ(found[1].association, 2);
}

TEST_F(CommandScene, VolumeIdentificationPicksTheNaaAndVendorIdentifiers)
{
    std::vector<uint8_t> otherNaa = kNaa;
    otherNaa[0] = 0x50; // NAA 5, not 6
    struct Case {
        const char *name;
        std::vector<uint8_t> reply;
        bool expected;
        std::vector<uint8_t> naa;
        std::vector<uint8_t> vendor;
    };
    const std::vector<uint8_t> none(16, 0);
    // The result buffer takes the NAA identifier in bytes 0 to 15 and the vendor one in 16 to 19.
    // Each is filled on its own: without an NAA 6 identifier the command fails, yet the vendor
    // bytes are written. A page length of 27, one below 28, leaves both zero.
    const Case cases[] = {
        {"NAA 6 and vendor", identificationPage(28, {descriptor(1, 0x03, kNaa), descriptor(2, 0x00, kVendor)}), true,
         kNaa, kVendor},
        {"an NAA 5 identifier is not taken",
         identificationPage(28, {descriptor(1, 0x03, otherNaa), descriptor(2, 0x00, kVendor)}), false, none, kVendor},
        {"a short page", identificationPage(27, {descriptor(1, 0x03, kNaa)}), false, none, {0, 0, 0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OstrelSim::clearScripts();
        reply(kInquiry, c.reply);
        unsigned char result[20] = {};
        VolumeIdentification identification(result);

        EXPECT_EQ(identification.execute(sep()), c.expected);

        EXPECT_EQ(std::vector<uint8_t>(result, result + 16), c.naa);
        EXPECT_EQ(std::vector<uint8_t>(result + 16, result + 20), c.vendor);
    }
}

// Builds mode data with the two header lengths as given, most significant byte first. The data
// length does not count its own two bytes, so 0x0E stands for 16 bytes.
std::vector<uint8_t> modeData(uint16_t dataLength, uint16_t blockDescriptors, std::size_t size)
{
    std::vector<uint8_t> reply(size, 0);
    reply[0] = uint8_t(dataLength >> 8);
    reply[1] = uint8_t(dataLength);
    reply[6] = uint8_t(blockDescriptors >> 8);
    reply[7] = uint8_t(blockDescriptors);
    return reply;
}

TEST_F(CommandScene, ModeSense10SplitsHeaderAndPages)
{
    // 0x25 + 2 = 39 bytes: a 16-byte header with one block descriptor, then pages 0x08 (12
    // bytes), 0x1C (8 bytes) and a page 0x08 again (3 bytes), which replaces the first.
    std::vector<uint8_t> data = modeData(0x25, 8, 39);
    // 0x88 is page 0x08 with its top bit set, which is not part of the page code. The second byte
    // of a page counts what follows it, so 10 makes 12 bytes. The 23 bytes fill the data from 16
    // up to 39.
    const uint8_t pages[] = {0x88, 10, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0x1C, 6, 0, 0, 0, 0, 0, 0, 0x08, 1, 0x77};
    std::memcpy(data.data() + 16, pages, sizeof pages);
    reply(kModeSense10, data);
    ModeSense10 sense;

    ASSERT_TRUE(sense.execute(sep()));

    EXPECT_EQ(sense.getHeader().size(), 16);
    std::vector<std::pair<unsigned char, int>> found;
    for (auto it = sense.begin(); it != sense.end(); ++it)
        found.emplace_back(it->first, it->second.size());
    EXPECT_EQ(found, (std::vector<std::pair<unsigned char, int>>{{0x08, 3}, {0x1C, 8}}));
}

TEST_F(CommandScene, ModeSense10TakesOnlyWhatLiesWithinItsData)
{
    struct Case {
        const char *name;
        std::vector<uint8_t> reply;
        bool expected;
        int headerSize;
        std::size_t pages;
    };
    std::vector<uint8_t> pageRunningPast = modeData(0x0E, 0, 16);
    pageRunningPast[8] = 0x01;
    pageRunningPast[9] = 200; // claims 202 bytes of a 16-byte mode data
    std::vector<uint8_t> longest = modeData(0xFFFF, 0, 64512);
    // Fills the data behind the 8-byte header with 4-byte pages that share the code 0x01, so they
    // collapse into one entry. The claimed 0xFFFF + 2 = 65537 bytes exceed the 64512 of the reply.
    for (std::size_t at = 8; at + 4 <= longest.size(); at += 4) {
        longest[at] = 0x01;
        longest[at + 1] = 2;
    }
    const Case cases[] = {
        {"no lengths at all", modeData(0, 0, 16), false, 0, 0},
        {"a header as long as the data", modeData(6, 0, 16), false, 0, 0},
        {"block descriptors beyond the buffer", modeData(0xFFFF, 0xFFFF, 64), false, 0, 0},
        {"a page that runs past the data", pageRunningPast, true, 8, 0},
        {"mode data longer than the buffer", longest, true, 8, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OstrelSim::clearScripts();
        reply(kModeSense10, c.reply);
        ModeSense10 sense;

        EXPECT_EQ(sense.execute(sep()), c.expected);

        EXPECT_EQ(sense.getHeader().size(), c.headerSize);
        EXPECT_EQ(std::size_t(std::distance(sense.begin(), sense.end())), c.pages);
    }
}

TEST_F(CommandScene, ReadSupportedLogPagesSetsOneBitPerListedPage)
{
    reply(0x4D, {0x00, 0x00, 0x00, 0x04, 0x00, 0x02, 0x2F, 0x36});
    unsigned char pages[32] = {};

    ASSERT_TRUE(ReadSupportedLogPages(pages).execute(sep()));

    unsigned char expected[32] = {};
    expected[0] = 0x05;      // pages 0 and 2
    // 47 = 5 x 8 + 7 sets bit 7 of byte 5, and 54 = 6 x 8 + 6 sets bit 6 of byte 6; the lowest
    // page of a byte has bit 0.
    expected[47 / 8] = 0x80; // page 0x2F
    expected[54 / 8] = 0x40; // page 0x36
    EXPECT_EQ(std::memcmp(pages, expected, sizeof pages), 0);
}

TEST_F(CommandScene, ReadSupportedLogPagesSetsNothingAfterAFailedSend)
{
    failStatus(0x4D, 2, {5, 0x24, 0, 0});
    unsigned char pages[32] = {};

    EXPECT_FALSE(ReadSupportedLogPages(pages).execute(sep()));

    EXPECT_EQ(std::count(pages, pages + 32, 0), 32);
}

TEST_F(CommandScene, ReadCapacityRepliesComeInHostOrder)
{
    // Both replies arrive most significant byte first. The second has a 64-bit last block, which
    // moves the block length to offset 8; 0x200 is 512 and 0x1000 is 4096.
    reply(0x25, {0x00, 0x12, 0x34, 0x56, 0x00, 0x00, 0x02, 0x00});
    reply(0x9E, {0x00, 0x00, 0x00, 0x01, 0x23, 0x45, 0x67, 0x89, 0x00, 0x00, 0x10, 0x00});
    unsigned char capacity10[8] = {};
    unsigned char capacity16[32] = {};

    ASSERT_TRUE(SCSIReadCapacity10(0, capacity10).execute(sep()));
    ASSERT_TRUE(SCSIReadCapacity16(0, capacity16).execute(sep()));

    uint32_t lastBlock = 0;
    uint32_t blockLength = 0;
    uint64_t lastBlock64 = 0;
    uint32_t blockLength16 = 0;
    std::memcpy(&lastBlock, capacity10, 4);
    std::memcpy(&blockLength, capacity10 + 4, 4);
    std::memcpy(&lastBlock64, capacity16, 8);
    std::memcpy(&blockLength16, capacity16 + 8, 4);
    EXPECT_EQ(lastBlock, 0x123456u);
    EXPECT_EQ(blockLength, 512u);
    EXPECT_EQ(lastBlock64, 0x123456789ull);
    EXPECT_EQ(blockLength16, 4096u);
}

} // namespace
} // namespace TransportTest
