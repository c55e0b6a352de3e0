/*
 * Judges a drive by two devices in turn: the firmware family is read from the controller that
 * carries it, the authentication status from the drive itself. The first failed test decides the
 * reason given.
 */
#include "operations/flash/WriteFlashDrivePellisCarrierFilter.h"

#include "operations/flash/CarrierController.h"
#include "operations/flash/ControllerFlashVocabulary.h"

#include "operations/common/ControllerVocabulary.h"

#include "core/Device.h"
#include "schema/Vocabulary.h"

Core::FilterReturn WriteFlashDrivePellisCarrierFilter::Evaluate(Core::DevicePtr device)
{
    const Schema::ArrayController *controller = Operations::carrierController(device);
    // The null test must stay first, as the family is read through this pointer; both cases give
    // the same reason.
    if (controller == nullptr || !controller->HasPrivateAttributeValue(ATTR_NAME_CONTROLLER_FIRMWARE_FAMILY,
                                                                       ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_CORVEL))
        return Core::FilterReturn(ATTR_VALUE_UNAVAILABLE_REASON_OPERATION_NOT_SUPPORTED);
    if (!device->HasAttributeValue(ATTR_NAME_CARRIER_AUTHENTICATION_STATUS,
                                   ATTR_VALUE_CARRIER_AUTHENTICATION_STATUS_OK))
        return Core::FilterReturn(ATTR_VALUE_UNAVAILABLE_REASON_CARRIER_AUTHENTICATION_STATUS_NOT_OK);
    return Core::FilterReturn();
}
