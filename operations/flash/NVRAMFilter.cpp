/*
 * Decides whether the NVRAM operations are offered for a controller. The tests run in a fixed
 * order and the first refusal is the answer: controller features, controller status, firmware
 * family, firmware version, then a live query of the buses.
 */
#include "operations/flash/NVRAMFilter.h"

#include "operations/flash/ControllerFlashVocabulary.h"
#include "operations/flash/NVRAMCapability.h"

#include "operations/common/FilterControllerStatus.h"
#include "operations/discovery/FilterSASControllerFeatures.h"
#include "operations/common/Vocabulary.h"

#include "core/Device.h"
#include "core/Vocabulary.h"
#include "foundation/NumberText.h"
#include "schema/Vocabulary.h"

namespace {

// Compared in single precision, as the family's version texts always were.
constexpr float LOWEST_FIRMWARE = 0.02f;

// A controller without a version attribute is not refused here. The bound itself passes, as the
// comparison is strict: 0.01 is refused, 1.00 is not.
bool belowLowestFirmware(const Core::Device &controller)
{
    if (!controller.HasAttribute(ATTR_NAME_FIRMWARE_VERSION))
        return false;
    return Common::toFloat(controller.GetAttribute(ATTR_NAME_FIRMWARE_VERSION)) < LOWEST_FIRMWARE;
}

} // namespace

Core::FilterReturn NVRAMFilter::Evaluate(Core::DevicePtr device)
{
    Core::FilterReturn answer = FilterSASControllerFeatures().Evaluate(device);
    if (answer.IsAvailable())
        answer = FilterControllerStatus().Evaluate(device);
    // Covers a refusal by either filter, and keeps that filter's own reason.
    if (!answer.IsAvailable())
        return answer;
    if (!device->HasPrivateAttributeValue(ATTR_NAME_CONTROLLER_FIRMWARE_FAMILY,
                                          ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_KESTRIN))
        return Core::FilterReturn(ATTR_VALUE_UNAVAILABLE_REASON_OPERATION_NOT_SUPPORTED);
    if (belowLowestFirmware(*device))
        return Core::FilterReturn(ATTR_VALUE_UNAVAILABLE_REASON_REQUIRE_CONTROLLER_FIRMWARE_UPGRADE);
    // Sends up to two commands to the controller, so it is reached only once the tests above have
    // passed.
    if (Operations::answeringI2CIds(device).empty())
        return Core::FilterReturn(ATTR_VALUE_UNAVAILABLE_REASON_NVRAM_NOT_FOUND);
    return answer;
}
