#pragma once

#include "transport/cache/CacheRecords.h"

#include <cstdint>

// The key of a CDB of the given length (at most 16 bytes of it are read).
_SCSI_KEY scsiKey(const uint8_t *cdb, uint8_t cdbLength);
