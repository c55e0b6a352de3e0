#include "src/Tessik/TessikFlash.h"

#include "src/Tessik/ControllerNames.h"
#include "src/Tessik/DiscoveryReport.h"
#include "src/Tessik/EngineState.h"
#include "src/Tessik/VersionNumber.h"

#include "core/CapabilityFinder.h"
#include "core/Device.h"
#include "core/DeviceFinder.h"
#include "core/NumericAttributeOrder.h"
#include "core/Vocabulary.h"
#include "foundation/Logging.h"
#include "foundation/PrintableText.h"
#include "foundation/NumberText.h"
#include "module/DeviceFactory.h"
#include "operations/common/SEPVocabulary.h"
#include "operations/common/Vocabulary.h"
#include "operations/flash/FlashVocabulary.h"
#include "operations/flash/WriteFlashSEPFirmwareFilter.h"
#include "schema/FindController.h"
#include "schema/Vocabulary.h"

#include <algorithm>

namespace {

// The backplane advisory's threshold: firmware below it cannot move past it in one step.
constexpr float backplaneVersion = 1.49f;

Core::Attribute criterion(const char *name, const std::string &text)
{
    return Core::Attribute(name, Core::AttributeValue(Common::string(text.c_str())));
}

// The argument class of the operation's capability that lists the unique ids it accepts; null
// when it has none.
Core::CapabilityPtr acceptedIdClass(const Core::DeviceOperationPtr &operation, const Core::DevicePtr &device)
{
    if (operation.get() == nullptr)
        return Core::CapabilityPtr();
    Core::CapabilityPtr capability = operation->GetCapability(device);
    if (capability.get() == nullptr)
        return Core::CapabilityPtr();
    Core::CapabilityFinder finder(capability);
    finder.AddAttribute(criterion(ATTR_NAME_ATTRIBUTE_NAME, ATTR_NAME_UNIQUE_ID));
    return finder.FindFirst();
}

} // namespace

bool TessikFlash::isApplicable(const std::string &productId) const
{
    if (appliesTo(productId)) {
        util::log("FW is applicable to '%s'", Common::printable(productId).c_str());
        return true;
    }
    util::log("FW is not applicable to '%s'", Common::printable(productId).c_str());
    return false;
}

bool TessikFlash::appliesTo(const std::string &productId)
{
    for (const std::string &target : engineState().targetList) {
        if (productId.compare(0, target.size(), target) == 0 && productId.size() >= target.size())
            return true;
    }
    return false;
}

namespace {

// Processors behind a storage system are not the controller's to flash.
bool isBehindStorageSystem(const Core::DevicePtr &sep)
{
    const Core::DevicePtr root = Schema::FindController(sep);
    return root.get() != nullptr && root->HasAttributeValue(ATTR_NAME_TYPE, ATTR_VALUE_TYPE_STORAGE_SYSTEM);
}

} // namespace

// Where the processor is, for a person to find it: its port and box, else its unique id.
std::string TessikFlash::processorPlace(const Core::DevicePtr &sep)
{
    const std::string port = getAttributeText(sep, ATTR_NAME_PORT, "");
    if (port.empty())
        return "(" + getAttributeText(sep, ATTR_NAME_UNIQUE_ID, "") + ")";
    return "(port " + port + ", box " + getAttributeText(sep, ATTR_NAME_BOX, "") + ")";
}

namespace {

// What holds the processor: "KOLVISH in slot 1", as the engine log names the controllers it
// inspects, or the storage system.
std::string holderText(const Core::DevicePtr &sep)
{
    const Core::DevicePtr holder = Schema::FindController(sep);
    if (holder.get() == nullptr)
        return "no controller";
    if (holder->HasAttributeValue(ATTR_NAME_TYPE, ATTR_VALUE_TYPE_STORAGE_SYSTEM))
        return "storage system " +
               cleanControllerName(TessikFlash::getAttributeText(holder, ATTR_NAME_STORAGE_SYSTEM_NAME, ""));
    const std::string name =
        controllerModelName(cleanControllerName(TessikFlash::getAttributeText(holder, ATTR_NAME_CONTROLLER_NAME, "")));
    const std::string slot = TessikFlash::getAttributeText(holder, ATTR_NAME_SLOT, "");
    return slot.empty() ? name : name + " in slot " + slot;
}

} // namespace

