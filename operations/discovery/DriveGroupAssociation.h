#pragma once

#include "operations/common/AssociationVocabulary.h"
#include "operations/discovery/DiscoveryAssociation.h"

#include "core/DeviceAssociationOperation.h"
#include "schema/FindController.h"
#include "schema/PhysicalDrive.h"
#include "schema/Vocabulary.h"

#include <algorithm>

namespace Operations {

// A drive whose device number is in the mirror or parity group's list of drives, linked from the
// group one way ("ASSOCIATION_DATA_DRIVE").
template <class Group>
class DriveGroupPredicate : public Core::DeviceAssociationOperation::AssociationPredicate {
public:
    DriveGroupPredicate() : AssociationPredicate(ASSOCIATION_DATA_DRIVE, OWNER_HOLDS_CANDIDATE) {}

    bool Test(Core::DevicePtr device, Core::DevicePtr candidate) override
    {
        auto *group = dynamic_cast<Group *>(device.get());
        auto *drive = dynamic_cast<Schema::PhysicalDrive *>(candidate.get());
        if (group == nullptr || drive == nullptr)
            return false;
        const auto &drives = group->GetDrives();
        return std::find(drives.begin(), drives.end(), drive->GetDeviceNumber()) != drives.end();
    }
};

// Links a mirror or parity group to the drives of its list, one way ("ASSOCIATION_DATA_DRIVE").
template <const char *Name, class Group>
class DriveGroupAssociation : public DiscoveryAssociation<Name, ATTR_VALUE_TYPE_PHYSICAL_DRIVE> {
protected:
    void Link(const Core::DevicePtr &group) override
    {
        DriveGroupPredicate<Group> predicate;
        this->LinkBelow(group, {&predicate}, Schema::FindController(group));
    }
};

} // namespace Operations
