#pragma once

#include "commands/payloads/PayloadByteOrder.h"
#include "commands/payloads/PmsRecord.h"
#include "commands/payloads/Unaligned.h"

#include <cstddef>
#include <cstdint>

namespace Payload {

// A view of a received performance record that converts numbers only where they lie wholly
// inside the bytes received: the positions and counts that steer the walk come from the
// controller and the caller, so a record that claims more than it holds is cut, never overrun.
class PmsRecordBytes {
public:
    PmsRecordBytes(void *record, size_t length) : bytes_(static_cast<unsigned char *>(record)), length_(length) {}

    template <typename T>
    void convert(uint64_t offset) const
    {
        if (holds(offset, sizeof(T))) {
            convertLittleEndian(*reinterpret_cast<Unaligned<T> *>(bytes_ + offset));
        }
    }

    void convertWords32(uint64_t offset, uint32_t count) const
    {
        for (uint32_t i = 0; i < count; ++i) {
            convert<uint32_t>(offset + 4u * i);
        }
    }

    uint64_t read32(uint64_t offset, uint64_t fallback) const
    {
        return holds(offset, 4) ? uint32_t(*reinterpret_cast<const DWord *>(bytes_ + offset)) : fallback;
    }

    size_t length() const { return length_; }

private:
    bool holds(uint64_t offset, uint64_t size) const { return offset <= length_ && size <= length_ - offset; }

    unsigned char *bytes_;
    size_t length_;
};

} // namespace Payload

// Converts a performance record received from the controller to host order in place and reports
// its layout, which depends on the header's structure version: the distance between volume
// records and between physical-drive records, how many leading bytes of each hold counters, and
// where the first of each lies. `recordLength` is the number of bytes at `record`; nothing past it
// is read or written.
inline void convertPmsRecordByteOrder(void *record, size_t recordLength, bool usePositionFields, uint16_t volumeCount,
                                      uint16_t physicalCount, uint32_t &volumeStride, uint32_t &physicalStride,
                                      uint32_t &volumeLength, uint32_t &physicalLength, uint32_t &volumePosition,
                                      uint32_t &physicalPosition)
{
    const Payload::PmsRecordBytes bytes(record, recordLength);
    volumeStride = 64;
    physicalStride = 52;
    volumeLength = 32;
    physicalLength = 0;
    volumePosition = 88;

    bytes.convertWords32(offsetof(_PMS_RECORD, dwSampleInterval), 7);
    const uint64_t version = bytes.read32(offsetof(_PMS_RECORD, dwStructureVersion), 0);
    if (version >= 101) {
        bytes.convertWords32(offsetof(_PMS_RECORD, dwLogicalRequestCount), 2);
        volumeLength = 56;
        physicalLength = 12;
    }
    if (version >= 102) {
        bytes.convertWords32(offsetof(_PMS_RECORD, dwAvgFreePhysicalRequests), 9);
    }
    if (version >= 103) {
        bytes.convert<uint32_t>(offsetof(_PMS_RECORD, dwTotalStructureLength));
    }
    if (version >= 104) {
        physicalLength = 20;
    }
    const bool positionsGiven = usePositionFields && version >= 105;
    if (version >= 105) {
        bytes.convert<uint16_t>(offsetof(_PMS_RECORD, wMaxLogicalDrivesSupported));
        bytes.convert<uint16_t>(offsetof(_PMS_RECORD, wMaxPhysicalDrivesSupported));
    }
    if (positionsGiven) {
        bytes.convertWords32(offsetof(_PMS_RECORD, dwOffsetToVolumeData), 2);
        volumePosition = uint32_t(bytes.read32(offsetof(_PMS_RECORD, dwOffsetToVolumeData), volumePosition));
    }
    if (version >= 106) {
        bytes.convert<uint32_t>(offsetof(_PMS_RECORD, dwFixedFieldsLength));
    }
    if (version >= 107) {
        volumeLength = 64;
        physicalLength = 24;
    }
    if (version >= 108) {
        volumeStride = 96;
        volumeLength = 84;
    }
    if (version >= 109) {
        physicalLength = 28;
    }
    if (version >= 110) {
        bytes.convertWords32(offsetof(_PMS_RECORD, dwAvgWriteCacheSectorsAvailable), 2);
        bytes.convert<uint16_t>(offsetof(_PMS_RECORD, wSizeOfStructureVolumeData));
        bytes.convert<uint16_t>(offsetof(_PMS_RECORD, wSizeOfStructurePhysicalData));
        volumeStride = 320;
        volumeLength = 320;
    }
    // A position field that the record is too short to hold places its records past the end.
    const uint64_t physicalStart = positionsGiven
                                       ? bytes.read32(offsetof(_PMS_RECORD, dwOffsetToPhysicalData), bytes.length())
                                       : uint64_t(volumeCount) * volumeStride + volumePosition;
    physicalPosition = uint32_t(physicalStart);

    // The counters of a volume record: the words below its length up to 84 (the 8 bytes at 88
    // are no counters), then the blocks of counters by request size and by zone.
    // A block is present when the counters reach past its first word.
    struct Block {
        uint32_t offset;
        uint32_t words;
    };
    static constexpr Block volumeBlocks[] = {{96, 12}, {144, 12}, {192, 16}, {256, 16}};
    for (uint32_t v = 0; v < volumeCount; ++v) {
        const uint64_t base = volumePosition + uint64_t(v) * volumeStride;
        for (uint32_t offset = 0; offset <= 84 && offset < volumeLength; offset += 4) {
            bytes.convert<uint32_t>(base + offset);
        }
        for (const Block &block : volumeBlocks) {
            if (volumeLength > block.offset) {
                bytes.convertWords32(base + block.offset, block.words);
            }
        }
    }
    for (uint32_t p = 0; p < physicalCount; ++p) {
        const uint64_t base = physicalStart + uint64_t(p) * physicalStride;
        for (uint32_t offset = 0; offset <= 24 && offset < physicalLength; offset += 4) {
            bytes.convert<uint32_t>(base + offset);
        }
    }
}
