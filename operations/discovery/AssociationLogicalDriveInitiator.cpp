/*
 * Links a logical drive to the initiators found for it in the access list of its group root. The
 * predicate turns the drive into a root and a drive number, and HoldsAccessEntry answers for each
 * initiator. The filter works on a controller instead, since the operation starts from a drive but
 * access control is judged per controller.
 */
#include "operations/discovery/AssociationLogicalDriveInitiator.h"

#include "operations/common/AssociationVocabulary.h"
#include "operations/common/ControllerGroup.h"
#include "operations/discovery/AssociationSupport.h"
#include "operations/discovery/FilterIsKVZ2Controller.h"
#include "operations/discovery/InitiatorAccess.h"

#include "schema/FindController.h"
#include "schema/Vocabulary.h"

namespace Operations {

namespace {

class LunInitiatorWithAccessPredicate : public Core::DeviceAssociationOperation::AssociationPredicate {
public:
    LunInitiatorWithAccessPredicate() : AssociationPredicate(ASSOCIATION_INITIATOR_WITH_ACCESS, OWNER_HOLDS_CANDIDATE)
    {
    }

    bool Test(Core::DevicePtr drive, Core::DevicePtr initiator) override
    {
        const Core::DevicePtr root = Schema::FindController(drive);
        unsigned short number = 0;
        // The number selects the access entry, so a drive with no root or no number matches no
        // initiator rather than being looked up as number 0.
        if (root.get() == nullptr || !ReadNumberAttribute(*drive, ATTR_NAME_DRIVE_NUMBER, number))
            return false;
        return HoldsAccessEntry(*root, number, *initiator);
    }
};

// Judged on the group's first controller; a group without one is judged on the drive, for which
// the controller filter says that none is discovered yet.
class AssociationLogicalDriveInitiatorFilter : public Core::Filter {
public:
    Core::FilterReturn Evaluate(Core::DevicePtr drive) override
    {
        const Core::DevicePtr controller = FindControllerGroup(drive).FirstController();
        // Passing the drive itself when the group has no controller lets the controller filter
        // supply the reason, so no separate answer is needed here.
        return FilterIsKVZ2Controller().Apply(controller.get() != nullptr ? controller : drive);
    }
};

} // namespace

void AssociationLogicalDriveInitiator::Link(const Core::DevicePtr &drive)
{
    LunInitiatorWithAccessPredicate predicate;
    LinkBelow(drive, {&predicate}, Schema::FindController(drive));
}

Core::FilterPtr AssociationLogicalDriveInitiator::pFilterImpl() const
{
    return Core::FilterPtr(new AssociationLogicalDriveInitiatorFilter());
}

} // namespace Operations
