#pragma once

#include "operations/common/SEPProductRows.h"

#include <cstdint>

// How the enclosure processors of one product take firmware: the WRITE BUFFER scheme, the bytes
// per transfer, the wait after their reset and two flags. A plain value: each table holds its own
// copies, so a changed wait lasts as long as the table it was made in.
class FlashProductInfo {
public:
    // The schemes and the sorting flag, as the product rows give them.
    static constexpr unsigned char kModeActivate = SEPProductRow::kModeActivate;
    static constexpr unsigned char kModeOffsets = SEPProductRow::kModeOffsets;
    static constexpr unsigned char kModeAppend = SEPProductRow::kModeAppend;
    static constexpr unsigned char kSorted = SEPProductRow::kSorted;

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
