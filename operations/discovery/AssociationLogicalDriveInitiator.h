#pragma once

#include "operations/common/OperationVocabulary.h"
#include "operations/discovery/PlaceholderAssociation.h"

namespace Operations {

// Links a logical drive to the initiators that may reach it. Its predicates are not built yet.
class AssociationLogicalDriveInitiator
    : public PlaceholderAssociation<OPERATION_ASSOCIATION_LOGICAL_DRIVE_INITIATOR, ATTR_VALUE_TYPE_INITIATOR> {};

} // namespace Operations
