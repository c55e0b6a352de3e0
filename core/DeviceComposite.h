#pragma once

#include "core/Device.h"

namespace Core {

// A device that may have children, held in the order they were added. A copy starts without
// children. Destroying it releases them, after dropping the associations below it: devices of one
// tree may link each other both ways, and such a pair would otherwise keep itself alive.
class DeviceComposite : public Device {
public:
    DeviceComposite() = default;
    DeviceComposite(const DeviceComposite &other) : Device(other) {}
    // Drops the associations of every device below before releasing the children.
    ~DeviceComposite() override;

    DeviceList::iterator BeginChildren() override { return children_.begin(); }
    DeviceList::iterator EndChildren() override { return children_.end(); }
    // Appends; called by AddChildDevice under the lock.
    bool AddChild(DevicePtr child) override;
    // Erases the entry holding the same object and answers the position after it; the end
    // position when the device is not a child.
    DeviceList::iterator RemoveChild(DevicePtr child) override;

protected:
    // For a type that keeps its children in an order of its own: links the child just before
    // the position.
    void InsertChild(DeviceList::iterator position, DevicePtr child) { children_.insert(position, child); }

private:
    DeviceList children_;
};

} // namespace Core
