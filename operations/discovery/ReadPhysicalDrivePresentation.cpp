/*
 * Derives two display attributes from values already on the drive. The marketing size comes from
 * the block total, while the location hint combines the drive's own box and bay with the name of
 * the controller found by walking up its parents. Both visits publish the size and the array
 * drive's visit adds the hint, so the block total, box and bay must be on the drive before a visit
 * runs.
 */
#include "operations/discovery/ReadPhysicalDrivePresentation.h"

#include "operations/common/ControllerVocabulary.h"
#include "operations/discovery/DriveMarketingBlocks.h"

#include "schema/NonPellisArrayPhysicalDrive.h"
#include "schema/PhysicalDrive.h"

namespace Operations {

namespace {

Core::DevicePtr parentOf(Core::Device &device)
{
    return device.HasParent() ? device.GetParent() : Core::DevicePtr();
}

// The walk starts at the parent, so the drive itself is not tested, and it ends in a null pointer
// once a device without a parent is passed.
Core::DevicePtr nearestArrayController(Core::Device &drive)
{
    Core::DevicePtr device = parentOf(drive);
    while (device.get() != nullptr && !device->HasAttributeValue(ATTR_NAME_TYPE, ATTR_VALUE_TYPE_ARRAY_CONTROLLER))
        device = parentOf(*device);
    return device;
}

} // namespace

Common::string ReadPhysicalDrivePresentation::getMarketingBlocks(const Core::AttributeSource &drive)
{
    if (!drive.HasAttribute(ATTR_NAME_TOTAL_BLOCKS))
        return Common::string();
    return marketingBlocksOf(drive.GetAttribute(ATTR_NAME_TOTAL_BLOCKS));
}

Common::string ReadPhysicalDrivePresentation::getLocationHint(Core::Device &drive)
{
    const Core::DevicePtr controller = nearestArrayController(drive);
    // The null test must stay first, because the next operand dereferences the controller.
    if (controller.get() == nullptr ||
        !controller->HasAttributeValue(ATTR_NAME_CONTROLLER_NAME, ATTR_VALUE_CONTROLLER_NAME_YELBOCK) ||
        !drive.HasAttributeValue(ATTR_NAME_BOX, "0"))
        return ATTR_VALUE_LOCATION_HINT_NONE;
    if (drive.HasAttributeValue(ATTR_NAME_BAY, "6"))
        return ATTR_VALUE_LOCATION_HINT_FARTHEST_FROM_MEMORY;
    if (drive.HasAttributeValue(ATTR_NAME_BAY, "7"))
        return ATTR_VALUE_LOCATION_HINT_CLOSEST_TO_MEMORY;
    return ATTR_VALUE_LOCATION_HINT_NONE;
}

Core::OperationReturn ReadPhysicalDrivePresentation::Visit(Schema::PhysicalDrive &drive)
{
    PublishAttribute(drive, Core::Attribute(ATTR_NAME_MARKETING_BLOCKS, getMarketingBlocks(drive)));
    PublishAttribute(drive, Core::Attribute(ATTR_NAME_LOCATION_HINT, getLocationHint(drive)));
    return Core::OperationReturn();
}

Core::OperationReturn ReadPhysicalDrivePresentation::Visit(Schema::NonPellisArrayPhysicalDrive &drive)
{
    PublishAttribute(drive, Core::Attribute(ATTR_NAME_MARKETING_BLOCKS, getMarketingBlocks(drive)));
    return Core::OperationReturn();
}

} // namespace Operations
