#pragma once

#include "core/DeviceAssociationPublisher.h"
#include "core/DeviceOperation.h"

#include "foundation/GlobalStaticAllocator.h"

namespace Core {

// The base of every association operation: kind association, mask 7, linking the device it runs
// on to the devices of one type anywhere below the module root that its predicates accept. Each
// reenumeration clears the associations first, so links reflect the last run.
class DeviceAssociationOperation : public DeviceOperation, public DeviceAssociationPublisher {
public:
    // Decides which pairs of devices are linked, and in which direction.
    class AssociationPredicate : public Common::GlobalStaticAllocator {
    public:
        // The device the operation runs on holds an association listing the candidate.
        static constexpr int OWNER_HOLDS_CANDIDATE = 2;
        // The candidate holds one listing the device.
        static constexpr int CANDIDATE_HOLDS_OWNER = 1;

        AssociationPredicate(const Common::string &name, const int &flags) : name_(name), flags_(flags) {}
        virtual ~AssociationPredicate() = default;
        virtual bool Test(DevicePtr device, DevicePtr candidate) = 0;

        Common::string GetName() const { return name_; }
        int GetFlags() const { return flags_; }

    private:
        Common::string name_;
        int flags_;
    };

    // The ATTR_VALUE_TYPE_ text of the devices the operation links.
    explicit DeviceAssociationOperation(const Common::string &typeName);

    using DeviceAssociationPublisher::Publish;
    using DeviceOperation::Publish;

    int GetKind() override { return KIND_ASSOCIATION; }

    // The number of links made. A null root is the module root above the device.
    int Associate(DevicePtr device, AssociationPredicate *predicate, DevicePtr root);
    int AssociateAll(DevicePtr device, const Common::list<AssociationPredicate *> &predicates, DevicePtr root);
    // Extends the owner's association of that name, or gives it a new one.
    void PublishAssociation(const Common::string &name, DevicePtr owner, DevicePtr member);

private:
    Common::string typeName_;
};

} // namespace Core
