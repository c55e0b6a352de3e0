/*
 * Adds nothing to DriveNumberIterator beyond choosing the tape-drive class.
 */
#include "transport/enumerators/TapeDriveIterator.h"

#include "platform/ostrel/include/ostrel.h"

TapeDriveIterator::TapeDriveIterator(void *controller) : DriveNumberIterator(controller, OSTREL_CLASS_TAPE_DRIVE)
{
}
