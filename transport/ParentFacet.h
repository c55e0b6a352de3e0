#pragma once

#include "core/Device.h"
#include "foundation/SharedPtr.h"

// The same facet of the parent of the device that a forwarding facet belongs to; null when the
// facet is not part of a device, the device has no parent, or the parent lacks the facet. Holds
// the parent while the call runs.
template <class Facet>
class ParentFacet {
public:
    explicit ParentFacet(Facet &self)
    {
        auto *device = dynamic_cast<Core::Device *>(&self);
        if (device == nullptr || !device->HasParent())
            return;
        parent_ = device->GetParent();
        facet_ = dynamic_cast<Facet *>(parent_.get());
    }

    explicit operator bool() const { return facet_ != nullptr; }
    Facet *operator->() const { return facet_; }

private:
    Common::shared_ptr<Core::Device> parent_;
    Facet *facet_ = nullptr;
};
