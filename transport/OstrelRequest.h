#pragma once

#include <cstdint>

// One request of a fixed 16-byte command block (the ATA commands put two 8-byte task-file images
// in it). No sense buffer goes with it; the library only reports how much sense it had.
struct OstrelRequest {
    uint32_t direction = 0; // 0 data in, 1 data out, anything else no data
    uint32_t requestWord = 0;
    unsigned char commandBlock[16] = {};
    void *data = nullptr;
    uint32_t dataLength = 0;
    uint32_t libraryStatus = 0;
    uint16_t commandStatus = 0;
    uint8_t scsiStatus = 0;
    uint32_t senseReturned = 0;
    bool cacheOption1 = false;
    bool cacheOption2 = false;
    bool cacheOption3 = false;
};
