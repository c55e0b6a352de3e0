#pragma once

#include "operations/common/OperationVocabulary.h"
#include "operations/discovery/DiscoveryAssociation.h"

#include "core/Vocabulary.h"

namespace Operations {

// "OPERATION_ASSOCIATION_ARRAY_CONTROLLER_LOGICAL_DRIVE": links a controller and the logical drives
// of its group on its preferred path, both ways ("ASSOCIATION_PREFERRED_PATH"): every one of a
// local controller or of a box without redundancy; in asymmetrical active-active those whose
// ownership bit names the controller's I/O slot; in active-standby all of the active controller.
// Offered only when the group has logical drives.
class AssociationArrayControllerLogicalDrive
    : public DiscoveryAssociation<OPERATION_ASSOCIATION_ARRAY_CONTROLLER_LOGICAL_DRIVE, ATTR_VALUE_TYPE_LOGICAL_DRIVE> {
protected:
    void Link(const Core::DevicePtr &controller) override;

private:
    Core::FilterPtr pFilterImpl() const override;
};

} // namespace Operations
