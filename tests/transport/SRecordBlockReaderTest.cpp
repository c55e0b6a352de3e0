/*
 * Checks how a text of S-records is cut into blocks of whole records, given as start and length
 * within the text, and when the cutting stops with an error. readAll calls the reader until it
 * answers something other than a block, so a test sees the blocks and the final result together.
 * Long texts are built by repeating one valid record, which lets the expected offsets be written
 * as multiples of the record's length.
 */
#include "transport/SRecordBlockReader.h"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <utility>
#include <vector>

namespace {

using Block = std::pair<uint32_t, uint32_t>; // start, length

struct Reading {
    std::vector<Block> blocks;
    SRecordBlockReader::Result end;
};

// The reader works on the characters of the given text without a copy made here, so the text has
// to outlive the loop. Start and length are kept only when the result is Block; the first other
// result ends the reading and is returned as its end.
Reading readAll(const std::string &text)
{
    SRecordBlockReader reader(std::span(reinterpret_cast<const unsigned char *>(text.data()), text.size()));
    Reading reading;
    uint32_t start = 0;
    uint32_t length = 0;
    for (;;) {
        reading.end = reader.next(start, length);
        if (reading.end != SRecordBlockReader::Result::Block)
            return reading;
        reading.blocks.emplace_back(start, length);
    }
}

std::string records(int count, const std::string &record, const std::string &lineEnd)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += record + lineEnd;
    return text;
}

// "S1", count 0x13, address 0000, 16 data bytes 0xFF and the checksum 0xFC: 42 characters.
const std::string kRecord = "S1130000" + std::string(32, 'F') + "FC";

TEST(SRecordBlockReaderTest, CutsWholeRecordsWithTheirLineEnds)
{
    using Result = SRecordBlockReader::Result;
    struct Case {
        const char *name;
        std::string text;
        std::vector<Block> blocks;
        Result end;
    };
    // The limit 0x2C00 is 11264 characters. With CR LF a record takes 44, and 256 of them fill it
    // exactly, leaving 44 of the 300. With LF alone a record takes 43: 261 records give 11223,
    // still below the limit, so one more is taken and the block ends at 11266, leaving 8 of the
    // 270.
    const Case cases[] = {
        {"leading CR LF skipped, line ends kept", "\r\n" + kRecord + "\r\n", {{2, 44}}, Result::End},
        {"a single leading LF", "\n" + kRecord, {{1, 42}}, Result::End},
        {"a third leading line end is not skipped", "\r\n\n" + kRecord, {}, Result::Malformed},
        {"only two line ends after a record belong to it", kRecord + "\r\n\n" + kRecord, {}, Result::Malformed},
        {"a block closes at 0x2C00 characters",
         records(300, kRecord, "\r\n"),
         {{0, 256 * 44}, {256 * 44, 44 * 44}},
         Result::End},
        {"a block passes 0x2C00 by one record",
         records(270, kRecord, "\n"),
         {{0, 262 * 43}, {262 * 43, 8 * 43}},
         Result::End},
        {"an empty text", "", {}, Result::End},
        {"line ends only", "\r\n", {}, Result::End},
        {"lower-case hex digits", "S103ab0c45\n", {{0, 11}}, Result::End},
        {"a 32-bit address", "S30500000000FA\n", {{0, 15}}, Result::End},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Reading reading = readAll(c.text);
        EXPECT_EQ(reading.blocks, c.blocks);
        EXPECT_EQ(reading.end, c.end);
    }
}

// The count digits come from the image; a record that is not what it claims ends the reading
// before any byte outside the text could be part of a block.
TEST(SRecordBlockReaderTest, RefusesMalformedAndTruncatedRecords)
{
    struct Case {
        const char *name;
        std::string text;
    };
    // Several rows are right in all but one point. "S1FF0102" claims 255 bytes but has two.
    // "S103AB0C46" is one off, since 03+AB+0C is BA and its complement is 45. "S3040000FB" and
    // "S4030000FC" carry matching checksums, so the count and the type alone must refuse them.
    const Case cases[] = {
        {"not an S", "X113" + std::string(38, 'F')},
        {"type not a digit", "SX13" + std::string(38, 'F')},
        {"count digit not hex", "S1G3" + std::string(38, 'F')},
        {"count runs past the end", "S1FF0102"},
        {"data digit not hex", "S103AB0Z45"},
        {"a wrong checksum", "S103AB0C46"},
        {"a count of 0", "S100"},
        {"a count too small for a 32-bit address", "S3040000FB"},
        {"a record type that does not exist", "S4030000FC"},
        {"shorter than a record head", "S1"},
        {"a record head cut after the type", "S11"},
        {"a good record, then a truncated one", kRecord + "\r\nS105AA"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Reading reading = readAll(c.text);
        // This holds for the last case as well: the good record at the front is not handed out,
        // because the block it would belong to runs into the truncated record before it is closed.
        EXPECT_TRUE(reading.blocks.empty());
        EXPECT_EQ(reading.end, SRecordBlockReader::Result::Malformed);
    }
}

} // namespace
