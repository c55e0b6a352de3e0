/*
 * Runs firmware downloads against a simulated library and checks the WRITE BUFFER commands that
 * reach it. An image from imageOf() or record() goes into a FlashSEPFirmware, which is executed on
 * sep(); the simulator logs what arrives and transfers() turns that log back into mode, offset and
 * length. Where the data pointer or the direction matters, a RecordingDevice in between keeps the
 * requests as the command made them. Faults are scripted per opcode before the download runs. The
 * log outlives a case, so tests that loop over cases clear it at the start of each pass.
 */
#include "CommandScene.h"

#include "transport/FlashSEPFirmware.h"

#include <gtest/gtest.h>

#include <chrono>
#include <numeric>
#include <string>
#include <vector>

namespace TransportTest {
namespace {

using namespace std::chrono_literals;
using Selector = FlashSEPFirmware::Selector;

constexpr uint8_t kWriteBuffer = 0x3B;

struct Transfer {
    uint8_t mode;
    uint32_t offset;
    uint32_t length;
};

// Reads the offset from CDB bytes 3 to 5 and the length from bytes 6 to 8, both most significant
// byte first: a length of 10000 is 0x002710 and travels as 00 27 10. The log is taken to hold
// WRITE BUFFER requests; another opcode would be decoded just the same, as byte 0 is not looked
// at.
std::vector<Transfer> transfers(const std::vector<OstrelSim::LogEntry> &requests)
{
    std::vector<Transfer> seen;
    for (const OstrelSim::LogEntry &entry : requests) {
        const std::vector<uint8_t> &cdb = entry.cdb;
        seen.push_back(
            {cdb[1], uint32_t(cdb[3] << 16 | cdb[4] << 8 | cdb[5]), uint32_t(cdb[6] << 16 | cdb[7] << 8 | cdb[8])});
        EXPECT_EQ(entry.dataLength, seen.back().length);
    }
    return seen;
}

std::vector<unsigned char> imageOf(std::size_t size)
{
    std::vector<unsigned char> image(size);
    std::iota(image.begin(), image.end(), 0);
    return image;
}

class FlashSEPFirmwareTest : public CommandScene {
protected:
    void SetUp() override
    {
        CommandScene::SetUp();
        accept(kWriteBuffer);
    }
};

TEST_F(FlashSEPFirmwareTest, CutsTheImageIntoTheTransfersOfItsSelector)
{
    struct Case {
        const char *name;
        Selector selector;
        uint32_t imageLength;
        uint32_t chunk;
        std::vector<Transfer> expected;
    };
    // An image of 10000 bytes cut at 4096 gives 4096 + 4096 + 1808. The whole-image selector
    // ignores the chunk size and sends 10000 at once. Mode 7 leaves the offset at 0 in each
    // transfer, so there the order of sends alone places the data. 8192 is exactly two chunks and
    // must not be followed by an empty third.
    const Case cases[] = {
        {"whole image, mode 5", Selector::WholeImage, 10000, 4096, {{0x05, 0, 10000}}},
        {"chunks without offsets, mode 7",
         Selector::Mode7Chunks,
         10000,
         4096,
         {{0x07, 0, 4096}, {0x07, 0, 4096}, {0x07, 0, 1808}}},
        {"chunks with offsets, mode 0x0E",
         Selector::ModeEChunksAtOffsets,
         10000,
         4096,
         {{0x0E, 0, 4096}, {0x0E, 4096, 4096}, {0x0E, 8192, 1808}}},
        {"an exact multiple has no remainder",
         Selector::ModeEChunksAtOffsets,
         8192,
         4096,
         {{0x0E, 0, 4096}, {0x0E, 4096, 4096}}},
        {"an image shorter than a chunk", Selector::Mode7Chunks, 100, 4096, {{0x07, 0, 100}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OstrelSim::clearRequestLog();
        const std::vector<unsigned char> image = imageOf(c.imageLength);
        RecordingDevice device(sep());
        FlashSEPFirmware download(c.selector, image.data(), c.imageLength, c.chunk);

        ASSERT_TRUE(download.execute(device));

        const std::vector<Transfer> seen = transfers(controlRequests());
        ASSERT_EQ(seen.size(), c.expected.size());
        uint32_t position = 0;
        for (std::size_t i = 0; i < seen.size(); ++i) {
            EXPECT_EQ(seen[i].mode, c.expected[i].mode) << i;
            EXPECT_EQ(seen[i].offset, c.expected[i].offset) << i;
            EXPECT_EQ(seen[i].length, c.expected[i].length) << i;
            // Each transfer points into the image where the one before it ended.
            EXPECT_EQ(device.sent[i].data, image.data() + position) << i;
            position += seen[i].length;
        }
        EXPECT_EQ(position, c.imageLength);
    }
}

TEST_F(FlashSEPFirmwareTest, ActivatesWithoutData)
{
    RecordingDevice device(sep());
    // Activation accepts a null image of length 0; the other selectors tried with an empty image
    // refuse it.
    FlashSEPFirmware activation(Selector::Activation, nullptr, 0, 4096);

    ASSERT_TRUE(activation.execute(device));

    ASSERT_EQ(device.sent.size(), 1u);
    EXPECT_EQ(device.sent[0].cdb, (std::vector<uint8_t>{0x3B, 0x0F, 0, 0, 0, 0, 0, 0, 0, 0}));
    // The command's own direction value and the library's differ: 4 at the device becomes
    // OSTREL_DIRECTION_NONE in the logged request.
    EXPECT_EQ(device.sent[0].direction, 4u);
    EXPECT_EQ(controlRequests().at(0).direction, OSTREL_DIRECTION_NONE);
}

TEST_F(FlashSEPFirmwareTest, RefusesWhatItCannotSendWithoutSendingAnything)
{
    const std::vector<unsigned char> image = imageOf(64);
    struct Case {
        const char *name;
        Selector selector;
        uint32_t imageLength;
        uint32_t chunk;
    };
    // 0x1000000 is one more than the 24-bit length field holds (0xFFFFFF). The buffer has just 64
    // bytes in each case, so that refusal must come from the stated length, before the image is
    // read.
    const Case cases[] = {
        {"selector outside 0 to 5", static_cast<Selector>(6), 64, 16},
        {"a chunk size of 0", Selector::Mode7Chunks, 64, 0},
        {"a transfer longer than the length field carries", Selector::WholeImage, 0x1000000, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OstrelSim::clearRequestLog();
        FlashSEPFirmware download(c.selector, image.data(), c.imageLength, c.chunk);
        EXPECT_FALSE(download.execute(sep()));
        EXPECT_TRUE(controlRequests().empty());
        EXPECT_EQ(download.getLowLevelStatus(), OSTREL_STATUS_INVALID_PARAMETER);
        EXPECT_STRNE(download.getStatusName(), "ATTR_VALUE_STATUS_SUCCESS");
    }
}

TEST_F(FlashSEPFirmwareTest, RetriesUnitAttentionTenTimesThenFailsWithTheSenseInformation)
{
    // Status 2 is CHECK CONDITION and sense key 6 is UNIT ATTENTION; the last number is the
    // information field, which the download must hand on through getFailureInformation().
    failStatus(kWriteBuffer, 2, {6, 0x29, 0, 0x11223344}, OstrelSim::kAlways);
    const std::vector<unsigned char> image = imageOf(10000);
    FlashSEPFirmware download(Selector::Mode7Chunks, image.data(), 10000, 4096);

    EXPECT_FALSE(download.execute(sep()));

    // One first send and ten retries make 11; the second transfer is not reached.
    EXPECT_EQ(controlRequests().size(), 11u);
    EXPECT_EQ(download.getSenseKey(), 6);
    EXPECT_EQ(download.getFailureInformation(), 0x11223344u);
    const std::vector<std::string> messages = log_.messages();
    // Each of the 11 attentions logs a line, the last one too although no retry follows it, and
    // the failure line makes 12.
    ASSERT_EQ(messages.size(), 12u);
    EXPECT_EQ(messages.front(), "Unit Attention 1 Retrying Command\n");
    EXPECT_EQ(messages[10], "Unit Attention 11 Retrying Command\n");
    EXPECT_EQ(messages.back(), "WRITE BUFFER mode 0x07 transfer of 4096 bytes at image offset 0 failed\n");
    EXPECT_TRUE(clock_.sleeps().empty());
}

TEST_F(FlashSEPFirmwareTest, WaitsOutAFullQueueAndGoesOn)
{
    // 0x28 is TASK SET FULL. It hits the first transfer twice, so the log holds two refused sends,
    // the successful third and the two remaining transfers: 5 in all.
    failStatus(kWriteBuffer, 0x28, {}, 2);
    const std::vector<unsigned char> image = imageOf(10000);
    FlashSEPFirmware download(Selector::ModeEChunksAtOffsets, image.data(), 10000, 4096);

    EXPECT_TRUE(download.execute(sep()));

    const std::vector<Transfer> seen = transfers(controlRequests());
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen[2].offset, 0u); // the first transfer went through at its third send
    EXPECT_EQ(seen[3].offset, 4096u);
    EXPECT_EQ(clock_.sleeps(), (std::vector<std::chrono::milliseconds>{50ms, 50ms}));
    EXPECT_EQ(log_.count("Queue Full 2 Retrying Command\n"), 1u);
    EXPECT_EQ(download.getFailureInformation(), 0u);
}

// A download cut short must fail whatever stopped it, so that nothing activates a partial image;
// the underrun that counts as success for a single data-out command counts so only at the end.
TEST_F(FlashSEPFirmwareTest, FailsWhenItStopsBeforeItsLastTransfer)
{
    struct Case {
        const char *name;
        int failingTransfer; // 0-based
        uint32_t libraryStatus;
        uint8_t scsiStatus;
        bool expected;
        std::size_t sends;
    };
    const Case cases[] = {
        {"underrun on the first of three", 0, OSTREL_STATUS_BUFFER_UNDERRUN, 0, false, 1},
        {"underrun on the second of three", 1, OSTREL_STATUS_BUFFER_UNDERRUN, 0, false, 2},
        {"underrun on the last", 2, OSTREL_STATUS_BUFFER_UNDERRUN, 0, true, 3},
        {"other library failure on the first", 0, OSTREL_STATUS_NO_DEVICE, 0, false, 1},
        {"hardware error on the second", 1, 0, 2, false, 2},
    };
    const std::vector<unsigned char> image = imageOf(10000);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OstrelSim::clearFaults();
        OstrelSim::clearRequestLog();
        // Lets the transfers before the failing one succeed: with failingTransfer 1 the first
        // passes, the second meets the fault and the download stops at 2 sends.
        letThrough(kWriteBuffer, c.failingTransfer);
        OstrelSim::Fault fault;
        fault.libraryStatus = c.libraryStatus;
        fault.scsiStatus = c.scsiStatus;
        fault.sense = {4, 0x44, 0, 7};
        fail(kWriteBuffer, fault);
        FlashSEPFirmware download(Selector::ModeEChunksAtOffsets, image.data(), 10000, 4096);

        EXPECT_EQ(download.execute(sep()), c.expected);

        EXPECT_EQ(controlRequests().size(), c.sends);
        if (c.libraryStatus != 0 && !c.expected) {
            EXPECT_EQ(download.getLowLevelStatus(), c.libraryStatus);
        }
    }
}

std::vector<unsigned char> textOf(const std::string &text)
{
    return std::vector<unsigned char>(text.begin(), text.end());
}

// Uses the low eight bits alone, which record() relies on when it passes a complemented sum:
// 0xFFFFF54C gives "4C".
std::string hexByte(unsigned value)
{
    static const char *digits = "0123456789ABCDEF";
    return {digits[(value >> 4) & 15], digits[value & 15]};
}

// A record of type 1 with count n (at least 3): "S1", two count digits, address 0000, n - 3 data
// bytes 0xAA and the checksum; 4 + 2 x n characters.
std::string record(unsigned n, unsigned checksumError = 0)
{
    // The checksum covers the count, the address and the data; the address is zero and adds
    // nothing. For n = 0x13 the sum is 0x13 + 16 x 0xAA = 0xAB3, and the complement of its low
    // byte 0xB3 is 0x4C.
    unsigned sum = n;
    std::string text = "S1" + hexByte(n) + "0000";
    for (unsigned i = 3; i < n; ++i) {
        text += "AA";
        sum += 0xAA;
    }
    // An error that is not a multiple of 256 makes the checksum wrong while the digits stay valid:
    // 1 turns 4C into 4D, 0x80 turns it into CC.
    return text + hexByte(~sum + checksumError);
}

TEST_F(FlashSEPFirmwareTest, SendsSRecordTextInBlocksOfWholeRecords)
{
    // 0x13 bytes make records of 42 characters, 44 with their CR LF: 256 of them fill a block
    // (11,264 = 0x2C00 characters); the 257th starts the next.
    std::string text = "\r\n";
    for (int i = 0; i < 300; ++i)
        text += record(0x13) + "\r\n";
    const std::vector<unsigned char> image = textOf(text);
    RecordingDevice device(sep());
    FlashSEPFirmware download(Selector::ModeESRecordBlocks, image.data(), static_cast<uint32_t>(image.size()), 4096);

    ASSERT_TRUE(download.execute(device));

    const std::vector<Transfer> seen = transfers(controlRequests());
    // The chunk size of 4096 has no say here: the first block is 11,264 bytes long. 300 - 256 = 44
    // records remain for the second, whose offset is 0 again, unlike the binary chunks of the same
    // mode.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].mode, 0x0E);
    EXPECT_EQ(seen[0].offset, 0u);
    EXPECT_EQ(seen[0].length, 256u * 44);
    EXPECT_EQ(seen[1].offset, 0u);
    EXPECT_EQ(seen[1].length, 44u * 44);
    // The leading CR LF belongs to no record and is skipped, so the first block starts at byte 2.
    EXPECT_EQ(device.sent[0].data, image.data() + 2);
}

// The image is read whole before the first transfer: a fault anywhere in it sends nothing, and
// the refusal reads as the caller's, not as the library's or the device's.
TEST_F(FlashSEPFirmwareTest, RefusesAnImageThatIsNotWholeBeforeTheFirstTransfer)
{
    std::string good;
    for (int i = 0; i < 300; ++i)
        good += record(0x13) + "\n";
    struct Case {
        const char *name;
        Selector selector;
        std::string text;
        bool refused;
    };
    // S1FF promises 255 bytes where four digits follow. S4030000FC has a correct checksum (the
    // complement of 3), so its type alone is at fault. A count of 2 is used up by the two address
    // bytes and leaves none for the checksum. The cut record has 30 of its 42 characters. Faults
    // placed after the good records show that the end is read before the first block leaves.
    const Case cases[] = {
        {"a whole S-record image", Selector::Mode7SRecordBlocks, good, false},
        {"a wrong checksum in the last record", Selector::Mode7SRecordBlocks, good + record(0x13, 1) + "\n", true},
        {"a wrong checksum in the first record", Selector::ModeESRecordBlocks, record(0x13, 0x80) + "\n" + good, true},
        {"a count that runs past the end", Selector::Mode7SRecordBlocks, good + "S1FF0102\n", true},
        {"a truncated last record", Selector::ModeESRecordBlocks, good + record(0x13).substr(0, 30), true},
        {"a record type that does not exist", Selector::ModeESRecordBlocks, good + "S4030000FC\n", true},
        {"a count too small for the address", Selector::ModeESRecordBlocks, "S1020000\n" + good, true},
        {"an empty S-record image", Selector::ModeESRecordBlocks, "", true},
        {"an empty binary image", Selector::ModeEChunksAtOffsets, "", true},
        {"an empty whole image", Selector::WholeImage, "", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OstrelSim::clearRequestLog();
        const std::vector<unsigned char> image = textOf(c.text);
        FlashSEPFirmware download(c.selector, image.data(), static_cast<uint32_t>(image.size()), 4096);
        // refusesArgument() gives the verdict before execution, refusedArgument() reports it
        // afterwards, and the two must agree.
        EXPECT_EQ(download.refusesArgument(), c.refused);

        EXPECT_EQ(download.execute(sep()), !c.refused);

        EXPECT_EQ(download.refusedArgument(), c.refused);
        EXPECT_EQ(controlRequests().empty(), c.refused);
        if (c.refused) {
            EXPECT_EQ(download.getLowLevelStatus(), OSTREL_STATUS_INVALID_PARAMETER);
        }
    }
    FlashSEPFirmware lengthWithoutImage(Selector::Mode7Chunks, nullptr, 64, 4096);
    EXPECT_FALSE(lengthWithoutImage.execute(sep()));
    EXPECT_TRUE(lengthWithoutImage.refusedArgument());
}

// Blocks cut once for the downloads of one image to several processors stand in for a download's
// own reading only for the very text they were cut from.
TEST_F(FlashSEPFirmwareTest, TakesSharedBlocksOnlyOfTheTextTheyWereCutFrom)
{
    std::string text;
    for (int i = 0; i < 300; ++i)
        text += record(0x13) + "\r\n";
    const std::vector<unsigned char> whole = textOf(text);
    std::vector<unsigned char> broken = whole;
    // Position 10 lies in the data of the first record, behind S1, 13 and 0000, and G is no hex
    // digit. The length stays the same, so blocks accepted on length alone would send this text.
    broken[10] = 'G';
    const SRecordBlocks blocksOfWhole(whole);
    struct Case {
        const char *name;
        const std::vector<unsigned char> &image;
        std::vector<uint32_t> lengths;
    };
    const Case cases[] = {
        {"the text they were cut from", whole, {256u * 44, 44u * 44}},
        {"another text, not whole", broken, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OstrelSim::clearRequestLog();
        FlashSEPFirmware download(Selector::ModeESRecordBlocks, c.image.data(), static_cast<uint32_t>(c.image.size()),
                                  4096);
        download.shareBlocks(blocksOfWhole);

        EXPECT_EQ(download.execute(sep()), !c.lengths.empty());
        std::vector<uint32_t> lengths;
        for (const Transfer &transfer : transfers(controlRequests()))
            lengths.push_back(transfer.length);
        EXPECT_EQ(lengths, c.lengths);
    }
}

// The facet writes the sense length a send returned back into the request; the next transfer
// must still offer the whole sense buffer, so a device's answer to a later transfer is read.
TEST_F(FlashSEPFirmwareTest, EveryTransferOffersTheWholeSenseBufferAndItsWholeData)
{
    const std::vector<unsigned char> image = imageOf(4 * 4096);
    struct Case {
        const char *name;
        OstrelSim::Sense sense;
        uint32_t times;
        bool result;
        uint8_t senseKey;
        uint32_t information;
        std::size_t sends;
    };
    // The refusal ends the download at send 3 and its key and information are kept. Two unit
    // attentions give 2 passed + 2 retried + 2 remaining sends = 6, and the success that follows
    // leaves key and information at 0.
    const Case cases[] = {
        {"a refusal of the third transfer", {5, 0x2C, 0, 5}, 1, false, 5, 5, 3},
        {"a unit attention on the third transfer, retried", {6, 0x29, 0, 0}, 2, true, 0, 0, 6},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OstrelSim::clearFaults();
        OstrelSim::clearRequestLog();
        accept(kWriteBuffer);
        letThrough(kWriteBuffer, 2);
        failStatus(kWriteBuffer, 2, c.sense, c.times);
        FlashSEPFirmware download(Selector::ModeEChunksAtOffsets, image.data(), 4 * 4096, 4096);

        EXPECT_EQ(download.execute(sep()), c.result);

        EXPECT_EQ(download.getSenseKey(), c.senseKey);
        EXPECT_EQ(download.getFailureInformation(), c.information);
        const std::vector<OstrelSim::LogEntry> sent = controlRequests();
        ASSERT_EQ(sent.size(), c.sends);
        for (const OstrelSim::LogEntry &entry : sent) {
            EXPECT_EQ(entry.senseLength, 32u);
            EXPECT_EQ(entry.dataLength, 4096u);
        }
    }
    // The message log spans both cases; the line appears once because just the refusal fails, and
    // 8192 is the offset of the third transfer.
    EXPECT_EQ(log_.count("WRITE BUFFER mode 0x0E transfer of 4096 bytes at image offset 8192 failed\n"), 1u);
}

} // namespace
} // namespace TransportTest
