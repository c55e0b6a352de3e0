#pragma once

#include "operations/common/OperationVocabulary.h"
#include "operations/discovery/DiscoveryAssociation.h"

#include "schema/Vocabulary.h"

namespace Operations {

// "OPERATION_ASSOCIATION_ARRAY_CONTROLLER_PHYSICAL_DRIVE": links a controller to the unassigned drives of its group (the box's, or its own), one way
// ("ASSOCIATION_UNASSIGNED_PHYSICAL_DRIVE"). Offered while the controller status allows it.
class AssociationArrayControllerPhysicalDrive
    : public DiscoveryAssociation<OPERATION_ASSOCIATION_ARRAY_CONTROLLER_PHYSICAL_DRIVE,
                                  ATTR_VALUE_TYPE_PHYSICAL_DRIVE> {
protected:
    void Link(const Core::DevicePtr &controller) override;

private:
    Core::FilterPtr pFilterImpl() const override;
};

} // namespace Operations
