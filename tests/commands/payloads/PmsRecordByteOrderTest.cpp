/*
 * Checks the reader that turns the numbers of a versioned record and reports where its volume and
 * physical records lie. The byte swap is forced on, so a case builds a record of numbered bytes,
 * plants the version and, where needed, the two positions already reversed, and converts it in
 * place. The result is compared with an expected layout, with a copy turned by a list of words, or
 * with both. The tests cover the layout by version, the words turned, and records too short for
 * what they announce.
 */
#include "commands/payloads/PmsRecordByteOrder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

struct Layout {
    uint32_t volumeStride;
    uint32_t physicalStride;
    uint32_t volumeLength;
    uint32_t physicalLength;
    uint32_t volumePosition;
    uint32_t physicalPosition;

    // The defaulted comparison needs C++20 and lets one EXPECT_EQ check all the reported values.
    bool operator==(const Layout &) const = default;
};

// Words that the reader must turn: `count` 32-bit words (or 16-bit ones) `stride` bytes apart.
struct Words {
    // {76, 2, 2, 2} means two 16-bit words, at 76 and 78, while the defaults read {88, 8} as eight
    // 32-bit words covering bytes 88 to 119.
    size_t offset;
    size_t count;
    size_t width = 4;
    size_t stride = 4;
};

struct Record {
    std::vector<unsigned char> bytes;

    // The reader reads the version and the positions after turning them; with the swap forced on
    // this host they must lie in the record byte-reversed to read right afterwards.
    void putTurned32(size_t offset, uint32_t value)
    {
        std::memcpy(&bytes[offset], &value, 4);
        // Version 110 is 0x6E, so on a little-endian host it is stored as 00 00 00 6E and becomes
        // 6E 00 00 00 when the reader turns it.
        std::reverse(bytes.begin() + offset, bytes.begin() + offset + 4);
    }
};

Record numberedRecord(size_t length, uint32_t version)
{
    Record record{std::vector<unsigned char>(length)};
    for (size_t i = 0; i < length; ++i) {
        record.bytes[i] = static_cast<unsigned char>(i * 7 + 1);
    }
    // The version goes in last because the numbering would overwrite it. It takes bytes 4 to 7, so
    // length must be at least 8.
    record.putTurned32(4, version);
    return record;
}

std::vector<unsigned char> withWordsReversed(std::vector<unsigned char> bytes, const std::vector<Words> &words)
{
    // Entries are applied in order and may overlap: a 32-bit word listed twice returns to its
    // first state, as it does in the reader.
    for (const Words &w : words) {
        for (size_t i = 0; i < w.count; ++i) {
            auto first = bytes.begin() + w.offset + i * w.stride;
            std::reverse(first, first + w.width);
        }
    }
    return bytes;
}

Layout convert(Record &record, bool usePositionFields, uint16_t volumes, uint16_t physicals)
{
    Layout l{};
    convertPmsRecordByteOrder(record.bytes.data(), record.bytes.size(), usePositionFields, volumes, physicals,
                              l.volumeStride, l.physicalStride, l.volumeLength, l.physicalLength, l.volumePosition,
                              l.physicalPosition);
    return l;
}

class PmsRecordReader : public ::testing::Test {
protected:
    void SetUp() override { Payload::forceByteSwapForTests(true); }
    void TearDown() override { Payload::forceByteSwapForTests(false); }
};

// The header of version 110 with positions: every header number.
const std::vector<Words> fullHeader = {{0, 19}, {76, 2, 2, 2}, {80, 5}, {100, 2, 2, 2}};

} // namespace

// With one volume record the physical position is 152 for a stride of 64, 184 for 96 and 408 for
// 320. Version 250 gets the layout of 110.
TEST_F(PmsRecordReader, LayoutFollowsTheVersion)
{
    struct Case {
        uint32_t version;
        Layout layout;
    };
    // One volume record at 88, so the physical records follow it at 88 + stride.
    const Case cases[] = {
        {100, {64, 52, 32, 0, 88, 152}},  {101, {64, 52, 56, 12, 88, 152}},   {103, {64, 52, 56, 12, 88, 152}},
        {104, {64, 52, 56, 20, 88, 152}}, {107, {64, 52, 64, 24, 88, 152}},   {108, {96, 52, 84, 24, 88, 184}},
        {109, {96, 52, 84, 28, 88, 184}}, {110, {320, 52, 320, 28, 88, 408}}, {250, {320, 52, 320, 28, 88, 408}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.version);
        Record record = numberedRecord(sizeof(_PMS_RECORD), c.version);
        EXPECT_EQ(convert(record, false, 1, 1), c.layout);
    }
}

