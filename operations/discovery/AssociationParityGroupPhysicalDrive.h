#pragma once

#include "operations/common/OperationVocabulary.h"
#include "operations/discovery/DriveGroupAssociation.h"

#include "schema/ParityGroup.h"

namespace Operations {

using DataDriveParityGroupPredicate = DriveGroupPredicate<Schema::ParityGroup>;

// "OPERATION_ASSOCIATION_PARITY_GROUP_PHYSICAL_DRIVE": links a parity group to the drives of its list,
// one way ("ASSOCIATION_DATA_DRIVE").
class AssociationParityGroupPhysicalDrive
    : public DriveGroupAssociation<OPERATION_ASSOCIATION_PARITY_GROUP_PHYSICAL_DRIVE, Schema::ParityGroup> {};

} // namespace Operations
