/*
 * Discovers the machine's devices and turns the processors behind each array controller into flash
 * targets. The ROM image is read first, then the device tree is reenumerated, controllers left
 * paused are resumed, and each controller that qualifies is inspected by its cabling. In a single
 * domain a controller gives one target per product, in a dual domain one target for all its
 * products together. The targets gather in flashTargets_, and a controller that was not read whole
 * contributes none. The active path ports in the engine state belong to the controller being
 * inspected: checkDomainConfiguration fills them, and inspectPorts and the targets use them
 * afterwards.
 */
#include "src/Tessik/TessikFlash.h"

#include "src/Tessik/ControllerNames.h"
#include "src/Tessik/ControllerPause.h"
#include "src/Tessik/DiscoveryReport.h"
#include "src/Tessik/EngineBringUp.h"
#include "src/Tessik/EngineState.h"
#include "src/Tessik/EngineStatus.h"
#include "src/Tessik/VersionNumber.h"

#include "core/DeviceFinder.h"
#include "core/Vocabulary.h"
#include "foundation/Logging.h"
#include "foundation/PrintableText.h"
#include "module/DeviceFactory.h"
#include "operations/common/ControllerVocabulary.h"
#include "operations/common/SEPVocabulary.h"
#include "operations/common/Vocabulary.h"
#include "operations/flash/FlashVocabulary.h"
#include "schema/Vocabulary.h"

#include <algorithm>
#include <map>
#include <set>

namespace {

// What the processors of one target show: whether any needs an update, whether all run the ROM's
// version, and the lowest version they run (by version, not by text).
class TargetSummary {
public:
    // Called once for each processor of the target. The lowest version is kept as text and parsed
    // again for each comparison: after "2.00" and "1.50" it holds "1.50", and a following "3.00"
    // leaves it so. An empty text stands for no version yet.
    void add(const SEPInfo &sep, float romVersion)
    {
        found_ = true;
        if (lowest_.empty() || sep.activeVersion < parseVersion(lowest_))
            lowest_ = sep.activeVersionText;
        if (sep.updateNeeded) {
            update_ = true;
            util::log("%s", updateLine_);
        } else if (!versionsEqual(sep.activeVersion, romVersion)) {
            // Only a processor that needs no update and yet differs from the ROM clears this flag.
            // One that needs an update is recorded in update_ alone.
            same_ = false;
        }
    }
    // Only the pointer is kept, so the text must outlive the summary; the callers pass string
    // literals.
    void setUpdateLine(const char *line) { updateLine_ = line; }
    bool found() const { return found_; }

