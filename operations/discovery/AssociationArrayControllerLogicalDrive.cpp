/*
 * Decides, for each controller and logical drive handed to the predicate, whether the controller
 * is on that drive's preferred path. Link finds the group root and builds the predicate around it,
 * so each test reads redundancy data from that one device. The type of the root comes first, then
 * its redundancy mode, and only the asymmetrical mode looks at the single drive. The filter
 * separately withholds the operation from groups without logical drives.
 */
#include "operations/discovery/AssociationArrayControllerLogicalDrive.h"

#include "operations/common/AssociationVocabulary.h"
#include "operations/common/ControllerVocabulary.h"
#include "operations/common/StorageVocabulary.h"
#include "operations/discovery/AssociationSupport.h"

#include "foundation/NumberText.h"
#include "schema/FindController.h"
#include "schema/StorageSystem.h"

namespace Operations {

namespace {

class PreferredPathPredicate : public Core::DeviceAssociationOperation::AssociationPredicate {
public:
    explicit PreferredPathPredicate(const Core::DevicePtr &groupRoot)
        : AssociationPredicate(ASSOCIATION_PREFERRED_PATH, OWNER_HOLDS_CANDIDATE | CANDIDATE_HOLDS_OWNER),
          groupRoot_(groupRoot)
    {
    }

    bool Test(Core::DevicePtr controller, Core::DevicePtr drive) override
    {
        // A group rooted in the array controller itself has no second controller to share with, so
        // each pair matches.
        if (AttributeReads(*groupRoot_, ATTR_NAME_TYPE, ATTR_VALUE_TYPE_ARRAY_CONTROLLER))
            return true;
        auto *system = dynamic_cast<Schema::StorageSystem *>(groupRoot_.get());
        if (system == nullptr || !AttributeReads(*groupRoot_, ATTR_NAME_TYPE, ATTR_VALUE_TYPE_STORAGE_SYSTEM))
            return false;
        // This must precede the mode comparison: a box without the attribute links all pairs,
        // while a box with an unlisted mode falls through to the final false and links none.
        if (!system->HasAttribute(ATTR_NAME_REDUNDANCY_MODE))
            return true;
        const Common::string mode = system->GetAttribute(ATTR_NAME_REDUNDANCY_MODE);
        if (mode == ATTR_VALUE_REDUNDANCY_MODE_ASYMMETRICAL_ACTIVE_ACTIVE)
            return ownsByMap(*system, *controller, *drive);
        // The drive plays no part here; the controller's own redundant state settles the answer
        // for all drives alike.
        if (mode == ATTR_VALUE_REDUNDANCY_MODE_ACTIVE_STANDBY)
            return AttributeReads(*controller, ATTR_NAME_REDUNDANT_STATE, ATTR_VALUE_REDUNDANT_STATE_ACTIVE);
        return false;
    }

private:
    // The controller in slot "1" owns the logical drives whose ownership bit is set, the one in slot
    // "0" the others.
    static bool ownsByMap(Schema::StorageSystem &system, Core::Device &controller, Core::Device &drive)
    {
        // Without a slot, or with the redundancy flag at zero, ownership cannot be told, so
        // neither controller is preferred.
        if (!controller.HasAttribute(ATTR_NAME_IO_SLOT) || system.GetRedundancyFlag() == 0)
            return false;
        unsigned short number = 0;
        ReadNumberAttribute(drive, ATTR_NAME_DRIVE_NUMBER, number);
        // With bit 3 set, drive 3 matches the controller in slot "1"; with it clear, the one in
        // slot "0".
        const bool owned = system.GetRedundancyMap().IsSet(number);
        return controller.GetAttribute(ATTR_NAME_IO_SLOT) == (owned ? "1" : "0");
    }

    Core::DevicePtr groupRoot_;
};

class AssociationArrayControllerLogicalDriveFilter : public Core::Filter {
public:
    Core::FilterReturn Evaluate(Core::DevicePtr controller) override
    {
        Core::FilterReturn answer;
        const Core::DevicePtr root = Schema::FindController(controller);
        if (root.get() == nullptr || !HasConfiguredLogicalDrives(*root))
            answer.SetUnavailable(ATTR_VALUE_UNAVAILABLE_REASON_CONTROLLER_NOT_CONFIGURED);
        return answer;
    }
};

} // namespace

void AssociationArrayControllerLogicalDrive::Link(const Core::DevicePtr &controller)
{
    const Core::DevicePtr root = Schema::FindController(controller);
    if (root.get() == nullptr)
        return;
    PreferredPathPredicate predicate(root);
    LinkBelow(controller, {&predicate}, root);
}

Core::FilterPtr AssociationArrayControllerLogicalDrive::pFilterImpl() const
{
    return Core::FilterPtr(new AssociationArrayControllerLogicalDriveFilter());
}

} // namespace Operations
