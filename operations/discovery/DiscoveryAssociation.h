#pragma once

#include "core/Device.h"
#include "core/DeviceAssociationOperation.h"

#include <initializer_list>

namespace Operations {

// The frame of the discovery's association operations: each links the device it runs on with the
// devices of one type below a search root that its predicates accept, skipping devices marked
// deleted, and always answers success. A device outside any tree links nothing. The predicates
// live for one perform.
template <const char *Name, const char *LinkedType>
class DiscoveryAssociation : public Core::DeviceAssociationOperation {
public:
    DiscoveryAssociation() : Core::DeviceAssociationOperation(LinkedType) {}

    Common::string GetName() override { return Name; }

    using Core::DeviceAssociationOperation::Visit;
    Core::OperationReturn Visit(Core::Device *device) override
    {
        const Core::DevicePtr self = device->GetSharedThis();
        if (self.get() != nullptr)
            Link(self);
        return Core::OperationReturn();
    }

protected:
    // Builds the predicates and links the device below its search root.
    virtual void Link(const Core::DevicePtr &device) = 0;

    // Runs each predicate in order over the candidates below the root; without a root, nothing.
    void LinkBelow(const Core::DevicePtr &device, std::initializer_list<AssociationPredicate *> predicates,
                   const Core::DevicePtr &root)
    {
        if (root.get() == nullptr)
            return;
        Common::list<AssociationPredicate *> inOrder;
        for (AssociationPredicate *predicate : predicates)
            inOrder.push_back(predicate);
        AssociateAll(device, inOrder, root);
    }
};

} // namespace Operations
