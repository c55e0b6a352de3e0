/*
 * Chooses the physical-drive class and leaves everything else to the DriveNumberIterator
 * constructor.
 */
#include "transport/enumerators/PhysicalDriveIterator.h"

#include "platform/ostrel/include/ostrel.h"

PhysicalDriveIterator::PhysicalDriveIterator(void *controller)
    : DriveNumberIterator(controller, OSTREL_CLASS_PHYSICAL_DRIVE)
{
}