// In version 110 a volume record of 320 bytes has 22 words at its start and 56 from byte 96 on,
// with the 8 bytes between left alone: 200 and 296, then 520 and 616. Without positions, the
// physical records begin at 88 + 3 * 320 = 1048. There the 16-bit words at 100 and 102 are turned
// again as one 32-bit word, so bytes a b c d end as c d a b.
TEST_F(PmsRecordReader, ConvertsTheNumbersThatTheVersionHolds)
{
    struct Case {
        const char *name;
        uint32_t version;
        bool usePositionFields;
        uint16_t volumes;
        uint16_t physicals;
        uint32_t volumeData;   // dwOffsetToVolumeData
        uint32_t physicalData; // dwOffsetToPhysicalData
        Layout layout;
        std::vector<Words> converted;
    };
    // Expected words in the order the reader turns them: where the default position of the
    // volume records (88) overlaps the header of a later version, words are turned twice.
    const Case cases[] = {
        {"version 100: seven header words, volume words 0 to 28, no physical counters",
         100,
         false,
         2,
         2,
         0,
         0,
         {64, 52, 32, 0, 88, 216},
         {{0, 7}, {88, 8}, {152, 8}}},
        {"version 110 with positions: both positions from the header",
         110,
         true,
         3,
         2,
         200,
         1200,
         {320, 52, 320, 28, 200, 1200},
         {{0, 19},
          {76, 2, 2, 2},
          {80, 5},
          {100, 2, 2, 2},
          {200, 22},
          {296, 56},
          {520, 22},
          {616, 56},
          {840, 22},
          {936, 56},
          {1200, 7},
          {1252, 7}}},
        {"version 110 without positions: volumes at 88, physical records after three of them",
         110,
         false,
         3,
         1,
         200,
         1200,
         {320, 52, 320, 28, 88, 1048},
         {{0, 19},
          {76, 2, 2, 2},
          {88, 3},
          {100, 2, 2, 2},
          {88, 22},
          {184, 56},
          {408, 22},
          {504, 56},
          {728, 22},
          {824, 56},
          {1048, 7}}},
        {"version 104: the position fields count only from 105",
         104,
         true,
         1,
         1,
         200,
         1200,
         {64, 52, 56, 20, 88, 152},
         {{0, 19}, {88, 14}, {152, 5}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Record record = numberedRecord(sizeof(_PMS_RECORD), c.version);
        // The positions are planted even where the case must ignore them, so a reader that used
        // 200 and 1200 there would fail the layout check.
        record.putTurned32(80, c.volumeData);
        record.putTurned32(84, c.physicalData);
        const std::vector<unsigned char> received = record.bytes;
        EXPECT_EQ(convert(record, c.usePositionFields, c.volumes, c.physicals), c.layout);
        EXPECT_EQ(record.bytes, withWordsReversed(received, c.converted));
    }
}

// From 5400, a record of 5464 bytes has 64 left, so 16 words are turned, and a physical position
// of 5464 is already the end. With 0xFFFFFFF0, adding the stride of 320 in 32 bits would wrap to
// 0x130, back inside the record. Of 30 bytes, seven words use 28 and the last two stay.
TEST_F(PmsRecordReader, NeverTouchesBytesPastTheRecord)
{
    struct Case {
        const char *name;
        size_t length;
        uint32_t volumeData;
        uint32_t physicalData;
        std::vector<Words> converted;
    };
    // The record buffer is exactly `length` bytes, so the sanitizer also catches any overrun.
    const Case cases[] = {
        {"volume records running off the end are cut at the last whole word",
         5464,
         5400,
         5464,
         {{0, 19}, {76, 2, 2, 2}, {80, 5}, {100, 2, 2, 2}, {5400, 16}}},
        {"positions far beyond the record convert no record", 5464, 0xFFFFFFF0u, 0xFFFFFFFCu, fullHeader},
        {"a record shorter than its header converts only the whole words it holds", 30, 0, 0, {{0, 7}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Planting the positions at 80 and 84 needs at least 88 bytes; the record is cut to its
        // real length afterwards.
        Record record = numberedRecord(std::max<size_t>(c.length, 88), 110);
        record.putTurned32(80, c.volumeData);
        record.putTurned32(84, c.physicalData);
        record.bytes.resize(c.length);
        const std::vector<unsigned char> received = record.bytes;
        convert(record, true, 3, 65535);
        EXPECT_EQ(record.bytes, withWordsReversed(received, c.converted));
    }
}
