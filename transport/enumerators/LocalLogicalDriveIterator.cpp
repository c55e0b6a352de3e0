/*
 * Fills itself on construction with the controller's local logical drives.
 */
#include "transport/enumerators/LocalLogicalDriveIterator.h"

LocalLogicalDriveIterator::LocalLogicalDriveIterator(void *controller)
{
    enumerateDrives(controller, OSTREL_CLASS_LOCAL_LOGICAL_DRIVE);
}
