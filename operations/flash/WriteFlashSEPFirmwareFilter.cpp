/*
 * Decides whether the enclosure processor flash is offered on a device, and gives the reason when
 * it is not. Evaluate runs the shared flash prerequisites and asks flashRefusal only when they
 * pass. That function sorts devices by type, tests the processor itself or the processors below a
 * controller against the minimum revision table, and looks at the controller firmware last. A null
 * reason means no objection.
 */
#include "operations/flash/WriteFlashSEPFirmwareFilter.h"

#include "operations/flash/ControllerFirmwareMinimums.h"
#include "operations/flash/FlashPrerequisites.h"
#include "operations/flash/FlashVocabulary.h"
#include "operations/flash/SEPMinimumRevisionTable.h"

#include "operations/common/ControllerVocabulary.h"
#include "operations/discovery/SEPProductId.h"

#include "core/DeviceFinder.h"
#include "core/Vocabulary.h"
#include "schema/FindController.h"

namespace {

// A null device is of no type, so a root that was not found simply fails the comparison.
bool isOfType(const Core::DevicePtr &device, const char *type)
{
    return device.get() != nullptr && device->HasAttributeValue(ATTR_NAME_TYPE, type);
}

// A controller without a location attribute is not taken as remote; only a location other than
// local makes it so.
bool isRemoteController(const Core::DevicePtr &device)
{
    return isOfType(device, ATTR_VALUE_TYPE_ARRAY_CONTROLLER) && device->HasAttribute(ATTR_NAME_LOCATION) &&
           device->GetAttribute(ATTR_NAME_LOCATION) != ATTR_VALUE_LOCATION_LOCAL;
}

const char *processorRefusal(SEPMinimumRevisionTable &table, const Core::DevicePtr &sep)
{
    const Common::string product = SEPProductId::normalize(sep);
    // Looked up before the revision test, so that an unknown product is told it cannot be flashed
    // and not that its firmware is too old.
    if (table.find(product) == table.end())
        return ATTR_VALUE_UNAVAILABLE_REASON_SEP_NOT_FLASHABLE;
    if (!meetsSEPMinimumRevision(table, product, *sep))
        return ATTR_VALUE_UNAVAILABLE_REASON_SEP_FIRMWARE_BELOW_MINIMUM_REVISION;
    return nullptr;
}

// No processor at all, or none of a known product, reads as below the minimum too.
const char *controllerRefusal(SEPMinimumRevisionTable &table, const Core::DevicePtr &controller)
{
    Core::DeviceFinder finder(controller);
    finder.AddAttribute(Core::Attribute(ATTR_NAME_TYPE, ATTR_VALUE_TYPE_SEP));
    Core::DeviceList seps;
    finder.FindAll(seps, Core::DeviceFinder::SCOPE_DESCENDANTS);
    // One processor at its minimum is enough: with three below the controller and two of them too
    // old, the flash is still offered.
    for (const Core::DevicePtr &sep : seps) {
        if (meetsSEPMinimumRevision(table, SEPProductId::normalize(sep), *sep))
            return nullptr;
    }
    return ATTR_VALUE_UNAVAILABLE_REASON_SEP_FIRMWARE_BELOW_MINIMUM_REVISION;
}

const char *flashRefusal(const Core::DevicePtr &device)
{
    const Core::DevicePtr root = Schema::FindController(device);
    if (isRemoteController(device) || isOfType(device, ATTR_VALUE_TYPE_STORAGE_SYSTEM))
        return ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE;
    const bool isProcessor = isOfType(device, ATTR_VALUE_TYPE_SEP);
    if (isProcessor && isOfType(root, ATTR_VALUE_TYPE_STORAGE_SYSTEM))
        return ATTR_VALUE_UNAVAILABLE_REASON_SEP_NOT_FLASHABLE;
    // A device of another type gets no refusal here, so the answer of the prerequisites stands.
    if (!isProcessor && !isOfType(device, ATTR_VALUE_TYPE_ARRAY_CONTROLLER))
        return nullptr;
    SEPMinimumRevisionTable table;
    buildSEPMinimumRevisionTable(table);
    const char *refusal = isProcessor ? processorRefusal(table, device) : controllerRefusal(table, device);
    if (refusal != nullptr)
        return refusal;
    // Tested last, so a controller firmware upgrade is asked for only when the processors
    // themselves raise no objection.
    if (!meetsControllerFirmwareMinimum(readControllerFirmwareFacts(device)))
        return ATTR_VALUE_UNAVAILABLE_REASON_REQUIRE_CONTROLLER_FIRMWARE_UPGRADE;
    return nullptr;
}

} // namespace

Core::FilterReturn WriteFlashSEPFirmwareFilter::Evaluate(Core::DevicePtr device)
{
    Core::FilterReturn answer = evaluateFlashPrerequisites(device);
    if (!answer.IsAvailable())
        return answer;
    if (const char *reason = flashRefusal(device))
        answer.SetUnavailable(reason);
    return answer;
}
