/*
 * Sends a carrier firmware image to the controller behind a drive in a single command. Visit
 * checks that the buffer arguments are present, reads the image, packs the drive's device number
 * into the command and runs it. One result object is handed through these steps, and a missing
 * argument or unreadable image returns it before any command is built.
 */
#include "operations/flash/WriteFlashDrivePellisCarrier.h"

#include "operations/common/ArgumentCapability.h"
#include "operations/flash/FirmwareFileArgument.h"
#include "operations/flash/CarrierController.h"
#include "operations/flash/ControllerFlashVocabulary.h"
#include "operations/flash/FlashCommandTraits.h"
#include "operations/flash/ImageArgument.h"
#include "operations/flash/WriteFlashDrivePellisCarrierFilter.h"

#include "commands/CommandRunners.h"
#include "commands/ControllerCommand.h"
#include "core/Vocabulary.h"
#include "foundation/NumberText.h"
#include "schema/PhysicalDrive.h"
#include "schema/Vocabulary.h"

#include <cstdint>

namespace Operations {
namespace {

// The size travels as a signed 32-bit number.
constexpr uint64_t MAXIMUM_IMAGE = INT32_MAX;
// Bit 16 of the command parameter, clear of the device number's low byte in bits 24 to 31, so the
// two can be joined with OR.
constexpr uint32_t CARRIER_TARGET = 1u << 16;

// Read at its full 16 bits; a drive without it counts as number 0.
uint16_t deviceNumberOf(const Core::Device &drive)
{
    if (!drive.HasAttribute(ATTR_NAME_DEVICE_NUMBER))
        return 0;
    return Common::toUInt16(drive.GetAttribute(ATTR_NAME_DEVICE_NUMBER));
}

} // namespace

WriteFlashDrivePellisCarrier::WriteFlashDrivePellisCarrier() : Core::DeviceOperation(7)
{
}

Common::string WriteFlashDrivePellisCarrier::GetName()
{
    return OPERATION_WRITE_FLASH_DRIVE_PELLIS_CARRIER;
}

int WriteFlashDrivePellisCarrier::GetKind()
{
    return KIND_WRITE;
}

Core::FilterPtr WriteFlashDrivePellisCarrier::pFilterImpl() const
{
    return Core::FilterPtr(new WriteFlashDrivePellisCarrierFilter());
}

Core::CapabilityPtr WriteFlashDrivePellisCarrier::GetCapability(Core::DevicePtr)
{
    return firmwareFileCapability();
}

Core::OperationReturn WriteFlashDrivePellisCarrier::Visit(Schema::PhysicalDrive &drive)
{
    Core::OperationReturn result{Common::string(ATTR_VALUE_STATUS_SUCCESS)};
    if (!requireArguments(*this, {ATTR_NAME_BUFFER_ADDRESS, ATTR_NAME_BUFFER_SIZE}, result))
        return result;
    // The limit passed here is what lets the size be narrowed to 32 bits for the command below.
    const std::optional<std::span<const uint8_t>> image = readImageArgument(*this, MAXIMUM_IMAGE, result);
    if (!image)
        return result;
    const uint16_t number = deviceNumberOf(drive);
    // The 16-bit number is split: its low byte goes to the top of the parameter, its high byte is
    // passed separately. Number 0x0123 gives parameter 0x23010000 and a separate 0x01; dropping
    // the high byte would make it look like drive 0x0023.
    const uint32_t parameter = static_cast<uint32_t>(number & 0xFF) << 24 | CARRIER_TARGET;
    SetControllerCommand<FlashDrivePellisCarrierTrait> command(payloadOf<_FLASH_DRIVE_PELLIS_CARRIER_PAYLOAD>(*image),
                                                               parameter, static_cast<uint8_t>(number >> 8),
                                                               static_cast<uint32_t>(image->size()));
    runBmicCommand(command, carrierController(drive.GetSharedThis()), result);
    return result;
}

} // namespace Operations
