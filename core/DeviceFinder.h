#pragma once

#include "core/AttributeValue.h"
#include "core/Device.h"
#include "core/Filter.h"

namespace Core {

// A search of the tree from one device for the devices that carry given attribute texts, offer
// given operations, pass given filters and hold given associations. A device marked deleted is
// neither returned nor searched through: it hides whatever lies beyond it. Takes no lock of its
// own; every device call takes that device's lock.
class DeviceFinder {
public:
    enum Scope {
        // The root only.
        SCOPE_DEVICE = 0,
        // The root, then its parent, and so on up to the top.
        SCOPE_ANCESTORS = 1,
        // The root, then each child's subtree in child order (pre-order).
        SCOPE_DESCENDANTS = 2
    };

    explicit DeviceFinder(const DevicePtr &root) : root_(root) {}
    virtual ~DeviceFinder() = default;

    // Matched by text; a later criterion for the same name replaces the earlier one.
    void AddAttribute(const Attribute &criterion);
    void AddOperation(const Common::string &name);
    void AddAssociation(const Common::string &name);
    void AddFilter(const FilterPtr &filter);

    // Null when none matches. Any scope other than the three searches the root only.
    DevicePtr FindFirst(int scope);
    // Appends every match in the scope's order; the list is not cleared and duplicates stay.
    void FindAll(DeviceList &found, int scope);
    bool Matches(const DevicePtr &device);

    virtual void Collect(DevicePtr device, DeviceList &found, int scope);

protected:
    // Tests the device and goes on in the scope, without looking at its deleted mark.
    void CollectFrom(const DevicePtr &device, DeviceList &found, int scope);

private:
    DevicePtr FindFirstFrom(const DevicePtr &device, int scope);

    DevicePtr root_;
    AttributeMap attributes_;
    Common::list<Common::string> operations_;
    Common::list<Common::string> associations_;
    Common::list<FilterPtr> filters_;
};

} // namespace Core
