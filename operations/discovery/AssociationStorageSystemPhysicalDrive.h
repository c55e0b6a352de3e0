#pragma once

#include "operations/common/OperationVocabulary.h"
#include "operations/discovery/DiscoveryAssociation.h"

#include "schema/Vocabulary.h"

namespace Operations {

// "OPERATION_ASSOCIATION_STORAGE_SYSTEM_PHYSICAL_DRIVE": links a storage system to its unassigned drives, one way
// ("ASSOCIATION_UNASSIGNED_PHYSICAL_DRIVE"). Offered while the controller status allows it.
class AssociationStorageSystemPhysicalDrive
    : public DiscoveryAssociation<OPERATION_ASSOCIATION_STORAGE_SYSTEM_PHYSICAL_DRIVE, ATTR_VALUE_TYPE_PHYSICAL_DRIVE> {
protected:
    void Link(const Core::DevicePtr &system) override;

private:
    Core::FilterPtr pFilterImpl() const override;
};

} // namespace Operations
