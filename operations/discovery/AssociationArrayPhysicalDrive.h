#pragma once

#include "operations/common/OperationVocabulary.h"
#include "operations/discovery/DiscoveryAssociation.h"

#include "schema/Vocabulary.h"

namespace Operations {

// "OPERATION_ASSOCIATION_ARRAY_PHYSICAL_DRIVE": links an array and the drives of its data, spare and
// transient data maps, both ways ("ASSOCIATION_DATA_DRIVE", "ASSOCIATION_SPARE_DRIVE",
// "ASSOCIATION_TRANSIENT_DATA_DRIVE"); a drive in two maps gets both.
class AssociationArrayPhysicalDrive
    : public DiscoveryAssociation<OPERATION_ASSOCIATION_ARRAY_PHYSICAL_DRIVE, ATTR_VALUE_TYPE_PHYSICAL_DRIVE> {
protected:
    void Link(const Core::DevicePtr &array) override;
};

} // namespace Operations
