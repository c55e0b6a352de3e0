#pragma once

#include "operations/common/OperationVocabulary.h"
#include "operations/discovery/PlaceholderAssociation.h"

namespace Operations {

// Links a storage system to the initiators with access to all of it. Its predicates are not built yet.
class AssociationStorageSystemInitiator
    : public PlaceholderAssociation<OPERATION_ASSOCIATION_STORAGE_SYSTEM_INITIATOR, ATTR_VALUE_TYPE_INITIATOR> {};

} // namespace Operations
