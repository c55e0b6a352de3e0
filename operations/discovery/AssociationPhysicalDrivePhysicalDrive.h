#pragma once

#include "operations/common/OperationVocabulary.h"
#include "operations/discovery/DiscoveryAssociation.h"

#include "schema/Vocabulary.h"

namespace Operations {

// "OPERATION_ASSOCIATION_PHYSICAL_DRIVE_PHYSICAL_DRIVE": links a spare that has taken over and the
// data drives that some logical drive of its group records as replaced by it, both ways
// ("ASSOCIATION_ACTIVE_SPARE"). Offered on the spares of a group with logical drives only.
class AssociationPhysicalDrivePhysicalDrive
    : public DiscoveryAssociation<OPERATION_ASSOCIATION_PHYSICAL_DRIVE_PHYSICAL_DRIVE, ATTR_VALUE_TYPE_PHYSICAL_DRIVE> {
protected:
    void Link(const Core::DevicePtr &spare) override;

private:
    Core::FilterPtr pFilterImpl() const override;
};

} // namespace Operations
