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
    // The size of the sense buffer, offered whole on every send: a facet never changes it, so a
    // request sent again (a retry, the next transfer, the second of two sends) still offers it.
    uint32_t senseLength = 0;
    uint32_t senseReturned = 0; // out: the sense bytes the last send returned
    bool cacheOption1 = false;
    bool cacheOption2 = false;
    bool cacheOption3 = false;
};
