#pragma once

#include "core/Capability.h"

namespace Core {

// A search over the direct children of one capability node, never deeper. A child matches when it
// has every criterion's attribute with the same text; no criteria match every child.
class CapabilityFinder {
public:
    explicit CapabilityFinder(const CapabilityPtr &node) : node_(node) {}

    // A later criterion of the same name replaces the earlier one.
    void AddAttribute(const Attribute &criterion);
    // Appends the matching children in child order.
    void FindAll(CapabilityList &found) const;
    // Null when no child matches.
    CapabilityPtr FindFirst() const;

private:
    bool Matches(const Capability &candidate) const;

    CapabilityPtr node_;
    AttributeMap criteria_;
};

} // namespace Core