void TessikFlash::listProcessors()
{
    const Core::DeviceList seps = devicesOfType(Core::DeviceFactory().GetRoot(), ATTR_VALUE_TYPE_SEP);
    if (seps.empty()) {
        print("No enclosure processor was found.\n");
        return;
    }
    print("Enclosure processors found:\n");
    for (const Core::DevicePtr &sep : seps) {
        const std::string product = trimSpaces(getAttributeText(sep, ATTR_NAME_PRODUCT_ID, ""));
        const std::string revision = trimSpaces(getAttributeText(sep, ATTR_NAME_FIRMWARE_REVISION, ""));
        const std::string line = holderText(sep) + ": " +
                                 (product.empty() ? "a processor without a product id" : product) + " " +
                                 processorPlace(sep) + ", firmware " + (revision.empty() ? "not read" : revision);
        print("  %s\n", Common::printable(line).c_str());
    }
}

bool TessikFlash::alreadyNoted(const Core::DevicePtr &sep)
{
    if (std::find(notedProcessors_.begin(), notedProcessors_.end(), sep) != notedProcessors_.end())
        return true;
    notedProcessors_.push_back(sep);
    return false;
}

// A processor of the product whose revision cannot be read may need the update: the discovery
// cannot be called complete, and nothing behind its controller is flashed (runDiscovery).
void TessikFlash::noteUnreadVersion(const Core::DevicePtr &sep, const std::string &productId)
{
    if (!appliesTo(productId) || alreadyNoted(sep))
        return;
    const std::string name = productId + " processor " + processorPlace(sep);
    util::log("The firmware revision of the %s cannot be read: whether it needs the update is not known.",
              Common::printable(name).c_str());
    discoveryFailed_ = true;
    unreadProcessors_.push_back(name);
}

// A processor whose product id cannot be read may be one of the product, and so stands as one
// whose revision cannot be read.
void TessikFlash::noteUnreadProductId(const Core::DevicePtr &sep)
{
    if (alreadyNoted(sep))
        return;
    const std::string place = processorPlace(sep);
    util::log("The product id of the enclosure processor %s cannot be read: whether it needs the update is not "
              "known.",
              Common::printable(place).c_str());
    discoveryFailed_ = true;
    unreadProcessors_.push_back("enclosure processor without a product id " + place);
}

// The library takes a processor for a product only by the id it reports, where the engine trims
// its blanks first: one that the engine reads as a "/t" product (leading blanks, say) but that the
// flash does not know is not flashed. It is named rather than passed over under an "Updated".
void TessikFlash::noteUnknownToFlash(const Core::DevicePtr &sep, const std::string &productId)
{
    if (alreadyNoted(sep))
        return;
    const std::string name = productId + " processor " + processorPlace(sep);
    util::log("The %s reports its product id as '%s', which the flash does not take for %s: whether it needs "
              "the update is not known.",
              Common::printable(name).c_str(),
              Common::printable(getAttributeText(sep, ATTR_NAME_PRODUCT_ID, "")).c_str(),
              Common::printable(productId).c_str());
    discoveryFailed_ = true;
    unreadProcessors_.push_back(name);
}

bool TessikFlash::unknownToFlash(const Core::DevicePtr &sep)
{
    const Core::FilterReturn answer = WriteFlashSEPFirmwareFilter().Evaluate(sep);
    return !answer.IsAvailable() &&
           answer.GetAttribute(ATTR_NAME_UNAVAILABLE_REASON) == ATTR_VALUE_UNAVAILABLE_REASON_SEP_NOT_FLASHABLE;
}

