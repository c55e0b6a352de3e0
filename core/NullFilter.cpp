/*
 * Answers with a default FilterReturn, which is available, without looking at the device.
 */
#include "core/NullFilter.h"

namespace Core {

FilterReturn NullFilter::Evaluate(DevicePtr)
{
    return FilterReturn();
}

} // namespace Core
