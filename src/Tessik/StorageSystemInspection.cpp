/*
 * Inspects one storage system and its first array controller, logging what it reads and asking the
 * box to rediscover its controllers and enclosures before any version is compared. A controller
 * whose name is applicable has its firmware compared with the ROM's version and may be handed to
 * flashController. For any other name the box's enclosure units are walked instead, and these are
 * only logged and reported. The flags in the engine state steer both ways: discoveryMode adds
 * report entries and flashingEnabled decides how far the run goes. An answer of 9 means the box
 * does not offer one of the rediscovery operations.
 */
#include "src/Tessik/TessikFlash.h"

#include "src/Tessik/ControllerNames.h"
#include "src/Tessik/DiscoveryReport.h"
#include "src/Tessik/EngineState.h"
#include "src/Tessik/VersionNumber.h"

#include "core/Vocabulary.h"
#include "foundation/Logging.h"
#include "foundation/PrintableText.h"
#include "operations/common/OperationVocabulary.h"
#include "operations/common/SEPVocabulary.h"
#include "operations/common/Vocabulary.h"
#include "schema/Vocabulary.h"

namespace {

// Compares a firmware text with the ROM's: whether a flash is due by version.
bool needsFlashing(const std::string &firmware, float romVersion)
{
    util::log("Unit has %s vs %s", Common::printable(firmware).c_str(),
              Common::printable(engineState().romVersion).c_str());
    // The unit's version is the first argument and the ROM's the second; swapping them would turn
    // the decision round. Both callers pass the parsed form of the same ROM text that is logged
    // above.
    return versionNewer(parseVersion(firmware), romVersion);
}

} // namespace

// Searches below the given device and takes the first array controller found, so a second one in
// the same box is not looked at. A null pointer means there is none, and the caller has to test
// for it.
Core::DevicePtr TessikFlash::findDevices(const Core::DevicePtr &device)
{
    const Core::DeviceList controllers = devicesOfType(device, ATTR_VALUE_TYPE_ARRAY_CONTROLLER);
    return controllers.empty() ? Core::DevicePtr() : *controllers.begin();
}

// The answer tells only whether the device offers the operation: 9 when it does not, 0 once it has
// been performed. A run that fails shows in the log alone, and the caller goes on as after a
// success.
int TessikFlash::performOperation(const Core::DevicePtr &device, const char *name)
{
    if (!device->HasOperation(name)) {
        util::log("Device refused %s...", name);
        return 9;
    }
    Core::DeviceOperationPtr operation = device->GetOperation(name);
    util::log("Requesting controller information...");
    const bool succeeded = device->Perform(operation).IsSuccess();
    util::log(succeeded ? "%s successful" : "%s failed", name);
    return 0;
}

int TessikFlash::inspectStorageSystem(const Core::DevicePtr &storageSystem)
{
    const EngineState &state = engineState();
    const std::string box = getAttributeText(storageSystem, ATTR_NAME_STORAGE_SYSTEM_NAME, "Quarn Storage");
    util::log("%s:", Common::printable(cleanControllerName(box)).c_str());
    const Core::DevicePtr controller = findDevices(storageSystem);
    // Every later step reads the box's controller; a box without one has nothing to inspect.
    if (controller.get() == nullptr)
        return 0;
    util::log("Storage System Array Controller Information");
    logAttributes(controller);
    const float romVersion = parseVersion(state.romVersion);
    // This number serves only the log line in flashStorageSystemUnits. The decision for the
    // controller reads the attribute again further down, where a missing version must not pass for
    // version "0".
    const float controllerVersion = parseVersion(getAttributeText(controller, ATTR_NAME_FIRMWARE_VERSION, "0"));
    const std::string name = cleanControllerName(getAttributeText(controller, ATTR_NAME_CONTROLLER_NAME, ""));
    util::log("Found Controller %s", Common::printable(name).c_str());
    // The order is controllers first, then enclosures, and the first operation not offered ends
    // the inspection. The name and controllerVersion were read before these operations ran, the
    // firmware text is read after them.
    for (const char *rediscovery : {OPERATION_DISCOVER_ARRAY_CONTROLLERS, OPERATION_DISCOVER_STORAGE_ENCLOSURES}) {
        if (performOperation(storageSystem, rediscovery) != 0)
            return 9;
    }
    if (!isApplicable(name))
        return flashStorageSystemUnits(storageSystem, name, romVersion, controllerVersion);
    // The force flag sets the starting value and the version check can only raise it. With
    // forceFlash at 1 and equal versions, the log says the ROM is up to date and the controller is
    // still flashed if flashing is enabled.
    bool due = state.forceFlash != 0;
    if (!state.flashingEnabled)
        logDeviceAttribute(controller, ATTR_NAME_CONTROLLER_NAME);
    // Without a version there is nothing to compare or report, so even a forced flash stops here.
    if (!controller->HasAttribute(ATTR_NAME_FIRMWARE_VERSION)) {
        util::log("Controller does not have a firmware version.");
        return 0;
    }
    const std::string firmware = getAttributeText(controller, ATTR_NAME_FIRMWARE_VERSION, "");
    if (needsFlashing(firmware, romVersion)) {
        util::log("Unit Requires Flashing.");
        due = true;
    } else {
        util::log("ROM is up to date.\n");
    }
    // The report entry comes before the flashingEnabled test, so a run that only discovers still
    // records the controller.
    if (state.discoveryMode)
        writeReportDevice(name, REPORT_TYPE_CONTROLLER, firmware, parseVersion(firmware), romVersion);
    if (!state.flashingEnabled)
        return 0;
    util::log("%s:  Name: %s  Serial# %s  ROM Version: %s", Common::printable(name).c_str(),
              Common::printable(getAttributeText(storageSystem, ATTR_NAME_BOX_NAME, "")).c_str(),
              Common::printable(getAttributeText(storageSystem, ATTR_NAME_CHASSIS_SERIAL_NUMBER, "")).c_str(),
              Common::printable(firmware).c_str());
    return due ? flashController(controller) : 0;
}