    FlashTarget target(const Core::DevicePtr &controller, const std::string &name, bool dualDomain) const
    {
        FlashTarget made;
        made.device = controller;
        made.name = name;
        made.dualDomain = dualDomain;
        // The ports are those of the controller under inspection, and inspectController clears
        // them for the next one, so a target has to be made before that.
        made.ports = engineState().activePathPorts;
        made.setVersion(lowest_);
        // An update wins over everything else. With a ROM of 2.00, processors at 1.50 (update
        // needed) and 3.00 give UPGRADE, processors all at 2.00 give REWRITE, and 2.00 with 3.00,
        // neither needing an update, gives DOWNGRADE.
        made.setAction(update_ ? FlashTarget::UPGRADE : (same_ ? FlashTarget::REWRITE : FlashTarget::DOWNGRADE));
        return made;
    }

private:
    bool found_ = false;
    bool update_ = false;
    bool same_ = true;
    std::string lowest_;
    const char *updateLine_ = "";
};

// The product ids of the processors to be flashed, in text order, each once.
std::set<std::string> productsToFlash(const PortInfo &portInfo)
{
    std::set<std::string> products;
    for (const EnclosureInfo &enclosure : portInfo.enclosures) {
        // Both marks are needed for a product to be chosen: the enclosure's needsFlash and the
        // processor's flash. They choose products only. The callers then go through every
        // enclosure again and take in each processor of a chosen product, marked or not, because
        // the target's version and action describe them all.
        if (!enclosure.needsFlash)
            continue;
        for (const SEPInfo &sep : enclosure.processors) {
            if (sep.flash)
                products.insert(sep.productId);
        }
    }
    return products;
}

void logControllerLine(const PortInfo &portInfo)
{
    if (portInfo.slot.empty())
        util::log("Inspecting controller:");
    else
        util::log("Inspecting controller in slot %s:", Common::printable(portInfo.slot).c_str());
}

// The zoning line (single domain with a trailing blank) and the controller's attributes.
void logZoning(const Core::DevicePtr &controller, const char *format)
{
    TessikFlash::logAttributes(controller);
    const std::string zoning = TessikFlash::getAttributeText(controller, ATTR_NAME_ZONING_ENABLED, "");
    // The caller's text is itself the format string, so it must hold exactly one %s. The zoning
    // value is only logged and does not change what is inspected.
    util::log(format, Common::printable(zoning).c_str());
    if (zoning == ATTR_VALUE_ZONING_ENABLED_TRUE)
        util::log("Controller has zoning enabled...");
}

Core::DevicePtr deviceWithId(const Core::DevicePtr &root, const Common::string &uniqueId)
{
    Core::DeviceFinder finder(root);
    finder.AddAttribute(Core::Attribute(ATTR_NAME_UNIQUE_ID, Core::AttributeValue(uniqueId)));
    Core::DeviceList found;
    finder.FindAll(found, Core::DeviceFinder::SCOPE_DESCENDANTS);
    // The first match is taken, and a null pointer is the answer when the id is not found below
    // the root.
    return found.empty() ? Core::DevicePtr() : *found.begin();
}

// Logs every discovery or read that failed in the reenumeration and gives the unique ids of the
// controllers at or above the devices it failed on.
std::set<std::string> controllersWithFailedDiscovery(const Core::DevicePtr &root,
                                                     const Core::OperationReturnList &results)
{
    std::set<std::string> controllers;
    for (const Core::OperationReturn &result : results) {
        if (result.IsSuccess())
            continue;
        const Common::string uniqueId = result.GetAttribute(ATTR_NAME_UNIQUE_ID);
        // The reason, when the operation gives one, names what could not be read.
        const Common::string reason = result.GetAttribute(ATTR_NAME_OPERATION_FAILURE_REASON);
        util::log("Discovery failed: %s on %s (%s%s%s)", result.GetAttribute(ATTR_NAME_OPERATION_NAME).c_str(),
                  Common::printable(uniqueId.c_str()).c_str(), result.GetAttribute(ATTR_NAME_STATUS).c_str(),
                  reason.empty() ? "" : ": ", Common::printable(reason.c_str()).c_str());
        // A failure may name a device that is not in the tree. deviceWithId then gives a null
        // pointer, controllerAbove passes it through, and no controller is marked, though the
        // failure has been logged and still counts in discoveryFailed_.
        const Core::DevicePtr controller = TessikFlash::controllerAbove(deviceWithId(root, uniqueId));
        if (controller.get() != nullptr)
            controllers.insert(controller->GetUniqueId().c_str());
    }
    return controllers;
}

bool isSuccess(const Core::OperationReturn &result)
{
    return result.IsSuccess();
}

} // namespace

// With an operation given, only devices that also offer it are found; a null pointer searches by
// type alone. The two forms can give different lists for the same controller, so the count of
// processors for the cabling and the list of units in inspectUnits need not agree.
Core::DeviceList devicesOfType(const Core::DevicePtr &root, const char *type, const char *operation)
{
    Core::DeviceFinder finder(root);
    finder.AddAttribute(Core::Attribute(ATTR_NAME_TYPE, Core::AttributeValue(type)));
    if (operation != nullptr)
        finder.AddOperation(operation);
    Core::DeviceList found;
    finder.FindAll(found, Core::DeviceFinder::SCOPE_DESCENDANTS);
    return found;
}

