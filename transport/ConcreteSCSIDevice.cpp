/*
 * Sends SCSI requests to one library handle and rescans the controller behind it. A send in one of
 * the controller directions first reads the controller's features and goes out only if they permit
 * it; in both cases takeOutcome fills the request. A rescan executes the controller's scan only
 * after the library's own rescan has succeeded.
 */
#include "transport/ConcreteSCSIDevice.h"

#include "platform/ostrel/include/ostrel.h"
#include "transport/CacheFlags.h"
#include "transport/CommandTimer.h"
#include "transport/LibraryDirection.h"
#include "transport/LibraryRecord.h"
#include "transport/QRIVScan.h"
#include "transport/cache/CachedOstrelControlObject.h"
#include "transport/cache/CachedOstrelWrappers.h"

namespace {

bool isControllerKind(uint32_t direction)
{
    return direction == 1 || direction == 3;
}

struct Permission {
    uint32_t status; // of the features read
    bool permitted;
};

// A failed read of the features counts as not permitted, and its status is handed back so that the
// request can report it.
Permission readControllerPermission(void *handle)
{
    OSTREL_CONTROLLER_FEATURES features{};
    uint32_t length = sizeof features;
    const uint32_t status = CachedOstrelGetObjectInfo(handle, OSTREL_INFO_CONTROLLER_FEATURES, 0, &features, &length);
    const bool permitted =
        status == OSTREL_STATUS_SUCCESS && (features.features & OSTREL_FEATURE_CONTROLLER_DIRECTIONS) != 0;
    return {status, permitted};
}

} // namespace

bool ConcreteSCSIDevice::send(ScsiRequest &request)
{
    CommandTimer timer;
    OSTREL_SCSI_REQUEST record = makeScsiRecord(request, request.cdb, request.cdbLength);
    // Starts as permitted, so directions such as 0 or 2 skip the features read and go straight to
    // the library.
    Permission permission{OSTREL_STATUS_SUCCESS, true};
    if (isControllerKind(request.direction))
        permission = readControllerPermission(handle_);
    uint32_t status = permission.status;
    if (permission.permitted) {
        uint32_t length = sizeof record;
        status = CachedOstrelControlObject(handle_, OSTREL_CONTROL_SCSI,
                                           libraryDirection(FacetKind::Scsi, request.direction), cacheFlags(request),
                                           &record, &length, 0, 0);
    }
    // A request the controller does not permit takes the untouched record's outcome: command and
    // SCSI status 0 and the sense length it was given.
    const bool accepted = takeOutcome(request, status, record);
    timer.reportScsi();
    // Both tests are needed: when the features were read but lack the permission bit, the status
    // is still success although nothing was sent.
    return permission.permitted && accepted;
}

bool ConcreteSCSIDevice::rescan()
{
    unsigned char nothing[10] = {};
    uint32_t length = sizeof nothing;
    if (CachedOstrelSetObjectInfo(handle_, OSTREL_SET_RESCAN, 0, nothing, &length) != OSTREL_STATUS_SUCCESS)
        return false;
    // The copy holds the same handle, so the scan reaches the controller that the library has just
    // rescanned.
    ConcreteSCSIDevice controller(*this);
    QRIVScan scan;
    return scan.execute(controller);
}
