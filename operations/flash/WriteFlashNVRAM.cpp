/*
 * Writes an NVRAM image from the caller's memory to a controller with one pass-through command.
 * Visit needs an I2C id besides the buffer address and size, and builds the command only once both
 * image and id have been read. The capability and the filter rest on code shared under the NVRAM
 * names.
 */
#include "operations/flash/WriteFlashNVRAM.h"

#include "operations/common/ArgumentCapability.h"
#include "operations/flash/FirmwareFileArgument.h"
#include "operations/flash/ControllerFlashVocabulary.h"
#include "operations/flash/FlashCommandTraits.h"
#include "operations/flash/ImageArgument.h"
#include "operations/flash/NVRAMArguments.h"
#include "operations/flash/NVRAMCapability.h"
#include "operations/flash/NVRAMFilter.h"

#include "commands/CommandRunners.h"
#include "commands/ControllerCommand.h"
#include "core/Vocabulary.h"
#include "schema/ArrayController.h"

#include <cstdint>

namespace Operations {
namespace {

// The size travels as a signed 32-bit number.
constexpr uint64_t MAXIMUM_IMAGE = INT32_MAX;

// Adds nothing to NVRAMFilter, so a change there also changes when this flash is offered.
class WriteFlashNVRAMFilter : public NVRAMFilter {};

} // namespace

WriteFlashNVRAM::WriteFlashNVRAM() : Core::DeviceOperation(7)
{
}

Common::string WriteFlashNVRAM::GetName()
{
    return OPERATION_WRITE_FLASH_NVRAM;
}

int WriteFlashNVRAM::GetKind()
{
    return KIND_WRITE;
}

Core::FilterPtr WriteFlashNVRAM::pFilterImpl() const
{
    return Core::FilterPtr(new WriteFlashNVRAMFilter());
}

Core::CapabilityPtr WriteFlashNVRAM::GetCapability(Core::DevicePtr device)
{
    // The shared builder receives the firmware file argument, which is this operation's own
    // contribution to the capability.
    return buildNVRAMCapability(device, firmwareFileArgument());
}

Core::OperationReturn WriteFlashNVRAM::Visit(Schema::ArrayController &controller)
{
    Core::OperationReturn result{Common::string(ATTR_VALUE_STATUS_SUCCESS)};
    if (!requireArguments(*this, {ATTR_NAME_BUFFER_ADDRESS, ATTR_NAME_BUFFER_SIZE, ATTR_NAME_BMIC_I2C_ID}, result))
        return result;
    const std::optional<std::span<const uint8_t>> image = readImageArgument(*this, MAXIMUM_IMAGE, result);
    if (!image)
        return result;
    // The id is read after the image, so when both are bad the image decides the result and the id
    // is not looked at.
    const std::optional<uint8_t> id = readI2CId(*this, result);
    if (!id)
        return result;
    // The id travels inside the parameter, the image as payload and its length separately.
    SetControllerCommand<NVRAMPassThroughTrait> command(payloadOf<_NVRAM_PASS_THROUGH_PAYLOAD>(*image),
                                                        nvramParameter(*id, true),
                                                        static_cast<uint32_t>(image->size()));
    runBmicCommand(command, &controller, result);
    return result;
}

} // namespace Operations
