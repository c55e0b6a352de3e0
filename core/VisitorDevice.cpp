/*
 * Views the device as an OperationSource and returns Accept's answer unchanged.
 */
#include "core/VisitorDevice.h"

#include "core/Device.h"

namespace Core {

OperationReturn VisitorDevice::Visit(Device *device)
{
    return static_cast<OperationSource *>(device)->Accept(this);
}

} // namespace Core
