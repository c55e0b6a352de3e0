/*
 * Turns the text arguments of a processor flash into an image, choices and numbers. The readers
 * that take a result do nothing once it holds a failure, so a caller can run them in sequence and
 * check once at the end, with the first fault kept.
 */
#include "operations/flash/SEPFlashImage.h"

#include "operations/common/ArgumentNumber.h"
#include "operations/flash/FlashVocabulary.h"
#include "operations/flash/ImageArgument.h"

#include "operations/common/SetArgumentStatus.h"

#include "core/Vocabulary.h"

void checkSEPFlashImagePresent(const Core::DeviceOperation &operation, Core::OperationReturn &result)
{
    Operations::requireArguments(operation, {ATTR_NAME_BUFFER_ADDRESS, ATTR_NAME_BUFFER_SIZE}, result);
}

SEPFlashImage readSEPFlashImage(const Core::DeviceOperation &operation, Core::OperationReturn &result)
{
    // Every failure returns this null, zero-length image, so the result must be checked before the
    // bytes are used.
    SEPFlashImage image;
    if (!result.IsSuccess())
        return image;
    const std::optional<std::span<const uint8_t>> bytes =
        Operations::readImageArgument(operation, kMaxSEPImageSize, result);
    if (!bytes)
        return image;
    image.bytes = bytes->data();
    // The cast loses nothing: the size was limited to 0x1000000, well within 32 bits.
    image.size = static_cast<uint32_t>(bytes->size());
    return image;
}

bool readSEPFlashChoice(const Core::DeviceOperation &operation, const char *name, const char *trueText)
{
    return !operation.HasArgument(name) || operation.GetArgument(name) == trueText;
}

bool readSEPFlashNumber(const Core::DeviceOperation &operation, const char *name, uint64_t maximum, uint64_t &value,
                        Core::OperationReturn &result)
{
    if (!operation.HasArgument(name) || !result.IsSuccess())
        return false;
    const std::optional<uint64_t> read = Operations::wholeDecimal(operation.GetArgument(name).c_str(), maximum);
    if (!read) {
        Operations::SetArgumentStatus(ATTR_VALUE_STATUS_ARGUMENT_INVALID, name, result);
        return false;
    }
    // Written only on success, so a default the caller stored beforehand survives an absent or
    // refused argument.
    value = *read;
    return true;
}
