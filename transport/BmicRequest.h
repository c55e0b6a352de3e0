#pragma once

#include <cstdint>

// One BMIC request as a command fills it and a facet completes it. The facet writes the outcome
// fields only when the library accepted the request; otherwise it stores the library's status and
// leaves them as they were. A default-built request is all zero.
struct BmicRequest {
    uint32_t direction = 0; // 0 data from the controller, 1 data to it, anything else no data
    uint32_t requestWord = 0;
    uint8_t opcode = 0;
    uint32_t parameter = 0;
    uint16_t index = 0; // logical-drive number, or a controller command's flag byte in the high byte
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
    uint32_t tag = 0;
    bool cacheOption1 = false;
    bool cacheOption2 = false;
    bool cacheOption3 = false;
};
