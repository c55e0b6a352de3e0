#pragma once

#include "core/OperationList.h"
#include "core/OperationReturn.h"

namespace Core {

class VisitorDevice;

// The operations a device offers now, and the entry through which an operation reaches the visit
// of the device's own type.
class OperationSource {
public:
    virtual OperationList::iterator BeginOperations() = 0;
    virtual OperationList::iterator EndOperations() = 0;
    virtual bool HasOperation(const Common::string &name) = 0;
    // Null when no offered operation has the name.
    virtual DeviceOperationPtr GetOperation(const Common::string &name) = 0;
    virtual ~OperationSource() = default;
    // The visit of the device's schema type, or ATTR_VALUE_STATUS_PERFORM_NOT_REACHABLE.
    virtual OperationReturn Accept(VisitorDevice *visitor) = 0;
};

} // namespace Core
