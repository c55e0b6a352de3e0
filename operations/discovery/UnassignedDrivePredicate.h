#pragma once

#include "operations/common/AssociationVocabulary.h"
#include "operations/discovery/AssociationSupport.h"

#include "core/DeviceAssociationOperation.h"
#include "schema/Vocabulary.h"

namespace Operations {

// A drive that belongs to no array, linked from the controllers and the box above it, one way
// ("ASSOCIATION_UNASSIGNED_PHYSICAL_DRIVE"): the drive gets no association back.
class UnassignedDrivePredicate : public Core::DeviceAssociationOperation::AssociationPredicate {
public:
    UnassignedDrivePredicate() : AssociationPredicate(ASSOCIATION_UNASSIGNED_PHYSICAL_DRIVE, OWNER_HOLDS_CANDIDATE) {}

    bool Test(Core::DevicePtr, Core::DevicePtr drive) override
    {
        return AttributeReads(*drive, ATTR_NAME_DRIVE_TYPE, ATTR_VALUE_DRIVE_TYPE_UNASSIGNED);
    }
};

using ArrayControllerUnassignedDrivePredicate = UnassignedDrivePredicate;
using StorageSystemUnassignedDrivePredicate = UnassignedDrivePredicate;

} // namespace Operations
