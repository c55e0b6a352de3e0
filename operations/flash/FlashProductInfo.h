#pragma once

#include <cstdint>

// How the enclosure processors of one product take firmware: the WRITE BUFFER scheme, the bytes
// per transfer, the wait after their reset and two flags. A plain value: each table holds its own
// copies, so a changed wait lasts as long as the table it was made in.
class FlashProductInfo {
public:
    // Download with mode 0x0E, then activate with mode 0x0F and look for the processor again.
    static constexpr unsigned char kModeActivate = 0xEF;
    // Download with mode 0x0E at buffer offsets.
    static constexpr unsigned char kModeOffsets = 0x0E;
    // Download with mode 7.
    static constexpr unsigned char kModeAppend = 7;
    // sortBeforeFlash: put the product's processors in order before flashing several.
    static constexpr unsigned char kSorted = 255;

    FlashProductInfo() = default;
    FlashProductInfo(unsigned char mode, int32_t chunkSize, int32_t resetWaitMs, unsigned char resetAfterFlashError,
                     unsigned char sortBeforeFlash)
        : mode_(mode),
          chunkSize_(chunkSize),
          resetWaitMs_(resetWaitMs),
          resetAfterFlashError_(resetAfterFlashError),
          sortBeforeFlash_(sortBeforeFlash)
    {
    }

    unsigned char getMode() const { return mode_; }
    // 0 for products whose workers use their own transfer size.
    int32_t getChunkSize() const { return chunkSize_; }
    // 0 for products that are not reset.
    int32_t getResetWait() const { return resetWaitMs_; }
    unsigned char getResetAfterFlashError() const { return resetAfterFlashError_; }
    unsigned char getSortBeforeFlash() const { return sortBeforeFlash_; }

    void setResetWait(int32_t resetWaitMs) { resetWaitMs_ = resetWaitMs; }

private:
    unsigned char mode_ = 0;
    int32_t chunkSize_ = 0;
    int32_t resetWaitMs_ = 0;
    unsigned char resetAfterFlashError_ = 0;
    unsigned char sortBeforeFlash_ = 0;
};