// The search starts at the device itself, so a controller is its own answer. It ends with a null
// pointer when the top is passed without meeting one, and a null device is allowed.
Core::DevicePtr TessikFlash::controllerAbove(Core::DevicePtr device)
{
    while (device.get() != nullptr && !device->HasAttributeValue(ATTR_NAME_TYPE, ATTR_VALUE_TYPE_ARRAY_CONTROLLER))
        device = device->GetParent();
    return device;
}

void TessikFlash::discover()
{
    if (discovered_)
        return;
    // Set before the ROM is read, so a failed read is not tried again by the next call while the
    // flag stands.
    discovered_ = true;
    if (readRomImage(getRomFile()) != STATUS_NOTHING_FAILED) {
        status_ = STATUS_NOT_USABLE;
        return;
    }
    runDiscovery();
    // Has to follow runDiscovery, which empties notedProcessors_ at its start and rereads the
    // devices.
    noteDiscoveredProcessors();
    flashedSinceDiscovery_ = false;
}

int TessikFlash::runDiscovery()
{
    EngineState &state = engineState();
    // A rerun after WrapUp finds the same targets again, not a second copy of them.
    flashTargets_.clear();
    // What the last run found is dropped here together with the targets, before the first return,
    // so that a run that ends early leaves no old findings behind.
    discoveryFailed_ = false;
    unreadProcessors_.clear();
    notedProcessors_.clear();
    answeringOtherwise_.clear();
    if (state.discoveryMode && !openDiscoveryReport())
        return STATUS_NOT_USABLE;
    bringUpEngineLibrary();
    Core::DevicePtr root = Core::DeviceFactory().GetRoot();
    // The record's places are read while the devices answer, which the run waits for anyway.
    readRecordAhead();
    const Core::OperationReturnList results = root->Reenumerate(Core::Device::ReenumeratePredicate());
    // What an earlier run may have left paused runs again before anything else is done.
    resumeControllersNamed(root);
    // A device that could not be discovered may be one to update: the session cannot succeed, and
    // a controller whose own devices were not all read is not inspected, since its cabling and its
    // processors' versions are not known.
    discoveryFailed_ = !std::all_of(results.begin(), results.end(), isSuccess);
    // Needs the tree as just reenumerated, since it compares what the processors answer now with
    // what was flashed into them.
    noteProcessorsAnsweringOtherwise(root);
    const std::set<std::string> failedControllers = controllersWithFailedDiscovery(root, results);
    for (const Core::DevicePtr &controller : devicesOfType(root, ATTR_VALUE_TYPE_ARRAY_CONTROLLER)) {
        // A controller without the flash operation has nothing to flash, but may hold processors
        // whose revision or product id cannot be read.
        if (!controller->HasOperation(OPERATION_WRITE_FLASH_SEP_FIRMWARE) && unidentifiedProcessors(controller).empty())
            continue;
        // A nonzero answer ends the walk at once, and the controllers after this one are not
        // inspected.
        if (const int answer = inspectController(controller, failedControllers))
            return answer;
    }
    return STATUS_NOTHING_FAILED;
}

// The install's outcome is read over every processor that it flashed, by the processor's identity
// and not by the "/t" products: one that came back as another product is no longer one of them.
void TessikFlash::noteProcessorsAnsweringOtherwise(const Core::DevicePtr &root)
{
    answeringOtherwise_ =
        flashedProcessors_.answeringOtherwise(devicesOfType(root, ATTR_VALUE_TYPE_SEP), engineState().romVersion);
    for (const std::string &line : answeringOtherwise_)
        util::log("%s.", Common::printable(line).c_str());
    // The first discovery after the install reads its outcome; a later one finds the machine as
    // whatever changed it since has left it.
    flashedProcessors_.clear();
}

