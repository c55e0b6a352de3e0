/*
 * Links a storage system to the initiators whose access covers all its logical drives, asking
 * HoldsAccessEntry about the system itself.
 */
#include "operations/discovery/AssociationStorageSystemInitiator.h"

#include "operations/common/AssociationVocabulary.h"
#include "operations/discovery/InitiatorAccess.h"

namespace Operations {

namespace {

class InitiatorWithAccessPredicate : public Core::DeviceAssociationOperation::AssociationPredicate {
public:
    InitiatorWithAccessPredicate() : AssociationPredicate(ASSOCIATION_INITIATOR_WITH_ACCESS, OWNER_HOLDS_CANDIDATE) {}

    bool Test(Core::DevicePtr system, Core::DevicePtr initiator) override
    {
        // kEveryLogicalDrive stands where a drive's number would go, so an initiator granted only
        // single drives is not asked for here.
        return HoldsAccessEntry(*system, kEveryLogicalDrive, *initiator);
    }
};

} // namespace

void AssociationStorageSystemInitiator::Link(const Core::DevicePtr &system)
{
    InitiatorWithAccessPredicate predicate;
    LinkBelow(system, {&predicate}, system);
}

} // namespace Operations
