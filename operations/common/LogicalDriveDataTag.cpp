/*
 * Chooses the tag from the type of the controller found for the drive; a drive with no controller
 * gets 1, as does any type but storage system.
 */
#include "operations/common/LogicalDriveDataTag.h"

#include "core/Vocabulary.h"
#include "schema/FindController.h"
#include "schema/LogicalDrive.h"
#include "schema/Vocabulary.h"

namespace Operations {

uint32_t logicalDriveDataTag(Schema::LogicalDrive &drive)
{
    const Core::DevicePtr controller = Schema::FindController(drive.GetSharedThis());
    return controller.get() != nullptr && controller->HasAttributeValue(ATTR_NAME_TYPE, ATTR_VALUE_TYPE_STORAGE_SYSTEM)
               ? 0
               : 1;
}

} // namespace Operations
