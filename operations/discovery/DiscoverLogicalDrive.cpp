/*
 * Hangs logical drive children below an array, from one of two sources. Visit asks
 * startedElsewhere which applies: fromRecords turns the array's stored records into drives, while
 * fromLibrary enumerates the controlling device's drives afresh and filters them by the array's
 * map. Both build the child through logicalDrive, so it is put together the same way whichever
 * source named it.
 */
#include "operations/discovery/DiscoverLogicalDrive.h"

#include "operations/common/OperationVocabulary.h"

#include "core/ReenumerateContext.h"
#include "schema/Array.h"
#include "schema/FindController.h"
#include "schema/LogicalDrive.h"
#include "transport/ConcreteBMICDevice.h"
#include "transport/enumerators/LocalLogicalDriveIterator.h"

namespace Operations {

namespace {

bool startedElsewhere(const Core::ReenumerateContextPtr &context, Schema::Array &array)
{
    // Without a context or a source id nothing says that the run began elsewhere, so the stored
    // records are used.
    if (context.get() == nullptr || !context->Has(ATTR_NAME_REENUMERATE_SOURCE_DEVICE_ID))
        return false;
    return context->Get(ATTR_NAME_REENUMERATE_SOURCE_DEVICE_ID) != array.GetUniqueId();
}

Core::DevicePtr logicalDrive(unsigned short number, void *handle, bool inUse, const Common::string &name)
{
    OstrelDeviceRecord record;
    record.handle = handle;
    return Core::DevicePtr(new Schema::LogicalDrive(number, record, inUse, name));
}

void fromLibrary(Schema::Array &array)
{
    Core::DevicePtr controlling = Schema::FindController(array.GetParent());
    auto *bmic = dynamic_cast<ConcreteBMICDevice *>(controlling.get());
    // An array whose controlling device is missing or is no ConcreteBMICDevice gets no children,
    // and the visit still succeeds.
    if (bmic == nullptr)
        return;
    LocalLogicalDriveIterator drives(bmic->getHandle());
    for (void *drive : drives) {
        const unsigned short number = drives.getLogicalDriveNumber(drive);
        // The drives come from the controlling device, not from this array, so those outside the
        // map are skipped. The range test must come first: it keeps IsSet from being asked for a
        // bit beyond the map.
        if (number >= array.GetLogicalDrives().BitCount() || !array.GetLogicalDrives().IsSet(number))
            continue;
        array.AddChildDevice(logicalDrive(number, drive, drives.getInUseFlag(drive) != 0, drives.getLabel(drive)));
    }
}

void fromRecords(Schema::Array &array)
{
    // A copy: adding children must not walk the list it changes.
    const Schema::Array::LogicalDriveRecordList records = array.GetLogicalDriveRecords();
    for (const Schema::Array::LogicalDriveRecord &record : records)
        array.AddChildDevice(logicalDrive(record.driveNumber, record.handle, record.inUseByOS != 0, record.accessName));
}

} // namespace

DiscoverLogicalDrive::DiscoverLogicalDrive() : Core::DeviceOperation(7)
{
}

Common::string DiscoverLogicalDrive::GetName()
{
    return OPERATION_DISCOVER_LOGICAL_DRIVES;
}

int DiscoverLogicalDrive::GetKind()
{
    return KIND_DISCOVER;
}

Core::OperationReturn DiscoverLogicalDrive::Visit(Schema::Array &array)
{
    if (startedElsewhere(GetContext(), array))
        fromLibrary(array);
    else
        fromRecords(array);
    return Core::OperationReturn();
}

} // namespace Operations