int TessikFlash::inspectController(const Core::DevicePtr &controller, const std::set<std::string> &failedControllers)
{
    EngineState &state = engineState();
    // Each controller starts with no ports. Without this, inspectPorts would search this
    // controller for ports that were seen only on an earlier one.
    state.activePathPorts.clear();
    const std::string slot = getAttributeText(controller, ATTR_NAME_SLOT, "");
    const std::string name =
        controllerModelName(cleanControllerName(getAttributeText(controller, ATTR_NAME_CONTROLLER_NAME, "")));
    util::log("Inspecting Controller: %s in slot %s", Common::printable(name).c_str(),
              Common::printable(slot).c_str());
    // The ids are compared as text, in the same form in which controllersWithFailedDiscovery
    // stored them.
    if (failedControllers.count(controller->GetUniqueId().c_str()) != 0) {
        util::log("   Discovery of the controller failed: nothing behind it is flashed.");
        return 0;
    }
    // The two sizes allow this controller's work to be taken back. With 2 targets before and 1
    // added here, a newly unread processor erases from index 2 on, which leaves the 2 targets of
    // the earlier controllers. This relies on both lists only growing at the end during the calls
    // below, and the comparison has to come after both calls.
    const std::size_t targetsBefore = flashTargets_.size();
    const std::size_t unreadBefore = unreadProcessors_.size();
    const int answer = inspectDomains(controller);
    noteUnidentifiedProcessors(controller);
    // As for a controller not read whole: a flash would take the processor whose version is not
    // known along with the others of its product.
    if (unreadProcessors_.size() != unreadBefore) {
        flashTargets_.erase(flashTargets_.begin() + static_cast<std::ptrdiff_t>(targetsBefore), flashTargets_.end());
        util::log("   A processor's firmware revision could not be read: nothing behind the controller is flashed.");
    }
    return answer;
}

// The processors that offer the flash, by the cabling they show.
int TessikFlash::inspectDomains(const Core::DevicePtr &controller)
{
    // Only processors that offer the flash count for the cabling; the others would distort the
    // counts per port and box.
    const Core::DeviceList seps = devicesOfType(controller, ATTR_VALUE_TYPE_SEP, OPERATION_WRITE_FLASH_SEP_FIRMWARE);
    util::log("   Found %d SEPs in total.\nChecking domain configuration...", static_cast<int>(seps.size()));
    if (seps.empty())
        return 0;
    switch (checkDomainConfiguration(seps)) {
    case 1:
        return inspectSingleDomain(controller);
    case 2:
        return inspectDualDomain(controller);
    // An unsupported cabling skips this controller only: the answer 0 lets runDiscovery go on to
    // the next.
    default:
        util::log(" The cabling configuration is not supported.\nFlash operation will not continue. ");
        return 0;
    }
}

// Gives 1 for a single domain, 2 for a dual domain and 0 for a cabling that fits neither. Two
// separate things are counted: how many processors have 1E or 2E as their active path, and how
// many sit at each pair of port and box.
int TessikFlash::checkDomainConfiguration(const Core::DeviceList &seps)
{
    EngineState &state = engineState();
    dualDomain_ = false;
    int c1E = 0;
    int c2E = 0;
    std::map<std::pair<std::string, std::string>, int> counts;
    for (const Core::DevicePtr &sep : seps) {
        const std::string active = getAttributeText(sep, ATTR_NAME_ACTIVE_PATH_PORT, "");
        // Taken before the product test, so the ports of processors with other product ids are
        // collected too.
        state.activePathPorts.insert(active);
        const std::string port = getAttributeText(sep, ATTR_NAME_PORT, "");
        const std::string box = getAttributeText(sep, ATTR_NAME_BOX, "");
        if (!isApplicable(trimSpaces(getAttributeText(sep, ATTR_NAME_PRODUCT_ID, ""))))
            continue;
        c1E += active == "1E" ? 1 : 0;
        c2E += active == "2E" ? 1 : 0;
        const bool countedPort = port == "1E" || port == "2E";
        const bool countedBox = box == "1" || box == "2" || box == "3" || box == "4";
        if (countedPort && countedBox)
            ++counts[{port, box}];
    }
    // Dual domain needs as many active paths on 1E as on 2E, and at least one. Three on 1E and one
    // on 2E is a single domain at once, as is none on either; two on each goes on to the counts by
    // box.
    if (c1E != c2E || c1E == 0) {
        util::log("Found Single Domain Configuration.");
        return 1;
    }
    // True when every pair of port and box in use holds exactly the given number of processors and
    // at least one pair is in use. Empty pairs are passed over, and looking one up merely adds a
    // zero to the map.
    auto allNonZeroAre = [&](int value, std::initializer_list<const char *> boxes) {
        bool any = false;
        for (const char *port : {"1E", "2E"}) {
            for (const char *box : boxes) {
                const int n = counts[{port, box}];
                if (n != 0 && n != value)
                    return false;
                any = any || n != 0;
            }
        }
        return any;
    };
    // Two processors at 1E box 1 and two at 2E box 1 make a dual domain. One at each of these
    // places fails here and is accepted as a single domain by the next test. Three at each fits
    // neither and gives 0.
    if (allNonZeroAre(2, {"1", "2"})) {
        util::log("Found Dual Domain Configuration.");
        dualDomain_ = true;
        return 2;
    }
    if (allNonZeroAre(1, {"1", "2", "3", "4"})) {
        util::log("Found Single Domain Configuration.");
        return 1;
    }
    return 0;
}

