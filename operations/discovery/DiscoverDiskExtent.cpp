/*
 * Turns the library's extent objects below a logical drive into child devices of that drive. The
 * visit enumerates the objects by index, has each one's record read into a zeroed buffer, and
 * converts that record into a device whose offset and size are counted in blocks. An object that
 * cannot be read yields a null device, which the visit leaves out, so one bad extent does not cost
 * the others.
 */
#include "operations/discovery/DiscoverDiskExtent.h"

#include "operations/common/OperationVocabulary.h"

#include "foundation/TextUtilities.h"
#include "platform/ostrel/include/ostrel.h"
#include "schema/DiskExtent.h"
#include "schema/LogicalDrive.h"
#include "transport/cache/CachedOstrelWrappers.h"

#include <cstring>

namespace Operations {

namespace {

constexpr uint64_t kBlock = 512;

void touchCollection(uint32_t collectionClass)
{
    // The status of the open is not looked at, so a collection that cannot be opened does not stop
    // the visit.
    void *collection = nullptr;
    CachedOstrelOpenObject(nullptr, collectionClass, &collection, 0, 0);
    OstrelCloseObject(collection);
}

// The extent's record, or null when the library could not read it.
Core::DevicePtr readExtent(void *extent)
{
    OSTREL_DISK_EXTENT_INFO info;
    std::memset(&info, 0, sizeof info);
    // Must follow the zeroing, which would reset it to 0; MakeDiskExtent takes the mount point
    // only if this field still reads 1 after the call.
    info.mountPointValid = 1;
    uint32_t length = sizeof info;
    if (CachedOstrelGetObjectInfo(extent, OSTREL_INFO_DISK_EXTENT, 0, &info, &length) != OSTREL_STATUS_SUCCESS)
        return Core::DevicePtr();
    return DiscoverDiskExtent::MakeDiskExtent(info);
}

} // namespace

Core::DevicePtr DiscoverDiskExtent::MakeDiskExtent(const OSTREL_DISK_EXTENT_INFO &record)
{
    // The mount point is read within its field, whether or not the library ended it.
    const Common::string mountPoint = record.mountPointValid == 1
                                          ? Common::fromFixedField(record.mountPoint, sizeof record.mountPoint)
                                          : Common::string();
    // The divisions drop any remainder: an offset of 1,048,576 becomes block 2048, and a size of
    // 1,000 becomes 1.
    return Core::DevicePtr(
        new Schema::DiskExtent(record.number, record.offset / kBlock, record.size / kBlock, mountPoint));
}

DiscoverDiskExtent::DiscoverDiskExtent() : Core::DeviceOperation(7)
{
}

Common::string DiscoverDiskExtent::GetName()
{
    return OPERATION_DISCOVER_DISK_EXTENTS;
}

int DiscoverDiskExtent::GetKind()
{
    return KIND_DISCOVER;
}

Core::OperationReturn DiscoverDiskExtent::Visit(Schema::LogicalDrive &drive)
{
    touchCollection(OSTREL_CLASS_ARRAY_CONTROLLERS);
    touchCollection(OSTREL_CLASS_HOST_BUS_ADAPTERS);
    void *handle = static_cast<ConcreteSCSIDevice &>(drive).getHandle();
    for (uint32_t index = 0; index < kMostIndexes; ++index) {
        void *extent = nullptr;
        const uint32_t answer = CachedOstrelEnumObject(handle, OSTREL_CLASS_DISK_EXTENT, index, &extent, 0, 0);
        if (answer == OSTREL_STATUS_NO_MORE_OBJECTS)
            break;
        // A failed index is skipped, not taken as the end: if index 3 fails, index 4 is still
        // asked for.
        if (answer != OSTREL_STATUS_SUCCESS)
            continue;
        Core::DevicePtr made = readExtent(extent);
        if (made.get() != nullptr)
            drive.AddChildDevice(made);
    }
    return Core::OperationReturn();
}

} // namespace Operations
