#pragma once

#include <cstdint>

// One SCSI request as a command fills it and a facet completes it (outcome fields as for
// BmicRequest). Transfer kinds: 0 data in, 2 data out, 4 no data; 1 and 3 are the two special
// kinds that a controller must permit (3 is the controller rescan, without data).
struct ScsiRequest {
    uint32_t direction = 0;
    uint32_t requestWord = 0;
    const unsigned char *cdb = nullptr;
    uint8_t cdbLength = 0;
    void *data = nullptr;
    uint32_t dataLength = 0;
    uint32_t libraryStatus = 0;
    uint16_t commandStatus = 0;
    uint8_t scsiStatus = 0;
    unsigned char *sense = nullptr;
    uint32_t senseLength = 0; // in: size of the sense buffer; out: sense bytes returned
    bool cacheOption1 = false;
    bool cacheOption2 = false;
    bool cacheOption3 = false;
};
