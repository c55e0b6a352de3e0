/*
 * Runs the flash command templates against a recording BMICDevice and checks the requests they
 * hand to it. A test builds a command from a payload and fields, executes it on a fresh
 * RecordingFacet, then compares the kept Sent records with the expected ones. No hardware is
 * involved, because the facet accepts every request. Its only state is the request list and the
 * transfer size learned per opcode, so a new facet per case keeps one case from affecting the
 * next.
 */
#include "operations/flash/FlashCommandTraits.h"

#include "commands/ControllerCommand.h"
#include "transport/BMICDevice.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// What one request carried when it left the command: the fields the library receives and the
// bytes of a data-out transfer.
struct Sent {
    uint32_t direction = 0;
    uint8_t opcode = 0;
    uint32_t parameter = 0;
    uint8_t flag = 0;
    uint32_t tag = 0;
    uint32_t dataLength = 0;
    Bytes data;
};

// A controller facet that keeps every request and accepts it; a sense gets nothing back, so its
// payload keeps the zeros it started with.
class RecordingFacet : public BMICDevice {
public:
    uint8_t getOptionByte() override { return 0; }
    uint16_t getMaxLogicalDrives() override { return 32; }
    uint16_t getMaxPhysicalDrives() override { return 128; }
    bool send(BmicRequest &request) override
    {
        // The flag is the high byte of the 16-bit index, so an index of 0x0100 is recorded as flag
        // 0x01; the low byte is not kept.
        Sent sent{request.direction,
                  request.opcode,
                  request.parameter,
                  static_cast<uint8_t>(request.index >> 8),
                  request.tag,
                  request.dataLength,
                  {}};
        // Direction 1 is dataOut below. The bytes are copied, not pointed to, because the commands
        // in the case table are temporaries that are gone before the checks run.
        if (request.direction == 1 && request.data != nullptr) {
            const auto *bytes = static_cast<const uint8_t *>(request.data);
            sent.data.assign(bytes, bytes + request.dataLength);
        }
        requests.push_back(sent);
        return true;
    }
    // An opcode without an entry yields 0, which the NVRAM read test uses as "nothing learned
    // yet".
    uint32_t getTransferSize(uint8_t opcode) override { return sizes[opcode]; }
    void setTransferSize(uint8_t opcode, uint32_t size) override { sizes[opcode] = size; }

    std::vector<Sent> requests;
    std::map<uint8_t, uint32_t> sizes;
};

constexpr uint32_t dataIn = 0;
constexpr uint32_t dataOut = 1;
constexpr uint32_t noData = 2;

// An image whose bytes differ from their neighbours, so a shifted or truncated copy shows.
Bytes image(size_t length)
{
    // The values run 3, 10, 17 and wrap at a byte: index 36 gives 255 and index 37 gives 262 - 256
    // = 6. As 7 is odd, the pattern repeats only after 256 bytes.
    Bytes bytes(length);
    for (size_t i = 0; i < length; ++i)
        bytes[i] = static_cast<uint8_t>(i * 7 + 3);
    return bytes;
}

// Wraps raw bytes as a command payload. The byte count travels with the pointer, so a payload may
// be shorter than Record, as the 1-byte piece is.
template <class Record>
Common::copy_ptr<Record> payloadOf(const Bytes &bytes)
{
    auto *copy = new unsigned char[bytes.size()];
    std::copy(bytes.begin(), bytes.end(), copy);
    return Common::copy_ptr<Record>(copy, static_cast<uint32_t>(bytes.size()));
}

