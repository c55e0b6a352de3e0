#pragma once

#include "operations/common/OperationVocabulary.h"
#include "operations/discovery/PlaceholderAssociation.h"

namespace Operations {

// Links a controller to its unassigned drives. Its predicates are not built yet.
class AssociationArrayControllerPhysicalDrive
    : public PlaceholderAssociation<OPERATION_ASSOCIATION_ARRAY_CONTROLLER_PHYSICAL_DRIVE,
                                    ATTR_VALUE_TYPE_PHYSICAL_DRIVE> {};

} // namespace Operations
