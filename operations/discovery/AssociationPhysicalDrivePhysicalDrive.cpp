/*
 * Pairs a spare with the data drives it currently replaces. The drives do not hold this relation
 * themselves, so the predicate searches the logical drives under the group root and reads the
 * private map each may carry. The filter first checks the group and then the drive, so that the
 * operation starts only from spares. Both parts find the group through FindController.
 */
#include "operations/discovery/AssociationPhysicalDrivePhysicalDrive.h"

#include "operations/common/AssociationVocabulary.h"
#include "operations/common/ControllerVocabulary.h"
#include "operations/common/LogicalDriveVocabulary.h"
#include "operations/discovery/AssociationSupport.h"

#include "core/DeviceFinder.h"
#include "foundation/Map.h"
#include "schema/FindController.h"

namespace Operations {

namespace {

using ActiveSpareMap = Common::map<unsigned short, unsigned short>;

// The pairs come from the logical drives of the spare's group, each of which keeps a private map
// of its active spares to the drives they replace; a map of any other type counts as empty.
class ActiveSparePredicate : public Core::DeviceAssociationOperation::AssociationPredicate {
public:
    ActiveSparePredicate()
        : AssociationPredicate(ASSOCIATION_ACTIVE_SPARE, OWNER_HOLDS_CANDIDATE | CANDIDATE_HOLDS_OWNER)
    {
    }

    bool Test(Core::DevicePtr spare, Core::DevicePtr candidate) override
    {
        // A drive is never its own replacement, and leaving early spares the search below.
        if (spare.get() == candidate.get())
            return false;
        // The roles are fixed: the owner must be the spare and the candidate the data drive. The
        // two-way link comes from the flags given to the base class, not from testing the pair in
        // reverse.
        if (!AttributeReads(*spare, ATTR_NAME_DRIVE_TYPE, ATTR_VALUE_DRIVE_TYPE_SPARE) ||
            !AttributeReads(*candidate, ATTR_NAME_DRIVE_TYPE, ATTR_VALUE_DRIVE_TYPE_DATA))
            return false;
        unsigned short spareNumber = 0;
        unsigned short dataNumber = 0;
        // Both numbers are required, since a missing one left at 0 could match a real entry for
        // drive 0.
        if (!ReadNumberAttribute(*spare, ATTR_NAME_DEVICE_NUMBER, spareNumber) ||
            !ReadNumberAttribute(*candidate, ATTR_NAME_DEVICE_NUMBER, dataNumber))
            return false;
        // The tree is searched anew for each pair that gets this far, so the result follows the
        // current logical drives; one matching map is enough.
        for (const Core::DevicePtr &drive : logicalDrivesOf(spare)) {
            if (!drive->HasPrivateAttribute(ATTR_NAME_ACTIVE_SPARE_FOR_LIST))
                continue;
            const ActiveSpareMap map = drive->GetPrivateAttribute(ATTR_NAME_ACTIVE_SPARE_FOR_LIST).as<ActiveSpareMap>();
            const auto replaced = map.find(spareNumber);
            // Keys are spares and values the drives replaced. With an entry 9 to 2, spare 9
            // matches candidate 2 but not candidate 3.
            if (replaced != map.end() && replaced->second == dataNumber)
                return true;
        }
        return false;
    }

private:
    static Core::DeviceList logicalDrivesOf(const Core::DevicePtr &spare)
    {
        Core::DeviceList drives;
        const Core::DevicePtr root = Schema::FindController(spare);
        if (root.get() == nullptr)
            return drives;
        // The search covers descendants only, so it has to start at the group root and not at the
        // spare. Without a root the list stays empty and no pair matches.
        Core::DeviceFinder finder(root);
        finder.AddAttribute(Core::Attribute(ATTR_NAME_TYPE, ATTR_VALUE_TYPE_LOGICAL_DRIVE));
        finder.FindAll(drives, Core::DeviceFinder::SCOPE_DESCENDANTS);
        return drives;
    }
};

class AssociationPhysicalDrivePhysicalDriveFilter : public Core::Filter {
public:
    Core::FilterReturn Evaluate(Core::DevicePtr drive) override
    {
        Core::FilterReturn answer;
        const Core::DevicePtr root = Schema::FindController(drive);
        // This check comes first, so a data drive in a group without logical drives reports the
        // unconfigured controller and not that the operation does not apply.
        if (root.get() == nullptr || !HasConfiguredLogicalDrives(*root)) {
            answer.SetUnavailable(ATTR_VALUE_UNAVAILABLE_REASON_CONTROLLER_NOT_CONFIGURED);
            return answer;
        }
        if (!AttributeReads(*drive, ATTR_NAME_TYPE, ATTR_VALUE_TYPE_PHYSICAL_DRIVE) ||
            !AttributeReads(*drive, ATTR_NAME_DRIVE_TYPE, ATTR_VALUE_DRIVE_TYPE_SPARE))
            answer.SetUnavailable(ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE);
        return answer;
    }
};

} // namespace

void AssociationPhysicalDrivePhysicalDrive::Link(const Core::DevicePtr &spare)
{
    ActiveSparePredicate predicate;
    LinkBelow(spare, {&predicate}, Schema::FindController(spare));
}

Core::FilterPtr AssociationPhysicalDrivePhysicalDrive::pFilterImpl() const
{
    return Core::FilterPtr(new AssociationPhysicalDrivePhysicalDriveFilter());
}

} // namespace Operations
