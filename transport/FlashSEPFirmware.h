#pragma once

#include "transport/ScsiCommand.h"

#include <cstdint>

// Carries a firmware image from memory to an enclosure processor with SCSI WRITE BUFFER. The
// transfer selector picks the mode and how the image is cut:
//   0  mode 0x05, the whole image at once
//   1  mode 0x07, chunks of the chunk size (offset field 0), then the remainder
//   2  mode 0x07, blocks of whole S-records
//   3  mode 0x0E, blocks of whole S-records
//   4  mode 0x0E, chunks with their position in the image as the buffer offset
//   5  mode 0x0F, the activation: one transfer of the image as given (usually none)
// Each transfer is retried on UNIT ATTENTION (10 times) and TASK SET FULL (12,000 times, 50 ms
// apart). The image is not copied: the caller keeps it alive until execute returns.
class FlashSEPFirmware : public ScsiCommand {
public:
    FlashSEPFirmware(int32_t selector, const unsigned char *image, uint32_t imageLength, uint32_t chunkSize);

    // The sense INFORMATION field of the last transfer that failed; 0 when none did.
    uint32_t getFailureInformation() const { return failureInformation_; }

protected:
    bool issue(SCSIDevice &device, ScsiRequest &request) override;
    bool stoppedEarly() const override { return stoppedEarly_; }

private:
    bool sendChunks(SCSIDevice &device, ScsiRequest &request, unsigned char mode, bool withOffsets);
    bool sendSRecordBlocks(SCSIDevice &device, ScsiRequest &request, unsigned char mode);
    bool sendTransfer(SCSIDevice &device, ScsiRequest &request, unsigned char mode, uint32_t position, uint32_t length,
                      uint32_t offsetField);

    int32_t selector_;
    const unsigned char *image_;
    uint32_t imageLength_;
    uint32_t chunkSize_;
    uint32_t failureInformation_ = 0;
    bool stoppedEarly_ = false;
    unsigned char cdb_[10] = {};
};
