/*
 * Reads a device attribute as a whole decimal of up to UINT64_MAX, so a caller cannot tell a
 * missing number from a real 0.
 */
#include "operations/configuration/AttributeNumber.h"

#include "operations/common/ArgumentNumber.h"

namespace Operations {

uint64_t attributeNumber(const Core::AttributeSource &device, const char *name)
{
    return wholeDecimal(device.GetAttribute(name).c_str(), UINT64_MAX).value_or(0);
}

} // namespace Operations
