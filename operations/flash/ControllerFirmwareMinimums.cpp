/*
 * Decides whether the array controller in front of a device has new enough firmware.
 * readControllerFirmwareFacts gathers the facts from the device tree, and
 * meetsControllerFirmwareMinimum then compares them with the table of minimums without touching
 * the tree. A row tests either the code name or the firmware family, so a controller whose name is
 * not listed can still pass by its family.
 */
#include "operations/flash/ControllerFirmwareMinimums.h"

#include "operations/common/ControllerVocabulary.h"
#include "operations/common/Vocabulary.h"

#include "core/DeviceFinder.h"
#include "core/Vocabulary.h"
#include "foundation/NumberText.h"
#include "schema/FindController.h"
#include "schema/Vocabulary.h"

namespace {

struct Minimum {
    // Which fact the row tests: ATTR_NAME_CONTROLLER_NAME selects the code name, any other text
    // the family.
    const char *attribute;
    const char *value;
    float version;
};

// Tested in this order; the first row that names the controller and whose minimum it reaches
// admits it.
const Minimum minimums[] = {
    {ATTR_NAME_CONTROLLER_NAME, ATTR_VALUE_CONTROLLER_NAME_KOLVISH, 1.94f},
    {ATTR_NAME_CONTROLLER_NAME, ATTR_VALUE_CONTROLLER_NAME_ULTHANE, 1.72f},
    {ATTR_NAME_CONTROLLER_NAME, ATTR_VALUE_CONTROLLER_NAME_YARVO_T, 1.94f},
    {ATTR_NAME_CONTROLLER_NAME, ATTR_VALUE_CONTROLLER_NAME_QUORREL, 1.94f},
    {ATTR_NAME_CONTROLLER_NAME, ATTR_VALUE_CONTROLLER_NAME_HESK_DOVAN, 1.94f},
    {ATTR_NAME_CONTROLLER_NAME, ATTR_VALUE_CONTROLLER_NAME_VORLU, 1.94f},
    {ATTR_NAME_CONTROLLER_NAME, ATTR_VALUE_CONTROLLER_NAME_ZIBBET, 1.54f},
    {ATTR_NAME_CONTROLLER_NAME, ATTR_VALUE_CONTROLLER_NAME_LURVIK, 1.54f},
    {ATTR_NAME_CONTROLLER_NAME, ATTR_VALUE_CONTROLLER_NAME_TAZZIK, 1.54f},
    {ATTR_NAME_CONTROLLER_NAME, ATTR_VALUE_CONTROLLER_NAME_PIRROW, 1.54f},
    {ATTR_NAME_CONTROLLER_NAME, ATTR_VALUE_CONTROLLER_NAME_SOBREK, 2.49f},
    {ATTR_NAME_CONTROLLER_NAME, ATTR_VALUE_CONTROLLER_NAME_MORVANE, 1.5f},
    {ATTR_NAME_CONTROLLER_NAME, ATTR_VALUE_CONTROLLER_NAME_NIMBREL, 1.54f},
    {ATTR_NAME_CONTROLLER_NAME, ATTR_VALUE_CONTROLLER_NAME_YELBOCK, 1.54f},
    {ATTR_NAME_CONTROLLER_FIRMWARE_FAMILY, ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_KESTRIN, 0.02f},
};

// Wrapping the pointer in a string makes the comparison go by text, not by address. The result
// refers into facts and must not outlive them.
const Common::string &factFor(const ControllerFirmwareFacts &facts, const char *attribute)
{
    return Common::string(attribute) == ATTR_NAME_CONTROLLER_NAME ? facts.name : facts.family;
}

} // namespace

ControllerFirmwareFacts readControllerFirmwareFacts(const Core::DevicePtr &device)
{
    ControllerFirmwareFacts facts;
    Core::DevicePtr root = Schema::FindController(device);
    // The facts returned early hold version 0, which is below every minimum in the table, so they
    // lead to a refusal.
    if (root.get() == nullptr)
        return facts;
    Core::DeviceFinder finder(root);
    finder.AddAttribute(Core::Attribute(ATTR_NAME_TYPE, ATTR_VALUE_TYPE_ARRAY_CONTROLLER));
    Core::DevicePtr controller = finder.FindFirst(Core::DeviceFinder::SCOPE_DESCENDANTS);
    if (controller.get() == nullptr)
        return facts;
    // The name is read only together with the version. The family is read independently, but
    // without a version its row still fails, because 0 is below 0.02.
    if (controller->HasAttribute(ATTR_NAME_FIRMWARE_VERSION)) {
        facts.version = Common::toFloat(controller->GetAttribute(ATTR_NAME_FIRMWARE_VERSION));
        facts.name = controller->GetAttribute(ATTR_NAME_CONTROLLER_NAME);
    }
    if (controller->HasPrivateAttribute(ATTR_NAME_CONTROLLER_FIRMWARE_FAMILY))
        facts.family = controller->GetPrivateAttribute(ATTR_NAME_CONTROLLER_FIRMWARE_FAMILY).toString();
    return facts;
}

bool meetsControllerFirmwareMinimum(const ControllerFirmwareFacts &facts)
{
    for (const Minimum &row : minimums) {
        // A KOLVISH controller at 1.90 misses its own 1.94 row, yet the search goes on and the
        // last row admits it if its family is KESTRIN.
        if (factFor(facts, row.attribute) == row.value && facts.version >= row.version)
            return true;
    }
    return false;
}
