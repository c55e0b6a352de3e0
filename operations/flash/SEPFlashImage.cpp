#include "operations/flash/SEPFlashImage.h"

#include "operations/flash/FlashVocabulary.h"

#include "operations/common/SetArgumentStatus.h"

#include "core/Vocabulary.h"

#include <charconv>
#include <cstring>

namespace {

// The whole text as a decimal number; anything else (empty, a sign, trailing characters, too
// many digits) is no number.
bool parseDecimal(const Common::string &text, uint64_t &value)
{
    const char *first = text.c_str();
    const char *last = first + std::strlen(first);
    const std::from_chars_result parsed = std::from_chars(first, last, value);
    return first != last && parsed.ec == std::errc() && parsed.ptr == last;
}

} // namespace

void checkSEPFlashImagePresent(const Core::DeviceOperation &operation, Core::OperationReturn &result)
{
    for (const char *name : {ATTR_NAME_BUFFER_ADDRESS, ATTR_NAME_BUFFER_SIZE}) {
        if (!operation.HasArgument(name))
            Operations::SetArgumentStatus(ATTR_VALUE_STATUS_ARGUMENT_MISSING, name, result);
    }
}

SEPFlashImage readSEPFlashImage(const Core::DeviceOperation &operation, Core::OperationReturn &result)
{
    SEPFlashImage image;
    if (!result.IsSuccess())
        return image;
    uint64_t size = 0;
    if (!parseDecimal(operation.GetArgument(ATTR_NAME_BUFFER_SIZE), size) || size == 0 || size > kMaxSEPImageSize) {
        Operations::SetArgumentStatus(ATTR_VALUE_STATUS_ARGUMENT_INVALID, ATTR_NAME_BUFFER_SIZE, result);
        return image;
    }
    uint64_t address = 0;
    if (!parseDecimal(operation.GetArgument(ATTR_NAME_BUFFER_ADDRESS), address) || address == 0 ||
        address > UINTPTR_MAX) {
        Operations::SetArgumentStatus(ATTR_VALUE_STATUS_ARGUMENT_INVALID, ATTR_NAME_BUFFER_ADDRESS, result);
        return image;
    }
    image.bytes = reinterpret_cast<const unsigned char *>(static_cast<uintptr_t>(address));
    image.size = static_cast<uint32_t>(size);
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
    uint64_t read = 0;
    if (!parseDecimal(operation.GetArgument(name), read) || read > maximum) {
        Operations::SetArgumentStatus(ATTR_VALUE_STATUS_ARGUMENT_INVALID, name, result);
        return false;
    }
    value = read;
    return true;
}
