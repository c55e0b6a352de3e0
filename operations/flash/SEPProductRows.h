#pragma once

#include <cstdint>
#include <span>

// The enclosure-processor products that can be flashed, one row per product in the order the
// tables take them: the 16-character, blank-padded product id (after normalisation), the flash
// scheme and the lowest firmware revision from which the product may be flashed or reset (0: any).
struct SEPProductRow {
    const char *productId;
    unsigned char mode;
    int32_t chunkSize;
    int32_t resetWaitMs;
    unsigned char resetAfterFlashError;
    unsigned char sortBeforeFlash;
    float minimumRevision;
};

std::span<const SEPProductRow> sepProductRows();
