#pragma once

#include "transport/SRecordBlocks.h"
#include "transport/ScsiCommand.h"

#include <cstdint>
#include <optional>
#include <span>

// Carries a firmware image from memory to an enclosure processor with SCSI WRITE BUFFER. The
// transfer selector picks the mode and how the image is cut. Each transfer is retried on UNIT
// ATTENTION (10 times) and TASK SET FULL (12,000 times, 50 ms apart), and offers the whole sense
// buffer again. The image is checked whole before the first transfer: an empty image (except for
// the activation), an S-record image with a malformed, truncated or wrongly checksummed record, a
// chunk size of 0 and a transfer or offset that the CDB's 24-bit fields cannot carry are refused
// with nothing sent, and refusedArgument() tells such a refusal from a failure of the library or
// the device. No byte past the image is read or sent. The image is not copied: the caller keeps it
// alive until execute returns.
class FlashSEPFirmware : public ScsiCommand {
public:
    enum class Selector : int32_t {
        WholeImage = 0,           // mode 0x05, the whole image at once
        Mode7Chunks = 1,          // mode 0x07, chunks of the chunk size (offset field 0), then the remainder
        Mode7SRecordBlocks = 2,   // mode 0x07, blocks of whole S-records
        ModeESRecordBlocks = 3,   // mode 0x0E, blocks of whole S-records
        ModeEChunksAtOffsets = 4, // mode 0x0E, chunks with their position in the image as the buffer offset
        Activation = 5,           // mode 0x0F, one transfer of the image as given (usually none)
    };

    FlashSEPFirmware(Selector selector, const unsigned char *image, uint32_t imageLength, uint32_t chunkSize);

    // The sense INFORMATION field of the last transfer that failed; 0 when none did.
    uint32_t getFailureInformation() const { return failureInformation_; }

    // Takes an S-record image's blocks as cut and checked once for several downloads of it; blocks
    // of another text are not used. The caller keeps them alive until execute returns.
    void shareBlocks(const SRecordBlocks &blocks) { shared_ = &blocks; }

    // Whether execute would refuse the selector, chunk size or image before sending anything.
    bool refusesArgument() const;
    // Whether the last execute refused them so: nothing was sent, and the fault is the caller's.
    bool refusedArgument() const { return refusedArgument_; }

protected:
    bool issue(SCSIDevice &device, ScsiRequest &request) override;
    bool stoppedEarly() const override { return stoppedEarly_; }

private:
    bool refuse(ScsiRequest &request);
    bool sendChunks(SCSIDevice &device, ScsiRequest &request, unsigned char mode, bool withOffsets);
    bool sendSRecordBlocks(SCSIDevice &device, ScsiRequest &request, unsigned char mode);
    // The image's S-record blocks: the shared ones, else cut once by this command.
    const SRecordBlocks &srecordBlocks() const;
    bool sendTransfer(SCSIDevice &device, ScsiRequest &request, unsigned char mode,
                      std::span<const unsigned char> transfer, uint32_t offsetField);

    Selector selector_;
    std::span<const unsigned char> image_;
    uint32_t chunkSize_;
    uint32_t failureInformation_ = 0;
    bool stoppedEarly_ = false;
    bool imageMissing_; // a length without an image
    bool refusedArgument_ = false;
    const SRecordBlocks *shared_ = nullptr;
    mutable std::optional<SRecordBlocks> own_;
    unsigned char cdb_[10] = {};
};
