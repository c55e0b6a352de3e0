#pragma once

#include <array>
#include <cstdint>
#include <vector>

// The command cache's records. Every data and sense buffer is a length-counted byte buffer that
// may hold zero bytes.
using CacheBytes = std::vector<uint8_t>;

struct _OSTREL_READ_CACHE {
    CacheBytes data;
};

struct _OSTREL_WRITE_CACHE {
    CacheBytes data;
};

// A recorded BMIC reply. The sense is kept over the sense buffer's size as the caller gave it, so
// that a later request with the same buffer finds it; senseReturned is how many of those bytes
// the library said it wrote.
struct _BMIC_READ_CACHE {
    CacheBytes data;
    CacheBytes sense;
    uint32_t tag = 0;
    uint8_t scsiStatus = 0;
    uint16_t commandStatus = 0;
    uint32_t senseReturned = 0;
};

// A deferred BMIC write: the payload it carries and its tag.
struct _BMIC_WRITE_CACHE {
    CacheBytes data;
    uint32_t tag = 0;
};

struct _SCSI_READ_CACHE {
    CacheBytes data;
    CacheBytes sense;
    uint8_t scsiStatus = 0;
    uint16_t commandStatus = 0;
    uint32_t senseReturned = 0;
};

struct _SCSI_WRITE_CACHE {
    CacheBytes data;
    CacheBytes sense;
};

// The CDB padded to 16 bytes with its transfer-length field cleared: one entry serves every
// request for the same command and addresses, whatever length it asks for. Keys order bytewise.
using _SCSI_KEY = std::array<uint8_t, 16>;
