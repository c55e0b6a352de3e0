/*
 * Flashes the cache module from an image in the caller's memory. Visit requires the buffer address
 * and size, turns them into a view of the image, and sends that view to the controller as one
 * command. Each check returns early with the shared result, so nothing is sent unless both have
 * passed.
 */
#include "operations/flash/WriteFlashFBWC.h"

#include "operations/common/ArgumentCapability.h"
#include "operations/flash/FirmwareFileArgument.h"
#include "operations/flash/ControllerFlashVocabulary.h"
#include "operations/flash/FlashCommandTraits.h"
#include "operations/flash/ImageArgument.h"
#include "operations/flash/WriteFlashFBWCFilter.h"

#include "commands/CommandRunners.h"
#include "commands/ControllerCommand.h"
#include "core/Vocabulary.h"
#include "schema/ArrayController.h"

#include <cstdint>

namespace Operations {
namespace {

// The size travels as a signed 32-bit number.
constexpr uint64_t MAXIMUM_IMAGE = INT32_MAX;

} // namespace

WriteFlashFBWC::WriteFlashFBWC() : Core::DeviceOperation(7)
{
}

Common::string WriteFlashFBWC::GetName()
{
    return OPERATION_WRITE_FLASH_FBWC;
}

int WriteFlashFBWC::GetKind()
{
    return KIND_WRITE;
}

Core::FilterPtr WriteFlashFBWC::pFilterImpl() const
{
    return Core::FilterPtr(new WriteFlashFBWCFilter());
}

Core::CapabilityPtr WriteFlashFBWC::GetCapability(Core::DevicePtr)
{
    return firmwareFileCapability();
}

Core::OperationReturn WriteFlashFBWC::Visit(Schema::ArrayController &controller)
{
    Core::OperationReturn result{Common::string(ATTR_VALUE_STATUS_SUCCESS)};
    if (!requireArguments(*this, {ATTR_NAME_BUFFER_ADDRESS, ATTR_NAME_BUFFER_SIZE}, result))
        return result;
    const std::optional<std::span<const uint8_t>> image = readImageArgument(*this, MAXIMUM_IMAGE, result);
    if (!image)
        return result;
    // The image is a span, not a copy, so the caller's buffer must stay valid until the command
    // has run. The size fits the 32-bit cast because reading was limited to MAXIMUM_IMAGE,
    // 2147483647 bytes.
    SetControllerCommand<FlashFBWCTrait> command(payloadOf<_FLASH_FBWC_PAYLOAD>(*image), 0,
                                                 static_cast<uint32_t>(image->size()));
    runBmicCommand(command, &controller, result);
    return result;
}

} // namespace Operations
