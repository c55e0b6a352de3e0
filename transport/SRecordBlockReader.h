#pragma once

#include <cstdint>

// Cuts Motorola S-record text into blocks of whole records for download. A record is "S", a type
// digit, two hex digits of its byte count n, then 2 x n hex digits; up to two CR or LF after a
// record belong to it. A block closes once it holds at least 0x2C00 characters or the text ends,
// so it may pass that size by one record. Up to two CR or LF before the first record are skipped.
// A record that is malformed or runs past the end of the text ends the reading: no byte beyond
// the text is ever part of a block.
class SRecordBlockReader {
public:
    enum class Result { Block, End, Malformed };

    SRecordBlockReader(const unsigned char *text, uint32_t length);

    // The next block as a position in the text and a length.
    Result next(uint32_t &start, uint32_t &length);

private:
    // The length of the record at the position, 0 when it is malformed or truncated.
    uint32_t recordLength(uint32_t position) const;
    bool isHexDigit(uint32_t position) const;
    uint32_t skipLineEnds(uint32_t position) const;

    const unsigned char *text_;
    uint32_t length_;
    uint32_t position_;
};