// The flash operation is offered on no processor whose revision cannot be shown to meet its
// product's minimum, nor on one whose product id is blank or unknown to the flash, so the
// inspection, which walks what offers it, may never meet them: they are found here. One whose
// product id is blank counts only where the controller holds a processor of a "/t" product; with
// none there, it changes nothing.
std::vector<Core::DevicePtr> TessikFlash::unidentifiedProcessors(const Core::DevicePtr &controller)
{
    std::vector<Core::DevicePtr> found;
    bool targeted = false;
    for (const Core::DevicePtr &sep : devicesOfType(controller, ATTR_VALUE_TYPE_SEP)) {
        if (isBehindStorageSystem(sep))
            continue;
        const std::string product = trimSpaces(getAttributeText(sep, ATTR_NAME_PRODUCT_ID, ""));
        if (product.empty()) {
            found.push_back(sep);
            continue;
        }
        if (!appliesTo(product))
            continue;
        targeted = true;
        if (!Common::hasLeadingNumber(getAttributeText(sep, ATTR_NAME_FIRMWARE_REVISION, "").c_str()) ||
            unknownToFlash(sep))
            found.push_back(sep);
    }
    return targeted ? found : std::vector<Core::DevicePtr>();
}

std::size_t TessikFlash::noteUnidentifiedProcessors(const Core::DevicePtr &controller)
{
    const std::size_t before = unreadProcessors_.size();
    for (const Core::DevicePtr &sep : unidentifiedProcessors(controller)) {
        const std::string product = trimSpaces(getAttributeText(sep, ATTR_NAME_PRODUCT_ID, ""));
        if (product.empty()) {
            noteUnreadProductId(sep);
            continue;
        }
        if (unknownToFlash(sep)) {
            noteUnknownToFlash(sep, product);
            continue;
        }
        // The lines that the inspection logs for a processor it meets.
        if (std::find(notedProcessors_.begin(), notedProcessors_.end(), sep) != notedProcessors_.end())
            continue;
        const std::string revision = getAttributeText(sep, ATTR_NAME_FIRMWARE_REVISION, "");
        if (trimSpaces(revision).empty())
            util::log("  No firmware revision");
        else
            util::log("Unit has ROM %s.", Common::printable(revision).c_str());
        noteUnreadVersion(sep, product);
    }
    return unreadProcessors_.size() - before;
}

std::string TessikFlash::applicableProductsText()
{
    const std::vector<std::string> &targets = engineState().targetList;
    std::string text;
    for (std::size_t i = 0; i < targets.size(); ++i)
        text += (i == 0 ? "" : ", ") + targets[i];
    return text;
}

std::string TessikFlash::enclosureModelName(const std::string &productId)
{
    if (productId.find("Qev2460") != std::string::npos)
        return "Nalvo7300c";
    if (productId.compare(0, 8, "716 SAS ") == 0)
        return "Z7160";
    if (productId.compare(0, 8, "717 SAS ") == 0)
        return "Z7170";
    return productId;
}

bool TessikFlash::inspectSeps(const Core::DevicePtr &device, EnclosureInfo &enclosure, const std::string &port,
                              Core::DeviceList &seps, std::vector<std::string> &matchedIds)
{
    EngineState &state = engineState();
    logAttributes(device);
    float minVersion = 1000.0f;
    const float romVersion = parseVersion(state.romVersion);
    bool any = false;

    seps.clear();
    Core::DeviceFinder finder(device);
    finder.AddAttribute(criterion(ATTR_NAME_TYPE, ATTR_VALUE_TYPE_SEP));
    if (dualDomain_)
        finder.AddAttribute(criterion(ATTR_NAME_ACTIVE_PATH_PORT, port));
    finder.AddOperation(OPERATION_WRITE_FLASH_SEP_FIRMWARE);
    finder.FindAll(seps, Core::DeviceFinder::SCOPE_DESCENDANTS);
    util::log("   Found %d flashable SEPs", static_cast<int>(seps.size()));

    Core::CapabilityPtr acceptedIds;
    if (dualDomain_) {
        Common::sort(seps.begin(), seps.end(), Core::NumericAttributeOrder(ATTR_NAME_ACTIVE_PATH_BOX, 1));
        state.currentOperation = device->GetOperation(OPERATION_WRITE_FLASH_SEP_FIRMWARE);
        acceptedIds = acceptedIdClass(state.currentOperation, device);
    }
    for (const Core::DevicePtr &sep : seps)
        inspectSep(sep, enclosure, acceptedIds, matchedIds, romVersion, minVersion, any);

    if (!state.flashingEnabled)
        return false;
    if (any) {
        enclosure.needsFlash = true;
        any = !backplaneAdvisory(minVersion, romVersion);
    }
    return any;
}

