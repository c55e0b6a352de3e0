/*
 * Publishes whether an array controller comes first in the controller boot order. The visit takes
 * the slot and board id from the controller's attributes, adjusts the slot text for one board, and
 * passes both to the query that the filter also uses. It reads no hardware identity itself, so
 * both attributes must be set before the operation runs.
 */
#include "operations/discovery/ReadArrayControllerBootableStatus.h"

#include "operations/common/AttributeWriter.h"
#include "operations/common/ControllerVocabulary.h"
#include "operations/common/FlagAttribute.h"
#include "operations/common/OperationVocabulary.h"
#include "operations/discovery/BootControllerQuery.h"
#include "operations/discovery/ReadArrayControllerBootableStatusFilter.h"
#include "operations/discovery/boards/BoardIds.h"

#include "foundation/NumberText.h"
#include "schema/ArrayController.h"

#include <cstdint>

namespace Operations {

namespace {

const FlagAttribute bootController = {ATTR_NAME_IS_BOOT_CONTROLLER, ATTR_VALUE_IS_BOOT_CONTROLLER_TRUE,
                                      ATTR_VALUE_IS_BOOT_CONTROLLER_FALSE};

// This model reports its slot with one trailing character that the boot order does not carry.
constexpr uint32_t trailingSlotCharacterBoard = Boards::findBoardIdRow("OSKVAR")->ids[0];

Common::string bootOrderSlotText(const Common::string &slot, uint32_t boardId)
{
    // The length test keeps a one-character slot whole and stops size() - 1 from wrapping on an
    // empty one; on this board "12" becomes "1".
    if (boardId == trailingSlotCharacterBoard && slot.size() > 1)
        return slot.substr(0, slot.size() - 1);
    return slot;
}

} // namespace

ReadArrayControllerBootableStatus::ReadArrayControllerBootableStatus() : Core::DeviceOperation(7)
{
}

Common::string ReadArrayControllerBootableStatus::GetName()
{
    return OPERATION_READ_ARRAY_CONTROLLER_BOOTABLE_STATUS;
}

int ReadArrayControllerBootableStatus::GetKind()
{
    return KIND_READ;
}

Core::FilterPtr ReadArrayControllerBootableStatus::pFilterImpl() const
{
    return Core::FilterPtr(new ReadArrayControllerBootableStatusFilter());
}

Core::OperationReturn ReadArrayControllerBootableStatus::Visit(Schema::ArrayController &controller)
{
    const uint32_t boardId = static_cast<uint32_t>(Common::toInt32(controller.GetAttribute(ATTR_NAME_SUBSYSTEM_ID)));
    const uint8_t slot = Common::toUInt8(bootOrderSlotText(controller.GetAttribute(ATTR_NAME_SLOT), boardId));
    // A boot order that cannot be read at this point is published as FALSE, not left out.
    AttributeWriter(controller).flag(bootController, queryBootController(slot, boardId).value_or(false));
    return Core::OperationReturn();
}

} // namespace Operations
