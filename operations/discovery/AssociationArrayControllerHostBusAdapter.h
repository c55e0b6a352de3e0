#pragma once

#include "operations/common/OperationVocabulary.h"
#include "operations/discovery/DiscoveryAssociation.h"

#include "schema/Vocabulary.h"

namespace Operations {

// "OPERATION_ASSOCIATION_ARRAY_CONTROLLER_HOST_BUS_ADAPTER": links a storage system's controller
// and the adapters of this server through which a path of the box reaches it, both ways
// ("ASSOCIATION_INTERCONNECT_PATH"). Not offered on local controllers.
class AssociationArrayControllerHostBusAdapter
    : public DiscoveryAssociation<OPERATION_ASSOCIATION_ARRAY_CONTROLLER_HOST_BUS_ADAPTER, ATTR_VALUE_TYPE_HBA> {
protected:
    void Link(const Core::DevicePtr &controller) override;

private:
    Core::FilterPtr pFilterImpl() const override;
};

} // namespace Operations
