/*
 * Searches the descendants scope for an array controller and asks it whether it supports the SAS
 * features.
 */
#include "operations/discovery/FilterSASControllerFeatures.h"

#include "core/DeviceFinder.h"
#include "operations/common/Vocabulary.h"
#include "schema/ArrayController.h"

Core::FilterReturn FilterSASControllerFeatures::Evaluate(Core::DevicePtr device)
{
    Core::FilterReturn answer;
    Core::DeviceFinder finder(device);
    finder.AddAttribute(Core::Attribute(ATTR_NAME_TYPE, ATTR_VALUE_TYPE_ARRAY_CONTROLLER));
    Core::DevicePtr found = finder.FindFirst(Core::DeviceFinder::SCOPE_DESCENDANTS);
    auto *controller = dynamic_cast<Schema::ArrayController *>(found.get());
    // The cast gives null both when nothing was found and when the device is of another schema
    // type, so one test refuses both.
    if (controller == nullptr || !controller->SupportsSASFeatures())
        answer.SetUnavailable(ATTR_VALUE_UNAVAILABLE_REASON_SAS_FEATURES_NOT_SUPPORTED);
    return answer;
}
