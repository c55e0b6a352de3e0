#pragma once

#include "operations/common/OperationVocabulary.h"
#include "operations/discovery/PlaceholderAssociation.h"

namespace Operations {

// Links a parity group to its drives. Its predicates are not built yet.
class AssociationParityGroupPhysicalDrive
    : public PlaceholderAssociation<OPERATION_ASSOCIATION_PARITY_GROUP_PHYSICAL_DRIVE, ATTR_VALUE_TYPE_PHYSICAL_DRIVE> {
};

} // namespace Operations
