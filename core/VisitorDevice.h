#pragma once

#include "core/OperationReturn.h"

namespace Core {

class Device;

// How an operation is applied to a device. The default hands the visitor to the device's
// operation source, whose schema type turns it into the visit of its own visitor interface or
// answers ATTR_VALUE_STATUS_PERFORM_NOT_REACHABLE.
class VisitorDevice {
public:
    virtual ~VisitorDevice() = default;
    virtual OperationReturn Visit(Device *device);
};

} // namespace Core
