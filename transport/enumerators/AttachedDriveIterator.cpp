/*
 * Collects the drives below a controller during construction, storing the enumeration index and
 * protocol of each one that visit keeps.
 */
#include "transport/enumerators/AttachedDriveIterator.h"

#include "platform/ostrel/include/ostrel.h"

AttachedDriveIterator::AttachedDriveIterator(void *controller)
{
    touchCollection(OSTREL_CLASS_OTHER_CONTROLLERS);
    if (!libraryReady())
        return;
    enumerateWithIndex(controller, OSTREL_CLASS_OTHER_PHYSICAL_DRIVE, 0,
                       [this](uint32_t index, void *drive) { visit(index, drive); });
}

void AttachedDriveIterator::visit(uint32_t index, void *drive)
{
    OSTREL_ATTACHED_DRIVE_INFO record;
    if (!readInfo(drive, OSTREL_INFO_ATTACHED_DRIVE, &record, sizeof record))
        return;
    // Reached only once the record was read, so a drive kept here also gets its entry.
    keep(drive);
    drives_[drive] = {index, record.protocol};
}
