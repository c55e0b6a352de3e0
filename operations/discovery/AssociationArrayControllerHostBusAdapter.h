#pragma once

#include "operations/common/OperationVocabulary.h"
#include "operations/discovery/PlaceholderAssociation.h"

namespace Operations {

// Links a controller to the host bus adapters on its paths. Its predicates are not built yet.
class AssociationArrayControllerHostBusAdapter
    : public PlaceholderAssociation<OPERATION_ASSOCIATION_ARRAY_CONTROLLER_HOST_BUS_ADAPTER, ATTR_VALUE_TYPE_HBA> {};

} // namespace Operations
