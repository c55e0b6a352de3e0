/*
 * Forwards each availability question unchanged to the derived filter's Evaluate.
 */
#include "core/Filter.h"

#include "core/Device.h"

namespace Core {

FilterReturn Filter::Apply(const DevicePtr &device)
{
    return Evaluate(device);
}

} // namespace Core
