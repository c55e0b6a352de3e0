#pragma once

#include "foundation/List.h"
#include "foundation/SharedPtr.h"

namespace Core {

class DeviceAssociation;

using DeviceAssociationPtr = Common::shared_ptr<DeviceAssociation>;
using DeviceAssociationList = Common::list<DeviceAssociationPtr>;

// A holder of associations: a device.
class DeviceAssociationSubscriber {
public:
    virtual ~DeviceAssociationSubscriber() = default;
    virtual bool AddAssociation(DeviceAssociationPtr association) = 0;
    // The position that followed the removed entry.
    virtual DeviceAssociationList::iterator RemoveAssociationEntry(DeviceAssociationPtr association) = 0;
};

} // namespace Core
