/*
 * Sends a fixed command block as a SCSI record through the cached control call; takeOutcome then
 * fills the request and decides the result.
 */
#include "transport/ConcreteOstrelDevice.h"

#include "platform/ostrel/include/ostrel.h"
#include "transport/CacheFlags.h"
#include "transport/CommandTimer.h"
#include "transport/LibraryDirection.h"
#include "transport/LibraryRecord.h"
#include "transport/cache/CachedOstrelControlObject.h"

bool ConcreteOstrelDevice::send(OstrelRequest &request)
{
    CommandTimer timer;
    // Zeroed first, so that fields not set below, the sense buffer among them, go out as 0.
    OSTREL_SCSI_REQUEST record{};
    record.cdb = request.commandBlock;
    // This relies on commandBlock being an array member; for a pointer, sizeof would give the
    // pointer's size.
    record.cdbLength = sizeof request.commandBlock;
    record.data = request.data;
    record.dataLength = request.dataLength;
    record.requestWord = request.requestWord;
    uint32_t length = sizeof record;
    const uint32_t status =
        CachedOstrelControlObject(handle_, OSTREL_CONTROL_SCSI, libraryDirection(FacetKind::Ostrel, request.direction),
                                  cacheFlags(request), &record, &length, 0, 0);
    const bool accepted = takeOutcome(request, status, record);
    timer.reportScsi();
    return accepted;
}
