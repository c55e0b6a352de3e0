/*
 * Sends a SCSI request to a device behind a controller by putting the device's address in front of
 * the SCSI record and issuing both on the controller's handle.
 */
#include "transport/ConcretePassThruDevice.h"

#include "transport/CacheFlags.h"
#include "transport/CommandTimer.h"
#include "transport/LibraryDirection.h"
#include "transport/LibraryRecord.h"
#include "transport/cache/CachedOstrelControlObject.h"

#include <cstring>

bool ConcretePassThruDevice::send(ScsiRequest &request)
{
    CommandTimer timer;
    // Without a handle the request's outcome fields stay untouched, though the timer still
    // reports.
    if (target_.handle == nullptr) {
        timer.reportScsi();
        return false;
    }
    OSTREL_PASSTHRU_REQUEST record{};
    std::memcpy(record.address, target_.address, sizeof record.address);
    record.request = makeScsiRecord(request, request.cdb, request.cdbLength);
    uint32_t length = sizeof record;
    const uint32_t status = CachedOstrelControlObject(target_.handle, OSTREL_CONTROL_PASSTHRU,
                                                      libraryDirection(FacetKind::PassThrough, request.direction),
                                                      cacheFlags(request), &record, &length, 0, 0);
    // The outcome is read from the nested SCSI record, the part that matches the request.
    const bool accepted = takeOutcome(request, status, record.request);
    timer.reportScsi();
    return accepted;
}
