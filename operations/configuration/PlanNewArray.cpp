/*
 * Turns a set of drives into an array object that is not yet linked into the device tree, after
 * checking the set against the controller's limit. The array and its number reach the caller
 * separately, through the out parameter and the result.
 */
#include "operations/configuration/PlanNewArray.h"

#include "operations/common/ControllerVocabulary.h"
#include "operations/configuration/ConfigurationTree.h"
#include "operations/configuration/ConfigurationVocabulary.h"

#include "commands/LogicalDriveMap.h"
#include "commands/PhysicalDriveMap.h"
#include "core/AttributePublisher.h"
#include "core/Vocabulary.h"
#include "schema/Array.h"
#include "schema/Vocabulary.h"

namespace Operations {

namespace {

// With no array controller below the device the limit is 0, so any non-empty set of drives is
// refused.
uint16_t maxDrivesPerArray(const Core::DevicePtr &controller)
{
    const Core::DevicePtr arrayController = FirstArrayControllerBelow(controller);
    if (arrayController.get() == nullptr)
        return 0;
    return arrayController->GetPrivateAttribute(ATTR_NAME_MAX_DRIVES_PER_ARRAY).as<unsigned short>();
}

} // namespace

Core::OperationReturn PlanNewArray(const DriveMap &drives, const Core::DevicePtr &controller, BMICDevice &facet,
                                   Core::DevicePtr &array)
{
    Core::OperationReturn result{Common::string(ATTR_VALUE_STATUS_SUCCESS)};
    const uint32_t count = drives.Count();
    // An empty set cannot exceed the limit and goes on to the next test. On both early returns,
    // array is left as the caller passed it.
    if (count > maxDrivesPerArray(controller)) {
        result = Core::OperationReturn(Common::string(ATTR_VALUE_STATUS_FAILURE));
        Core::AttributePublisher::PublishAttribute(
            result, Core::Attribute(ATTR_NAME_OPERATION_FAILURE_REASON,
                                    ATTR_VALUE_OPERATION_FAILURE_REASON_EXCEEDED_MAXIMUM_PHYSICAL_DRIVES_PER_ARRAY));
        return result;
    }
    if (count == 0)
        return result;
    // Counts the arrays in the tree: with 3 there the new one gets 3, and with 256 the number
    // wraps to 0.
    const auto number = static_cast<unsigned short>(DevicesOfTypeBelow(controller, ATTR_VALUE_TYPE_ARRAY).size() % 256);
    const PhysicalDriveMap none(facet);
    array = Core::DevicePtr(new Schema::Array(number, LogicalDriveMap(facet), PhysicalDriveMap(drives), none, none,
                                              none, none, Schema::Array::LogicalDriveRecordList()));
    Core::AttributePublisher::PublishAttribute(
        result, Core::Attribute(ATTR_NAME_ARRAY_NUMBER, array->GetAttribute(ATTR_NAME_ARRAY_NUMBER)));
    return result;
}

} // namespace Operations
