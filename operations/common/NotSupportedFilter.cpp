/*
 * Gives the same refusal for every device, without looking at the device passed in.
 */
#include "operations/common/NotSupportedFilter.h"

#include "core/Vocabulary.h"

namespace Operations {

Core::FilterReturn NotSupportedFilter::Evaluate(Core::DevicePtr)
{
    return Core::FilterReturn(ATTR_VALUE_UNAVAILABLE_REASON_NOT_SUPPORTED);
}

} // namespace Operations
