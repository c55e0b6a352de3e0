/*
 * Answers for a device by asking FilterCreateArray about its controller, after turning down remote
 * devices and those without a controller.
 */
#include "operations/configuration/FilterConfigureUnassignedPhysicalDrive.h"

#include "operations/common/ControllerVocabulary.h"
#include "operations/configuration/ConfigurationVocabulary.h"
#include "operations/configuration/FilterCreateArray.h"

#include "core/Device.h"
#include "core/Vocabulary.h"
#include "schema/FindController.h"

namespace Operations {

Core::FilterReturn FilterConfigureUnassignedPhysicalDrive::Evaluate(Core::DevicePtr device)
{
    // The location is tested on the device itself: FilterCreateArray tests only the device it is
    // given, here the controller, and would not notice a remote device below it.
    if (device->HasAttributeValue(ATTR_NAME_LOCATION, ATTR_VALUE_LOCATION_REMOTE))
        return Core::FilterReturn(ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE);
    const Core::DevicePtr controller = Schema::FindController(device);
    if (controller.get() == nullptr)
        return Core::FilterReturn(ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE);
    return FilterCreateArray().Apply(controller);
}

} // namespace Operations
