#pragma once

#include "operations/common/OperationVocabulary.h"
#include "operations/discovery/PlaceholderAssociation.h"

namespace Operations {

// Links a storage system to its unassigned drives. Its predicates are not built yet.
class AssociationStorageSystemPhysicalDrive
    : public PlaceholderAssociation<OPERATION_ASSOCIATION_STORAGE_SYSTEM_PHYSICAL_DRIVE,
                                    ATTR_VALUE_TYPE_PHYSICAL_DRIVE> {};

} // namespace Operations
