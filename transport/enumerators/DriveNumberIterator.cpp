/*
 * Collects the drives of the class that the derived type passes in, during construction, and maps
 * each kept handle to its library drive number.
 */
#include "transport/enumerators/DriveNumberIterator.h"

#include "platform/ostrel/include/ostrel.h"

DriveNumberIterator::DriveNumberIterator(void *controller, uint32_t driveClass)
{
    touchCollection(OSTREL_CLASS_ARRAY_CONTROLLERS);
    touchCollection(OSTREL_CLASS_HOST_BUS_ADAPTERS);
    if (!libraryReady())
        return;
    enumerate(controller, driveClass, 0, [this](void *drive) { visit(drive); });
}

void DriveNumberIterator::visit(void *drive)
{
    OSTREL_DRIVE_NUMBER_INFO number;
    // A drive without a readable number is left out.
    if (!readInfo(drive, OSTREL_INFO_DRIVE_NUMBER, &number, sizeof number))
        return;
    keep(drive);
    numbers_[drive] = number.number;
}
