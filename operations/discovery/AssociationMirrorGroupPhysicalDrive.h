#pragma once

#include "operations/common/OperationVocabulary.h"
#include "operations/discovery/DriveGroupAssociation.h"

#include "schema/MirrorGroup.h"

namespace Operations {

using DataDriveMirrorGroupPredicate = DriveGroupPredicate<Schema::MirrorGroup>;

// "OPERATION_ASSOCIATION_MIRROR_GROUP_PHYSICAL_DRIVE": links a mirror group to the drives of its list,
// one way ("ASSOCIATION_DATA_DRIVE").
class AssociationMirrorGroupPhysicalDrive
    : public DriveGroupAssociation<OPERATION_ASSOCIATION_MIRROR_GROUP_PHYSICAL_DRIVE, Schema::MirrorGroup> {};

} // namespace Operations