void TessikFlash::inspectSep(const Core::DevicePtr &sep, EnclosureInfo &enclosure,
                             const Core::CapabilityPtr &acceptedIds, std::vector<std::string> &matchedIds,
                             float romVersion, float &minVersion, bool &any)
{
    EngineState &state = engineState();
    util::log("Inspecting SEP Information");
    logAttributes(sep);
    const std::string productId = trimSpaces(getAttributeText(sep, ATTR_NAME_PRODUCT_ID, ""));
    // A blank product id is no product id.
    if (productId.empty()) {
        util::log("  No product ID");
        return;
    }
    // A blank revision is no revision.
    if (trimSpaces(getAttributeText(sep, ATTR_NAME_FIRMWARE_REVISION, "")).empty()) {
        util::log("  No firmware revision");
        noteUnreadVersion(sep, productId);
        return;
    }
    SEPInfo info;
    info.productId = productId;
    info.activeVersionText = getAttributeText(sep, ATTR_NAME_FIRMWARE_REVISION, "");
    info.activeVersion = parseVersion(info.activeVersionText);
    // A revision that is not a version is not the lowest one: read as 0, it would call for the
    // backplane advisory.
    const bool versionRead = Common::hasLeadingNumber(info.activeVersionText.c_str());
    if (versionRead && info.activeVersion < minVersion)
        minVersion = info.activeVersion;
    info.displayName = enclosureModelName(info.productId);
    util::log("Discovered: %s", Common::printable(info.displayName).c_str());
    if (!isApplicable(info.productId)) {
        util::log("Unsupported device");
        return;
    }
    util::log("Unit has ROM %s.", Common::printable(info.activeVersionText).c_str());
    if (!versionRead) {
        noteUnreadVersion(sep, info.productId);
        return;
    }
    info.updateNeeded = versionNewer(info.activeVersion, romVersion);
    if (info.updateNeeded) {
        util::log("Unit requires firmware update.");
        info.flash = true;
    } else {
        util::log("The firmware is up to date.");
        // A listing ("/q") flashes nothing and takes every processor of the products as a target,
        // so that the install status and the installed version tell what they run.
        info.flash = state.forceFlash != 0 || listOnly_;
    }
    any = any || info.flash;
    if (state.discoveryMode)
        writeReportDevice(info.productId, REPORT_TYPE_SEP, info.activeVersionText, info.activeVersion, romVersion);
    if (dualDomain_) {
        info.activePathPort = getAttributeText(sep, ATTR_NAME_ACTIVE_PATH_PORT, "");
        info.activePathBox = getAttributeText(sep, ATTR_NAME_ACTIVE_PATH_BOX, "");
    }
    enclosure.processors.push_back(info);
    if (!dualDomain_ || !sep->HasAttribute(ATTR_NAME_UNIQUE_ID))
        return;
    const Common::string uid = sep->GetAttribute(ATTR_NAME_UNIQUE_ID);
    state.expectedWwids.push_back(getAttributeText(sep, ATTR_NAME_WWID, ""));
    if (acceptedIds.get() == nullptr)
        return;
    for (auto it = acceptedIds->BeginChildren(); it != acceptedIds->EndChildren(); ++it) {
        if ((*it)->GetAttribute(ATTR_NAME_UNIQUE_ID) == uid)
            matchedIds.push_back(uid.c_str());
    }
}

// True when the advisory forbids the flash; logs why.
bool TessikFlash::backplaneAdvisory(float minVersion, float romVersion) const
{
    if (!isApplicable("Qev22") && !isApplicable("Qev26"))
        return false;
    if (backplaneVersion > minVersion && backplaneVersion < romVersion) {
        util::log("This enclosure requires a backplane replacement before updating the firmware\n");
        util::log("to version %.02f.  To order a replacement backplane, contact Quarn support and\n",
                  static_cast<double>(romVersion));
        util::log("order the appropriate CSR part number: 618203-017 for Qev22 or 613895-017 for\n");
        util::log("Qev26.).\n");
        util::log("Please refer to Customer Advisory c07724315 for additional information.\n");
        return true;
    }
    if (backplaneVersion < minVersion && backplaneVersion > romVersion) {
        util::log("This enclosure cannot run firmware version %.02f.\n", static_cast<double>(romVersion));
        util::log("Firmware version 2.14 or later should be used.\n");
        return true;
    }
    return false;
}
