#include "transport/enumerators/LogicalDriveIterator.h"

#include "foundation/HexText.h"
#include "foundation/TextUtilities.h"
#include "transport/cache/CachedOstrelWrappers.h"

namespace {

constexpr uint16_t kInUse = 0x0001;

} // namespace

LogicalDriveIterator::LogicalDriveIterator(void *controller)
{
    enumerateDrives(controller, OSTREL_CLASS_LOGICAL_DRIVE);
}

// The first index decides the class: a library that does not offer the local or remote class
// answers 0x80000004, and the plain class is asked from index 0 instead.
void LogicalDriveIterator::enumerateDrives(void *controller, uint32_t driveClass)
{
    touchCollection(OSTREL_CLASS_ARRAY_CONTROLLERS);
    touchCollection(OSTREL_CLASS_HOST_BUS_ADAPTERS);
    if (!libraryReady())
        return;
    void *child = nullptr;
    const uint32_t first = CachedOstrelEnumObject(controller, driveClass, 0, &child, 0, 0);
    uint32_t next = 0;
    if (first == OSTREL_STATUS_NO_MORE_OBJECTS)
        return;
    if (first == OSTREL_STATUS_SUCCESS) {
        visit(child);
        next = 1;
    } else if (first == OSTREL_STATUS_NOT_SUPPORTED) {
        driveClass = OSTREL_CLASS_LOGICAL_DRIVE;
    }
    enumerate(controller, driveClass, next, [this](void *drive) { visit(drive); });
}

void LogicalDriveIterator::visit(void *drive)
{
    OSTREL_LOGICAL_DRIVE_NUMBER_INFO number;
    OSTREL_LOGICAL_DRIVE_INFO record;
    if (!readInfo(drive, OSTREL_INFO_LOGICAL_DRIVE_NUMBER, &number, sizeof number) ||
        !readInfo(drive, OSTREL_INFO_LOGICAL_DRIVE, &record, sizeof record) || !accept(record))
        return;
    keep(drive);
    _LOGICAL_DRIVE_INFO &info = drives_[drive];
    info.number = number.number;
    info.inUse = (record.flags & kInUse) != 0 ? 1 : 0;
    // The label ends at its first zero byte, at the latest where the next field begins.
    info.label = Common::fromFixedField(record.label, sizeof record.label);
    info.identifier = Common::toHexString(record.identifier, sizeof record.identifier, "");
    info.enclosureProductId = Common::string(record.enclosureProductId, sizeof record.enclosureProductId);
    info.enclosureWWID = Common::toHexString(record.enclosureWwid, sizeof record.enclosureWwid, "");
    info.remote = record.remote != 0 ? 1 : 0;
}
