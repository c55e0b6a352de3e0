/*
 * Enumerates the remote logical-drive class, filtered by this class's own accept.
 */
#include "transport/enumerators/RemoteLogicalDriveIterator.h"

RemoteLogicalDriveIterator::RemoteLogicalDriveIterator(void *controller)
{
    enumerateDrives(controller, OSTREL_CLASS_REMOTE_LOGICAL_DRIVE);
}