// The box's enclosure units when its controller is not among the products: reported, and the
// first applicable unit with a revision announced. The image is an enclosure ROM, so it is never
// written into the box's array controller.
int TessikFlash::flashStorageSystemUnits(const Core::DevicePtr &storageSystem, const std::string &name,
                                         float romVersion, float controllerVersion)
{
    const EngineState &state = engineState();
    const Core::DeviceList units = devicesOfType(storageSystem, ATTR_VALUE_TYPE_SEP);
    util::log("   Found %d Enclosures/SEPs", static_cast<int>(units.size()));
    for (const Core::DevicePtr &unit : units) {
        util::log("Inspecting Enclosure/SEP Information");
        logAttributes(unit);
        util::log("   Type: %s", getAttributeText(unit, ATTR_NAME_TYPE, "").c_str());
        // Blanks around the product id are cut off first, so that padding does not keep the id
        // from matching.
        const std::string product = trimSpaces(getAttributeText(unit, ATTR_NAME_PRODUCT_ID, ""));
        if (!isApplicable(product))
            continue;
        logAttribute(unit, ATTR_NAME_FIRMWARE_REVISION);
        if (!state.flashingEnabled)
            logDeviceAttribute(unit, ATTR_NAME_CONTROLLER_NAME);
        if (!unit->HasAttribute(ATTR_NAME_FIRMWARE_REVISION))
            continue;
        const std::string revision = getAttributeText(unit, ATTR_NAME_FIRMWARE_REVISION, "");
        // The comparison only chooses the log line here; unlike for the controller, no flag is
        // kept from it.
        if (needsFlashing(revision, romVersion))
            util::log("Unit Requires Flashing.");
        else
            util::log("ROM is up to date.");
        if (state.discoveryMode)
            writeReportDevice(product, REPORT_TYPE_CONTROLLER, revision, parseVersion(revision), romVersion);
        // With flashing disabled the loop goes through every unit. With it enabled, the first
        // applicable unit that has a revision is announced below and the return ends the walk, so
        // later units are not logged.
        if (!state.flashingEnabled)
            continue;
        // The name and version on this line are the array controller's, passed in by the caller,
        // while the next line gives the unit's own box and revision. The version is printed with
        // two decimals, so 1.5 shows as 1.50.
        util::log("%s:  Name: %s  Serial# %s  ROM Version: %.02f", Common::printable(name).c_str(),
                  Common::printable(getAttributeText(storageSystem, ATTR_NAME_BOX_NAME, "")).c_str(),
                  Common::printable(getAttributeText(storageSystem, ATTR_NAME_CHASSIS_SERIAL_NUMBER, "")).c_str(),
                  static_cast<double>(controllerVersion));
        util::log("   Box: %s  SEP ROM Version: %s\n", Common::printable(getAttributeText(unit, ATTR_NAME_BOX, "")).c_str(),
                  Common::printable(revision).c_str());
        // Whatever the unit needs, the walk goes on with the session's status unchanged: the log
        // must not leave it looking flashed.
        util::log("   The unit is not flashed: this update does not flash the enclosure units of a storage system.");
        return 0;
    }
    return 0;
}
