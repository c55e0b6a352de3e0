/*
 * Wraps a CDB in a 16-byte block that names the target, sends the block as an ordinary SCSI
 * request on the handle and takes the outcome back into the caller's request.
 */
#include "transport/ConcreteC5PassThroughDevice.h"

#include "platform/ostrel/include/ostrel.h"
#include "transport/CacheFlags.h"
#include "transport/LibraryDirection.h"
#include "transport/LibraryRecord.h"
#include "transport/cache/CachedOstrelControlObject.h"

#include <cstring>

bool ConcreteC5PassThroughDevice::send(ScsiRequest &request)
{
    // Copying a longer CDB would run past the 16-byte block.
    if (request.cdbLength > kMaxWrappedCdbLength)
        return false;
    // The zero fill supplies byte 2 and the tail: a 6-byte CDB takes bytes 3 to 8, and one of 13
    // bytes ends exactly at byte 15.
    unsigned char wrapped[16] = {};
    wrapped[0] = 0xC5;
    wrapped[1] = target_;
    if (request.cdbLength > 0)
        std::memcpy(wrapped + 3, request.cdb, request.cdbLength);
    OSTREL_SCSI_REQUEST record = makeScsiRecord(request, wrapped, sizeof wrapped);
    uint32_t length = sizeof record;
    const uint32_t status = CachedOstrelControlObject(handle_, OSTREL_CONTROL_SCSI,
                                                      libraryDirection(FacetKind::PassThrough, request.direction),
                                                      cacheFlags(request), &record, &length, 0, 0);
    return takeOutcome(request, status, record);
}
