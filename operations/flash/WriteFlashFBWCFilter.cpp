/*
 * Narrows the offer step by step: the shared controller status filter, then the firmware family,
 * then the cache flags. The first test that fails ends the evaluation and supplies the reason.
 */
#include "operations/flash/WriteFlashFBWCFilter.h"

#include "operations/flash/ControllerFlashVocabulary.h"

#include "operations/common/ControllerVocabulary.h"
#include "operations/common/FilterControllerStatus.h"

#include "core/Device.h"
#include "schema/Vocabulary.h"

Core::FilterReturn WriteFlashFBWCFilter::Evaluate(Core::DevicePtr device)
{
    Core::FilterReturn answer = FilterControllerStatus().Evaluate(device);
    if (!answer.IsAvailable())
        return answer;
    if (!device->HasPrivateAttributeValue(ATTR_NAME_CONTROLLER_FIRMWARE_FAMILY,
                                          ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_CORVEL))
        return Core::FilterReturn(ATTR_VALUE_UNAVAILABLE_REASON_OPERATION_NOT_SUPPORTED);
    // Support is tested before installation, so a controller that lacks both is reported as not
    // supporting the cache rather than as missing the module.
    if (!device->HasPrivateAttributeValue(ATTR_NAME_CORVEL_CACHE_SUPPORTED, ATTR_VALUE_CORVEL_CACHE_SUPPORTED_TRUE))
        return Core::FilterReturn(ATTR_VALUE_UNAVAILABLE_REASON_WRITE_CACHE_NOT_SUPPORTED);
    if (!device->HasPrivateAttributeValue(ATTR_NAME_CORVEL_CACHE_INSTALLED, ATTR_VALUE_CORVEL_CACHE_INSTALLED_TRUE))
        return Core::FilterReturn(ATTR_VALUE_UNAVAILABLE_REASON_WRITE_CACHE_NOT_INSTALLED);
    return answer;
}
