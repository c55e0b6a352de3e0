#pragma once

#include "operations/common/OperationVocabulary.h"
#include "operations/discovery/PlaceholderAssociation.h"

namespace Operations {

// Links an array to its data and spare drives. Its predicates are not built yet.
class AssociationArrayPhysicalDrive
    : public PlaceholderAssociation<OPERATION_ASSOCIATION_ARRAY_PHYSICAL_DRIVE, ATTR_VALUE_TYPE_PHYSICAL_DRIVE> {};

} // namespace Operations
