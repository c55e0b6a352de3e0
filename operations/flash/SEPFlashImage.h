#pragma once

#include "core/DeviceOperation.h"
#include "core/OperationReturn.h"

#include <cstdint>

// The firmware image that a processor flash names by its arguments: the address of its first byte
// in this process (full width) and its length.
struct SEPFlashImage {
    const unsigned char *bytes = nullptr;
    uint32_t size = 0;
};

// The largest image the download can place: its buffer offsets are 24-bit.
inline constexpr uint32_t kMaxSEPImageSize = 0x1000000;

// Marks each of ATTR_NAME_BUFFER_ADDRESS and ATTR_NAME_BUFFER_SIZE that is absent as missing, the
// later one naming itself last.
void checkSEPFlashImagePresent(const Core::DeviceOperation &operation, Core::OperationReturn &result);

// Reads the image of a present pair of arguments. A size that is not a decimal number from 1 to
// kMaxSEPImageSize, or an address that is not a decimal number or is 0, is refused as an invalid
// argument named in the result, before anything is sent; a result that is already a failure is
// left alone.
SEPFlashImage readSEPFlashImage(const Core::DeviceOperation &operation, Core::OperationReturn &result);

// A choice between true and false: true when absent, otherwise only for exactly the TRUE text.
bool readSEPFlashChoice(const Core::DeviceOperation &operation, const char *name, const char *trueText);

// Reads a present numeric argument as a whole decimal number from 0 to the maximum; anything else
// is refused as an invalid argument named in the result. An absent argument, or a result that is
// already a failure, leaves the value and the result alone; the answer says whether it was read.
bool readSEPFlashNumber(const Core::DeviceOperation &operation, const char *name, uint64_t maximum, uint64_t &value,
                        Core::OperationReturn &result);
