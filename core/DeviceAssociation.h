#pragma once

#include "core/Device.h"
#include "core/DeviceSubscriber.h"

#include "foundation/LocalStaticAllocator.h"
#include "foundation/String.h"

namespace Core {

// A named link from one device to others (a logical drive's data drives, a controller's unassigned
// drives). It holds its members by shared pointer, in the order added; adding a member twice lists
// it twice.
class DeviceAssociation : public DeviceSubscriber, public Common::LocalStaticAllocator<DeviceAssociation, 1000, 8> {
public:
    explicit DeviceAssociation(const Common::string &name) : name_(name) {}

    bool AddDevice(DevicePtr device) override;
    // The first entry holding the same object; the end position when it is not listed.
    DeviceList::iterator RemoveDevice(DevicePtr device) override;

    Common::string GetName() const { return name_; }
    DeviceList::iterator BeginDevices() { return devices_.begin(); }
    DeviceList::iterator EndDevices() { return devices_.end(); }
    unsigned GetDeviceCount() const { return devices_.size(); }

private:
    Common::string name_;
    DeviceList devices_;
};

} // namespace Core
