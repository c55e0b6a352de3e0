/*
 * Builds one device below the root for each controller that the library lists as failed, from the
 * library's host-device record for its handle. Visit walks the handles and createDevice fills and
 * publishes each device. The order in createDevice matters: the controller name is looked up from
 * the subsystem id read back from the device, so the location and board id are published before
 * it. Nothing is kept between two controllers.
 */
#include "operations/discovery/DiscoverFailedArrayController.h"

#include "operations/common/AttributeWriter.h"
#include "operations/discovery/BootControllerQuery.h"
#include "operations/discovery/ControllerIdentification.h"
#include "operations/common/ControllerVocabulary.h"
#include "operations/discovery/HostLocation.h"
#include "operations/discovery/LibraryRecordIterator.h"
#include "operations/common/OperationVocabulary.h"
#include "operations/discovery/switches/DiscoveryMask.h"

#include "schema/FailedArrayController.h"
#include "schema/ModRoot.h"

#include "foundation/NumberText.h"

#include <cstdint>
#include <optional>

namespace Operations {

namespace {

constexpr uint32_t busTypeEisa = 1;
constexpr uint32_t slotLocation = 1;

const FlagAttribute bootController = {ATTR_NAME_IS_BOOT_CONTROLLER, ATTR_VALUE_IS_BOOT_CONTROLLER_TRUE,
                                      ATTR_VALUE_IS_BOOT_CONTROLLER_FALSE};

// Unlike a working controller's, an unknown bus counts as PCI here.
uint32_t failedBoardId(const OSTREL_HOST_DEVICE_INFO &info)
{
    // Bus type 1 takes the EISA board id; every other value takes the PCI one.
    return info.busType == busTypeEisa ? info.eisaBoardId : info.pciBoardId;
}

void publishBootController(AttributeWriter &writer, const OSTREL_HOST_DEVICE_INFO &info, uint32_t boardId)
{
    // The boot query is keyed by slot number, so a controller located in another way gets no boot
    // attribute.
    if (info.locationKind != slotLocation)
        return;
    // No answer is not the same as "false": the attribute is then left out.
    const std::optional<bool> first = queryBootController(static_cast<uint8_t>(info.slot), boardId);
    if (first.has_value())
        writer.flag(bootController, *first);
}

} // namespace

DiscoverFailedArrayController::DiscoverFailedArrayController() : Core::DeviceOperation(7)
{
}

Common::string DiscoverFailedArrayController::GetName()
{
    return OPERATION_DISCOVER_FAILED_ARRAY_CONTROLLERS;
}

int DiscoverFailedArrayController::GetKind()
{
    return KIND_DISCOVER;
}

Core::OperationReturn DiscoverFailedArrayController::Visit(Schema::ModRoot &root)
{
    // The iterator has to outlive the loop, as it also reads the record of each handle.
    const LibraryRecordIterator<OSTREL_HOST_DEVICE_INFO> failed(
        OSTREL_CLASS_ARRAY_CONTROLLERS, OSTREL_CLASS_FAILED_CONTROLLER, OSTREL_INFO_HOST_DEVICE);
    for (void *handle : failed)
        createDevice(root, failed.getRecord(handle), handle);
    return Core::OperationReturn();
}

void DiscoverFailedArrayController::createDevice(Schema::ModRoot &root, const OSTREL_HOST_DEVICE_INFO &info,
                                                 void *handle)
{
    // The handle's numeric value, written as text, is what the device is constructed with, so two
    // failed controllers with equal records still differ.
    const Core::DevicePtr controller(new Schema::FailedArrayController(
        Common::toString(static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(handle)))));
    const uint32_t boardId = failedBoardId(info);
    AttributeWriter writer(*controller);
    // 255 is left out; slot 0 is published like the others.
    if (info.bladeSlot != 255)
        writer.number(ATTR_NAME_BLADE_SLOT, info.bladeSlot);
    publishPciLocation(*controller, info);
    publishSlotLocation(*controller, info);
    publishBootController(writer, info, boardId);
    publishBoardId(*controller, boardId);
    // Has to follow the publishing calls above, because the subsystem id is taken from the device
    // and not from the record.
    const Common::string name = identifyController(controller->GetAttribute(ATTR_NAME_SUBSYSTEM_ID));
    // A name that the mask rejects is left out, but the controller is still published.
    if (isControllerNameDiscoveryAllowed(name))
        writer.text(ATTR_NAME_CONTROLLER_NAME, name);
    if (info.lockupCode != 0)
        writer.number(ATTR_NAME_FAILED_ARRAY_CONTROLLER_LOCKUP_CODE, info.lockupCode);
    Publish(&root, controller);
}

} // namespace Operations
