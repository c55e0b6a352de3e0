#include "operations/flash/WriteFlashArrayControllerFirmware.h"

#include "operations/common/ArgumentCapability.h"
#include "operations/common/BackgroundActivityPause.h"
#include "operations/flash/FirmwareFileArgument.h"
#include "operations/flash/ControllerFlashVocabulary.h"
#include "operations/flash/FlashCommandTraits.h"
#include "operations/flash/ImageArgument.h"
#include "operations/flash/LogFlashMessage.h"
#include "operations/flash/WriteFlashArrayControllerFirmwareFilter.h"

#include "operations/common/ControllerVocabulary.h"
#include "operations/common/Vocabulary.h"

#include "commands/CommandRunners.h"
#include "commands/ControllerCommand.h"
#include "commands/WriteCommandTraits.h"
#include "core/AttributePublisher.h"
#include "core/Vocabulary.h"
#include "schema/ArrayController.h"

#include <algorithm>

namespace Operations {
namespace {

constexpr std::size_t PIECE_SIZE = 16384;
// Piece count and numbers travel in 16 bits.
constexpr uint64_t MAXIMUM_PIECES = 0xFFFF;
constexpr uint64_t MAXIMUM_IMAGE = MAXIMUM_PIECES * PIECE_SIZE;
constexpr uint32_t FLASH_WITH_VUXO = 2;

// From bit 31 down: count high, number high, count low, number low.
uint32_t pieceParameter(uint16_t count, uint16_t number)
{
    return static_cast<uint32_t>(count >> 8) << 24 | static_cast<uint32_t>(number >> 8) << 16 |
           static_cast<uint32_t>(count & 0xFF) << 8 | static_cast<uint32_t>(number & 0xFF);
}

// Housekeeping: whether the controller took it is not looked at.
template <class Trait>
void sendUnchecked(Schema::ArrayController &controller)
{
    NoTransferControllerCommand<Trait> command(0, 0);
    command.execute(controller);
}

void collectPieces(Schema::ArrayController &controller, std::span<const uint8_t> image, Core::OperationReturn &result)
{
    // Counted wider than the 16 bits they travel in: the largest count is the widest value, and a
    // counter of its own width would wrap past it and never end.
    const std::size_t count = (image.size() + PIECE_SIZE - 1) / PIECE_SIZE;
    for (std::size_t number = 1; number <= count && result.IsSuccess(); ++number) {
        const std::size_t offset = (number - 1) * PIECE_SIZE;
        const std::span<const uint8_t> piece = image.subspan(offset, std::min(PIECE_SIZE, image.size() - offset));
        SetControllerCommand<CollectBufferTrait> command(
            payloadOf<_COLLECT_BUFFER_PAYLOAD>(piece),
            pieceParameter(static_cast<uint16_t>(count), static_cast<uint16_t>(number)), 0);
        runBmicCommand(command, &controller, result);
    }
}

} // namespace

WriteFlashArrayControllerFirmware::WriteFlashArrayControllerFirmware() : Core::DeviceOperation(7)
{
}

Common::string WriteFlashArrayControllerFirmware::GetName()
{
    return OPERATION_WRITE_FLASH_ARRAY_CONTROLLER_FIRMWARE;
}

int WriteFlashArrayControllerFirmware::GetKind()
{
    return KIND_WRITE;
}

Core::FilterPtr WriteFlashArrayControllerFirmware::pFilterImpl() const
{
    return Core::FilterPtr(new WriteFlashArrayControllerFirmwareFilter());
}

Core::CapabilityPtr WriteFlashArrayControllerFirmware::GetCapability(Core::DevicePtr device)
{
    Core::CapabilityPtr root = firmwareFileCapability();
    const bool offersVuxo =
        device->HasAttributeValue(ATTR_NAME_CONTROLLER_NAME, ATTR_VALUE_CONTROLLER_NAME_MORVANE) &&
        device->HasPrivateAttributeValue(ATTR_NAME_IS_VUXO_SUPPORTED, ATTR_VALUE_IS_VUXO_SUPPORTED_TRUE);
    if (!offersVuxo)
        return root;
    Core::CapabilityPtr vuxo = closedTextArgument(ATTR_NAME_VUXO);
    PublishCapability(vuxo.get(), argumentValue(ATTR_VALUE_VUXO_ENABLE, false));
    PublishCapability(vuxo.get(), argumentValue(ATTR_VALUE_VUXO_DISABLE, true, true));
    PublishCapability(root.get(), vuxo);
    return root;
}

Core::OperationReturn WriteFlashArrayControllerFirmware::Visit(Schema::ArrayController &controller)
{
    Core::OperationReturn result{Common::string(ATTR_VALUE_STATUS_SUCCESS)};
    if (!requireArguments(*this, {ATTR_NAME_BUFFER_ADDRESS, ATTR_NAME_BUFFER_SIZE}, result))
        return result;
    const std::optional<std::span<const uint8_t>> image = readImageArgument(*this, MAXIMUM_IMAGE, result);
    if (!image)
        return result;
    // A caller of the library has nobody else to resume what the flash paused: it resumes on every
    // path, also after a refused pause, which a failing command status does not show undone.
    if (pauseBackgroundActivity(controller, 0, result)) {
        sendUnchecked<FreeCollectedBufferTrait>(controller);
        collectPieces(controller, *image, result);
        const uint32_t option = GetArgument(ATTR_NAME_VUXO) == ATTR_VALUE_VUXO_ENABLE ? FLASH_WITH_VUXO : 0;
        NoTransferControllerCommand<FlashControllerFirmwareTrait> flash(option, 0);
        runBmicCommand(flash, &controller, result);
    }
    resumeBackgroundActivity(controller, 0, result);
    return result;
}

} // namespace Operations