// The device's type chooses the way: a storage system goes to inspectStorageSystem, an array
// controller to inspectEnclosures, and another type is answered with 0.
int TessikFlash::inspectSingleDomain(const Core::DevicePtr &device)
{
    if (!device->HasAttribute(ATTR_NAME_TYPE)) {
        util::log("Missing Name attribute - api error");
        return 0;
    }
    const std::string type = getAttributeText(device, ATTR_NAME_TYPE, "");
    util::log("Device: %s", type.c_str());
    logAttributes(device);
    if (type == ATTR_VALUE_TYPE_STORAGE_SYSTEM) {
        util::log("Storage system found.");
        return inspectStorageSystem(device);
    }
    if (type == ATTR_VALUE_TYPE_ARRAY_CONTROLLER) {
        util::log("Inspecting array controller.");
        return inspectEnclosures(device);
    }
    return 0;
}

// Fills portInfo with one enclosure per unit and tells whether any of them needs flashing. A unit
// with a blank product id, or one that inspectSeps turns down, is left out.
bool TessikFlash::inspectUnits(const Core::DevicePtr &controller, PortInfo &portInfo)
{
    util::log("   Finding Enclosures");
    const Core::DeviceList units = devicesOfType(controller, ATTR_VALUE_TYPE_SEP);
    util::log("   Found %d Enclosures/SEPs", static_cast<int>(units.size()));
    bool needed = false;
    for (const Core::DevicePtr &unit : units) {
        util::log("Parsing enclosure data");
        logAttributes(unit);
        if (trimSpaces(getAttributeText(unit, ATTR_NAME_PRODUCT_ID, "")).empty()) {
            util::log("  No product ID");
            continue;
        }
        EnclosureInfo enclosure;
        enclosure.port = getAttributeText(unit, ATTR_NAME_PORT, "");
        enclosure.box = getAttributeText(unit, ATTR_NAME_BOX, "");
        Core::DeviceList seps;
        std::vector<std::string> matchedIds;
        if (!inspectSeps(unit, enclosure, "1E", seps, matchedIds))
            continue;
        needed = needed || enclosure.needsFlash;
        // An enclosure that needs no flash is kept as well, since its processors may share a
        // product with one that does and then count in that target's summary.
        portInfo.enclosures.push_back(enclosure);
    }
    return needed;
}

