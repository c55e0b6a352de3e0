#pragma once

#include "operations/common/OperationVocabulary.h"
#include "operations/discovery/DiscoveryAssociation.h"

#include "core/Vocabulary.h"

namespace Operations {

// "OPERATION_ASSOCIATION_STORAGE_SYSTEM_INITIATOR": links a storage system to the initiators that
// its access list grants every logical drive, one way ("ASSOCIATION_INITIATOR_WITH_ACCESS").
class AssociationStorageSystemInitiator
    : public DiscoveryAssociation<OPERATION_ASSOCIATION_STORAGE_SYSTEM_INITIATOR, ATTR_VALUE_TYPE_INITIATOR> {
protected:
    void Link(const Core::DevicePtr &system) override;
};

} // namespace Operations
