#pragma once

#include <cstdint>
#include <span>

// Cuts Motorola S-record text into blocks of whole records for download. A record is "S", a type
// digit (0 to 3 or 5 to 9), two hex digits of its byte count n (enough for the type's address and
// the checksum), then 2 x n hex digits, the last byte its checksum: the ones' complement of the low
// byte of the sum of the count and the bytes before the checksum. Up to two CR or LF after a record belong to it. A block closes once it holds at least 0x2C00 characters or the text ends,
// so it may pass that size by one record. Up to two CR or LF before the first record are skipped.
// A record that is malformed, wrongly checksummed or runs past the end of the text ends the
// reading: no byte beyond the text is ever part of a block.
class SRecordBlockReader {
public:
    enum class Result { Block, End, Malformed };

    explicit SRecordBlockReader(std::span<const unsigned char> text);

    // Whether the whole text reads as blocks to its end (empty text included).
    static bool isWhole(std::span<const unsigned char> text);

    // The next block as a position in the text and a length.
    Result next(uint32_t &start, uint32_t &length);

private:
    // The length of the record at the position, 0 when it is malformed or truncated.
    uint32_t recordLength(uint32_t position) const;
    // The byte of the two hex digits at the position; -1 when either is not a hex digit.
    int byteAt(uint32_t position) const;
    uint32_t skipLineEnds(uint32_t position) const;

    std::span<const unsigned char> text_;
    uint32_t length_;
    uint32_t position_;
};