int TessikFlash::inspectEnclosures(const Core::DevicePtr &controller)
{
    logZoning(controller, "Value of strControllerZoning is %s ");
    if (!controller->HasAttribute(ATTR_NAME_UNIQUE_ID)) {
        util::log("  No Unique ID\n");
        return 0;
    }
    PortInfo portInfo;
    portInfo.slot = getAttributeText(controller, ATTR_NAME_SLOT, "");
    // When no enclosure needs flashing the controller gets no target, whatever was collected in
    // portInfo.
    if (!inspectUnits(controller, portInfo))
        return 0;
    const float romVersion = parseVersion(engineState().romVersion);
    for (const std::string &product : productsToFlash(portInfo)) {
        util::log("Flashing %s", Common::printable(product).c_str());
        logControllerLine(portInfo);
        // A new summary for each product keeps the lowest version and the action apart: one
        // product can be upgraded while another on the same controller is rewritten.
        TargetSummary summary;
        summary.setUpdateLine("\t\t\t\t (update required)");
        for (const EnclosureInfo &enclosure : portInfo.enclosures) {
            for (const SEPInfo &sep : enclosure.processors) {
                if (sep.productId != product)
                    continue;
                util::log("    Port: %s  Box: %s  Device: %s  Firmware version: %s",
                          Common::printable(enclosure.port).c_str(), Common::printable(enclosure.box).c_str(),
                          Common::printable(sep.displayName).c_str(),
                          Common::printable(sep.activeVersionText).c_str());
                summary.add(sep, romVersion);
            }
        }
        if (!summary.found())
            continue;
        char name[256];
        // Pads the product id with blanks to 16 characters, so an id of 8 gets 8 blanks. A longer
        // id is not cut at 16; only the buffer limits it, to 255 characters.
        std::snprintf(name, sizeof name, "%-16s", product.c_str());
        flashTargets_.push_back(summary.target(controller, name, false));
    }
    return 0;
}

// Makes one enclosure entry per active path port, each time searching from the controller itself,
// where inspectUnits makes one per unit. checkDomainConfiguration must have run for this
// controller, or there are no ports to go through.
bool TessikFlash::inspectPorts(const Core::DevicePtr &controller, PortInfo &portInfo)
{
    bool needed = false;
    for (const std::string &port : engineState().activePathPorts) {
        if (!controller->HasOperation(OPERATION_WRITE_FLASH_SEP_FIRMWARE))
            continue;
        // The entry's own port and box are not set here, which is why the dual domain log takes
        // them from each processor's active path.
        EnclosureInfo enclosure;
        Core::DeviceList seps;
        std::vector<std::string> matchedIds;
        if (!inspectSeps(controller, enclosure, port, seps, matchedIds))
            continue;
        needed = needed || enclosure.needsFlash;
        portInfo.enclosures.push_back(enclosure);
    }
    return needed;
}

int TessikFlash::inspectDualDomain(const Core::DevicePtr &controller)
{
    logZoning(controller, "Value of strControllerZoning is %s");
    if (!controller->HasAttribute(ATTR_NAME_UNIQUE_ID)) {
        util::log("  No Unique ID");
        return 0;
    }
    PortInfo portInfo;
    portInfo.slot = getAttributeText(controller, ATTR_NAME_SLOT, "");
    if (!inspectPorts(controller, portInfo))
        return 0;
    const float romVersion = parseVersion(engineState().romVersion);
    // One summary serves all the products, since the controller becomes a single target. If one
    // product needs an update from 1.50 and another already runs the ROM's 2.00, the target shows
    // 1.50 and UPGRADE for both.
    TargetSummary summary;
    summary.setUpdateLine(" \t\t\t\t(update required)");
    for (const std::string &product : productsToFlash(portInfo)) {
        util::log("Flashing %s", Common::printable(product).c_str());
        logControllerLine(portInfo);
        for (const EnclosureInfo &enclosure : portInfo.enclosures) {
            for (const SEPInfo &sep : enclosure.processors) {
                if (sep.productId != product)
                    continue;
                util::log("    Port: %s  Box: %s  Device: %s  Firmware version: %s",
                          Common::printable(sep.activePathPort).c_str(), Common::printable(sep.activePathBox).c_str(),
                          Common::printable(sep.productId).c_str(),
                          Common::printable(sep.activeVersionText).c_str());
                summary.add(sep, romVersion);
            }
        }
    }
    // An enclosure can need flashing while none of its processors is marked for it. No product is
    // chosen then, the summary stays empty, and no target is added.
    if (summary.found())
        flashTargets_.push_back(summary.target(controller, "", true));
    return 0;
}
