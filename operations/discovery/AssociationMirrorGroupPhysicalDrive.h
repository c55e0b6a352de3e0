#pragma once

#include "operations/common/OperationVocabulary.h"
#include "operations/discovery/PlaceholderAssociation.h"

namespace Operations {

// Links a mirror group to its drives. Its predicates are not built yet.
class AssociationMirrorGroupPhysicalDrive
    : public PlaceholderAssociation<OPERATION_ASSOCIATION_MIRROR_GROUP_PHYSICAL_DRIVE, ATTR_VALUE_TYPE_PHYSICAL_DRIVE> {
};

} // namespace Operations