TEST(FlashCommands, EachCommandSendsItsOpcodeFieldsAndExactlyTheCallersBytes)
{
    const Bytes piece = image(16384);
    const Bytes lastPiece = image(1);
    const Bytes nvram = image(256);
    const Bytes cacheModule = image(1000);
    struct Case {
        const char *name;
        std::function<void(BMICDevice &)> run;
        // For a command without data, the expected length is 0 and the bytes stay empty.
        Sent expected;
    };
    const Case cases[] = {
        {"free collected buffer",
         [](BMICDevice &d) { NoTransferControllerCommand<FreeCollectedBufferTrait>(0, 0).execute(d); },
         {noData, 0xD3, 0, 0, 0, 0, {}}},
        {"collect a whole piece",
         [&](BMICDevice &d) {
             // The last argument is the tag, here 0, while the expected length is 16384: the
             // length must come from the payload, not from the tag.
             SetControllerCommand<CollectBufferTrait>(payloadOf<_COLLECT_BUFFER_PAYLOAD>(piece), 0x0201, 0).execute(d);
         },
         {dataOut, 0xD2, 0x0201, 0, 0, 16384, piece}},
        {"collect a 1-byte piece: 1 byte, not the record's size",
         [&](BMICDevice &d) {
             SetControllerCommand<CollectBufferTrait>(payloadOf<_COLLECT_BUFFER_PAYLOAD>(lastPiece), 0x0202, 0)
                 .execute(d);
         },
         {dataOut, 0xD2, 0x0202, 0, 0, 1, lastPiece}},
        {"flash controller firmware",
         [](BMICDevice &d) { NoTransferControllerCommand<FlashControllerFirmwareTrait>(2, 0).execute(d); },
         {noData, 0xF7, 2, 0, 0, 0, {}}},
        {"NVRAM image write",
         [&](BMICDevice &d) {
             SetControllerCommand<NVRAMPassThroughTrait>(payloadOf<_NVRAM_PASS_THROUGH_PAYLOAD>(nvram), 0xA0010000, 256)
                 .execute(d);
         },
         {dataOut, 0x46, 0xA0010000, 0, 256, 256, nvram}},
        {"cache-module flash",
         [&](BMICDevice &d) {
             SetControllerCommand<FlashFBWCTrait>(payloadOf<_FLASH_FBWC_PAYLOAD>(cacheModule), 0, 1000).execute(d);
         },
         {dataOut, 0x6C, 0, 0, 1000, 1000, cacheModule}},
        {"drive-carrier flash of the same image: only parameter and flag byte differ",
         [&](BMICDevice &d) {
             // This trait takes a flag argument between parameter and tag. It shares opcode 0x6C
             // with the cache-module flash, so only those two fields tell the requests apart.
             SetControllerCommand<FlashDrivePellisCarrierTrait>(
                 payloadOf<_FLASH_DRIVE_PELLIS_CARRIER_PAYLOAD>(cacheModule), 0x05010000, 0x01, 1000)
                 .execute(d);
         },
         {dataOut, 0x6C, 0x05010000, 0x01, 1000, 1000, cacheModule}},
        {"toggle active ROM",
         [](BMICDevice &d) { NoTransferControllerCommand<ToggleActiveRomTrait>(0, 0).execute(d); },
         {noData, 0xFC, 0, 0, 0, 0, {}}},
        {"soft reset",
         [](BMICDevice &d) { NoTransferControllerCommand<SoftResetControllerTrait>(0, 0).execute(d); },
         {noData, 0x40, 0, 0, 0, 0, {}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RecordingFacet facet;
        c.run(facet);
        // ASSERT rather than EXPECT, since requests[0] is read next and must exist. A failure here
        // leaves the whole test, so later cases do not run.
        ASSERT_EQ(facet.requests.size(), 1u) << "no probe, no second send";
        const Sent &sent = facet.requests[0];
        EXPECT_EQ(sent.direction, c.expected.direction);
        EXPECT_EQ(sent.opcode, c.expected.opcode);
        EXPECT_EQ(sent.parameter, c.expected.parameter);
        EXPECT_EQ(sent.flag, c.expected.flag);
        EXPECT_EQ(sent.tag, c.expected.tag);
        EXPECT_EQ(sent.dataLength, c.expected.dataLength);
        EXPECT_EQ(sent.data, c.expected.data);
    }
}

// The receive buffer is the larger of 256 and the size learned for opcode 0x46: a learned 0 gives
// 256, a learned 300 gives 300. The size used is what the device reports afterwards, and one
// request suffices.
TEST(FlashCommands, TheNVRAMReadReceivesIntoAtLeast256BytesAndLearnsTheSizeOnce)
{
    struct Case {
        const char *name;
        uint32_t learnedBefore;
        uint32_t received;
        uint32_t learnedAfter;
    };
    const Case cases[] = {
        {"nothing learned yet: 256, recorded", 0, 256, 256},
        {"a larger size learned: the buffer grows to it", 300, 300, 300},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RecordingFacet facet;
        if (c.learnedBefore != 0)
            facet.setTransferSize(0x46, c.learnedBefore);
        SenseControllerCommand<NVRAMPassThroughTrait> read(0xA0000000, 256);
        EXPECT_TRUE(read.execute(facet));
        ASSERT_EQ(facet.requests.size(), 1u);
        EXPECT_EQ(facet.requests[0].direction, dataIn);
        EXPECT_EQ(facet.requests[0].opcode, 0x46);
        EXPECT_EQ(facet.requests[0].parameter, 0xA0000000u);
        // The tag stays at the constructor's 256 even when the buffer has grown to 300.
        EXPECT_EQ(facet.requests[0].tag, 256u);
        EXPECT_EQ(facet.requests[0].dataLength, c.received);
        EXPECT_GE(read.payload().length(), c.received);
        EXPECT_EQ(facet.getTransferSize(0x46), c.learnedAfter);
    }
}

TEST(FlashCommands, ACopyOfACommandCarriesItsOwnCopyOfTheImage)
{
    const Bytes bytes = image(64);
    SetControllerCommand<FlashFBWCTrait> original(payloadOf<_FLASH_FBWC_PAYLOAD>(bytes), 0, 64);
    SetControllerCommand<FlashFBWCTrait> copy(original);
    // The original changes after the copy is made but before it is sent. Its first byte goes from
    // 3 to 0xFC, so a shared buffer would show up as a mismatch in the bytes sent by the copy.
    original.payloadData()[0] ^= 0xFF;

    RecordingFacet facet;
    copy.execute(facet);
    ASSERT_EQ(facet.requests.size(), 1u);
    EXPECT_EQ(facet.requests[0].data, bytes);
}

} // namespace
