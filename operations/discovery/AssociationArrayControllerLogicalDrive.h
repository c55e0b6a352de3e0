#pragma once

#include "operations/common/OperationVocabulary.h"
#include "operations/discovery/PlaceholderAssociation.h"

namespace Operations {

// Links a controller to the logical drives it owns. Its predicates are not built yet.
class AssociationArrayControllerLogicalDrive
    : public PlaceholderAssociation<OPERATION_ASSOCIATION_ARRAY_CONTROLLER_LOGICAL_DRIVE,
                                    ATTR_VALUE_TYPE_LOGICAL_DRIVE> {};

} // namespace Operations
