#pragma once

#include "operations/common/OperationVocabulary.h"
#include "operations/discovery/PlaceholderAssociation.h"

namespace Operations {

// Links an active spare to the drive it stands in for. Its predicates are not built yet.
class AssociationPhysicalDrivePhysicalDrive
    : public PlaceholderAssociation<OPERATION_ASSOCIATION_PHYSICAL_DRIVE_PHYSICAL_DRIVE,
                                    ATTR_VALUE_TYPE_PHYSICAL_DRIVE> {};

} // namespace Operations
