/*
 * Moves a controller's record to the front of the boot order kept in the system ROM, adding the
 * record first when there is none. The filter decides whether the operation is offered, and Visit
 * tests the driver and slot again before it touches the table. The ControllerOrderTable calls pass
 * no table object between them, so they depend on shared state and on their order: Load, then
 * Find, Append if needed, and finally MoveToFront. A record is identified throughout by slot and
 * subsystem id together.
 */
#include "operations/settings/WriteSetBootController.h"

#include "operations/settings/BootVocabulary.h"
#include "operations/settings/ControllerOrderTable.h"
#include "operations/settings/SystemRomVariables.h"
#include "operations/settings/UnreadRomTable.h"
#include "operations/settings/Vocabulary.h"

#include "operations/common/ControllerVocabulary.h"
#include "operations/common/SetArgumentStatus.h"

#include "core/Device.h"
#include "core/Filter.h"
#include "core/Vocabulary.h"
#include "foundation/NumberText.h"
#include "schema/ArrayController.h"
#include "schema/Vocabulary.h"

namespace Operations {
namespace {

using Collection::ControllerOrderTable;

class WriteSetBootControllerFilter : public Core::Filter {
public:
    Core::FilterReturn Evaluate(Core::DevicePtr device) override
    {
        if (!Collection::IsHealthDriverPresent())
            return Core::FilterReturn(ATTR_VALUE_UNAVAILABLE_REASON_NOT_SUPPORTED);
        // A device without a location attribute passes; only one that states a location other than
        // local is refused.
        if (device->HasAttribute(ATTR_NAME_LOCATION) &&
            !device->HasAttributeValue(ATTR_NAME_LOCATION, ATTR_VALUE_LOCATION_LOCAL))
            return Core::FilterReturn(ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE);
        if (!device->HasAttribute(ATTR_NAME_SLOT) || device->HasAttributeValue(ATTR_NAME_SLOT, ATTR_VALUE_SLOT_UNKNOWN))
            return Core::FilterReturn(ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE);
        // One byte of room is enough, because only the success of the read matters and the byte
        // itself is dropped.
        unsigned char probe = 0;
        uint32_t length = 1;
        if (!Collection::ReadEnvironmentVariable("VZBORD", &probe, length))
            return Core::FilterReturn(ATTR_VALUE_UNAVAILABLE_REASON_EV_NOT_FOUND);
        return Core::FilterReturn();
    }
};

Core::OperationReturn withStatus(const char *status)
{
    return Core::OperationReturn(Common::string(status));
}

} // namespace

WriteSetBootController::WriteSetBootController() : Core::DeviceOperation(7)
{
}

Common::string WriteSetBootController::GetName()
{
    return OPERATION_WRITE_SET_BOOT_CONTROLLER;
}

int WriteSetBootController::GetKind()
{
    return KIND_WRITE;
}

Core::FilterPtr WriteSetBootController::pFilterImpl() const
{
    return Core::FilterPtr(new WriteSetBootControllerFilter());
}

Core::OperationReturn WriteSetBootController::Visit(Schema::ArrayController &controller)
{
    if (!Collection::IsHealthDriverPresent())
        return withStatus(ATTR_VALUE_STATUS_FAILURE);
    if (!controller.HasAttribute(ATTR_NAME_SLOT))
        return withStatus(ATTR_VALUE_STATUS_NOT_SUPPORTED);
    if (controller.HasAttributeValue(ATTR_NAME_SLOT, ATTR_VALUE_SLOT_UNKNOWN)) {
        Core::OperationReturn result = withStatus(ATTR_VALUE_STATUS_FAILURE);
        SetArgumentStatus(ATTR_VALUE_STATUS_ARGUMENT_INVALID, ATTR_NAME_SLOT, result);
        return result;
    }
    // The slot is used modulo 256, and a negative id wraps to its 32-bit pattern, as the ROM's
    // records carry them.
    const auto slot = static_cast<uint8_t>(Common::toInt32(controller.GetAttribute(ATTR_NAME_SLOT)));
    // For example, an id of -1 becomes 4294967295 here, and a slot of 259 became 3 above. The same
    // two reduced values go to every table call below, so search, append and move agree on the
    // record.
    const auto subsystemId = static_cast<uint32_t>(Common::toInt32(controller.GetAttribute(ATTR_NAME_SUBSYSTEM_ID)));
    // A null return means the table was loaded; anything else is the reason, which becomes the
    // result before the table is searched or changed.
    if (const char *unread = ControllerOrderTable::Load())
        return UnreadRomTable(unread);
    if (ControllerOrderTable::Find(slot, subsystemId) < 0) {
        // A new record needs the PCI bus and function as well, so a controller that lacks either
        // cannot be added. One already listed never needs them.
        if (!controller.HasAttribute(ATTR_NAME_PCI_BUS) || !controller.HasAttribute(ATTR_NAME_PCI_FUNCTION))
            return withStatus(ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE);
        ControllerOrderTable::Append(subsystemId, slot, Common::toUInt8(controller.GetAttribute(ATTR_NAME_PCI_BUS)),
                                     Common::toUInt8(controller.GetAttribute(ATTR_NAME_PCI_FUNCTION)));
        // The second search is how a failed append is noticed, since Append's own outcome is not
        // used.
        if (ControllerOrderTable::Find(slot, subsystemId) < 0)
            return withStatus(ATTR_VALUE_UNAVAILABLE_REASON_CONTROLLER_ADD_FAILED);
    }
    // Reached both for a record that was already listed and for one just appended.
    return withStatus(ControllerOrderTable::MoveToFront(slot, subsystemId)
                          ? ATTR_VALUE_STATUS_SUCCESS
                          : ATTR_VALUE_UNAVAILABLE_REASON_CONTROLLER_SET_FAILED);
}

} // namespace Operations
