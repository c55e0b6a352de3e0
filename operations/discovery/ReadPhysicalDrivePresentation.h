#pragma once

#include "operations/common/OperationVocabulary.h"
#include "operations/discovery/PresentationOperation.h"

#include "core/Device.h"
#include "schema/Visitor.h"

namespace Operations {

// The marketing size of a drive (ATTR_NAME_MARKETING_BLOCKS), and for drives of the Pellis Array
// family its location hint (ATTR_NAME_LOCATION_HINT) too.
class ReadPhysicalDrivePresentation
    : public PresentationOperation<OPERATION_READ_PHYSICAL_DRIVE_PRESENTATION, Schema::VisitorPhysicalDrive,
                                   Schema::VisitorNonPellisArrayPhysicalDrive> {
public:
    using Core::DeviceOperation::Visit;
    Core::OperationReturn Visit(Schema::PhysicalDrive &drive) override;
    Core::OperationReturn Visit(Schema::NonPellisArrayPhysicalDrive &drive) override;

    // From ATTR_NAME_TOTAL_BLOCKS (see marketingBlocksOf); empty for a drive without it.
    static Common::string getMarketingBlocks(const Core::AttributeSource &drive);
    // Bays 6 and 7 of box 0 under a Yelbock controller lie farthest from and closest to its
    // memory; every other drive, and one under no array controller, is ATTR_VALUE_LOCATION_HINT_NONE.
    // The controller is the drive's nearest ancestor of type ATTR_VALUE_TYPE_ARRAY_CONTROLLER.
    static Common::string getLocationHint(Core::Device &drive);
};

} // namespace Operations
