#pragma once

#include "operations/common/OperationVocabulary.h"
#include "operations/discovery/DiscoveryAssociation.h"

#include "core/Vocabulary.h"

namespace Operations {

// "OPERATION_ASSOCIATION_LOGICAL_DRIVE_INITIATOR": links a logical drive of a storage system to the
// initiators that the box's access list grants that drive, one way
// ("ASSOCIATION_INITIATOR_WITH_ACCESS"). Offered where the group's first controller has access
// control.
class AssociationLogicalDriveInitiator
    : public DiscoveryAssociation<OPERATION_ASSOCIATION_LOGICAL_DRIVE_INITIATOR, ATTR_VALUE_TYPE_INITIATOR> {
protected:
    void Link(const Core::DevicePtr &drive) override;

private:
    Core::FilterPtr pFilterImpl() const override;
};

} // namespace Operations
