/*
 * Turns a JSON description into a fleet. load reads a file and hands its text to parse, loadFleet
 * walks the four top-level lists, and the loader of each controller calls the loaders for what
 * stands below it. A device is registered by addDevice, then given its info records and models,
 * and where it answers a controller's commands placeBehind enters its number and address there. A
 * controller's model has to exist before its children load, and a device's target model before
 * placeBehind. The first fault ends the load with an exception, so a caller gets a whole fleet or
 * none.
 */
#include "platform/ostrel/FleetLoader.h"

#include "platform/ostrel/CreatedLogicalDrive.h"
#include "platform/ostrel/InfoRecords.h"
#include "platform/ostrel/ModelRecords.h"
#include "platform/ostrel/FleetState.h"
#include "platform/ostrel/SepProducts.h"
#include "platform/files/WholeFile.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <iterator>
#include <span>
#include <vector>

namespace OstrelSim {
namespace {

using Keys = std::span<const char *const>;

// The lists from here on name the keys each kind of description may use. Loaders join the lists
// they need with keys() and pass them to allowOnly, so a key that a loader or record builder
// starts to read has to be entered here as well.
constexpr const char *kHostKeys[] = {"name", "attached", "board",        "boardId",  "bus",
                                     "pci",  "slot",     "cellLocation", "bladeSlot"};
constexpr const char *kControllerModelKeys[] = {"firmwareRevision",
                                                "serialNumber",
                                                "cacheSerialNumber",
                                                "chassisSerialNumber",
                                                "vendorId",
                                                "hardwareName",
                                                "maxLogicalDrives",
                                                "maxPhysicalDrives",
                                                "sas",
                                                "multiPath",
                                                "zoning",
                                                "hbaModeSupported",
                                                "splitCache",
                                                "alternateCacheAlgorithm",
                                                "protocolChipCount",
                                                "drivesPerBus",
                                                "redundancy",
                                                "ports",
                                                "cache",
                                                "expansionMemory",
                                                "surfaceDelay",
                                                "surfaceAnalysis",
                                                "mnpDelay",
                                                "enclosures",
                                                "seps",
                                                "targets",
                                                "controllerDirections",
                                                "cacheModuleFirmware",
                                                "raid",
                                                "nodeName",
                                                "hostModes",
                                                "deviceKey",
                                                "gasGauge",
                                                "driveAuthentication",
                                                "hostAccess",
                                                "transformationSenses"};
constexpr const char *kArrayControllerKeys[] = {
    "lockupCode",    "productId",      "accessId",   "separateLogicalDriveClasses",
    "logicalDrives", "physicalDrives", "tapeDrives", "remoteDevices"};
constexpr const char *kRemoteDeviceKeys[] = {"name",           "attached",  "deviceType",   "bus",
                                             "productId",      "address",   "boxProductId", "logicalDrives",
                                             "physicalDrives", "tapeDrives"};
constexpr const char *kLogicalDriveKeys[] = {"name",
                                             "attached",
                                             "number",
                                             "label",
                                             "volumeIdentifier",
                                             "inUse",
                                             "remote",
                                             "identifier",
                                             "enclosureProductId",
                                             "enclosureWwid",
                                             "extents",
                                             "blocks",
                                             "blockSize",
                                             "faultTolerance",
                                             "status",
                                             "drives",
                                             "spares",
                                             "originalDrives",
                                             "activeSpares",
                                             "failedDrives",
                                             "pairedDrives",
                                             "parityGroups",
                                             "layout",
                                             "state",
                                             "identifyReportsIdentifier",
                                             "media"};
constexpr const char *kAdapterKeys[] = {
    "wwnNode", "wwnPort", "remoteDevices", "firmwareRevision", "serialNumber", "vendorId", "productId", "sas", "ports"};
constexpr const char *kIdentityKeys[] = {"name", "attached", "vendorId", "productId", "firmwareRevision",
                                         "wwid", "port",     "box"};
constexpr const char *kDriveKeys[] = {"number",     "serialNumber",    "interface", "rpm",      "blocks",
                                      "blockSize",  "solidState",      "bay",       "boxIndex", "paths",
                                      "activePath", "carrierFirmware", "vpdPages",  "wear"};
constexpr const char *kOtherDriveKeys[] = {"protocol",  "serialNumber", "rpm",      "blocks",
                                           "blockSize", "solidState",   "vpdPages", "wear"};
constexpr const char *kTapeKeys[] = {"number",         "serialNumber",   "bay",     "boxIndex", "paths", "activePath",
                                     "peripheralType", "vendorSpecific", "identify"};
constexpr const char *kSepKeys[] = {"number",      "paths",         "activePath",   "activePathAfterReset", "sepType",
                                    "imageFormat", "subcomponents", "elementTypes", "configurationMode"};
constexpr const char *kExpanderKeys[] = {"number", "asicRevision"};
constexpr const char *kTargetKeys[] = {"kind",
                                       "address",
                                       "number",
                                       "serialNumber",
                                       "bay",
                                       "paths",
                                       "activePath",
                                       "sepType",
                                       "imageFormat",
                                       "subcomponents",
                                       "elementTypes",
                                       "asicRevision",
                                       "configurationMode",
                                       "tbmAddress",
                                       "enclosureAddress"};
constexpr const char *kEnclosureKeys[] = {"name",
                                          "attached",
                                          "boxIndex",
                                          "selector",
                                          "box",
                                          "bays",
                                          "targetId",
                                          "port",
                                          "serialNumber",
                                          "vendorId",
                                          "productId",
                                          "firmwareRevision",
                                          "inquiryValid",
                                          "external",
                                          "connectionFlags",
                                          "alarmStatus",
                                          "temperatureStatus",
                                          "validAlarmBits",
                                          "paths",
                                          "activePath",
                                          "seps",
                                          "expanders",
                                          "notReadyAfterSerialWrite",
                                          "autoRevision"};

// The highest number whose LUN address has room for it: byte 7 holds (number / 256) + 1 in six
// bits.
constexpr uint16_t kMaxAddressedNumber = 62 * 256 + 255;

// Only the pointers are copied. They point at string literals, so the joined list may outlive the
// spans it was made from.
std::vector<const char *> keys(std::initializer_list<Keys> groups)
{
    std::vector<const char *> all;
    for (Keys group : groups)
        all.insert(all.end(), group.begin(), group.end());
    return all;
}

std::string childName(const Device &parent, const char *tag, std::size_t index)
{
    // The index is the position in the description's list, not the device number: the third
    // physical drive of ctl0 is ctl0/pd2, and the first SEP in its second enclosure is
    // ctl0/enc1/sep0.
    return parent.name + "/" + tag + std::to_string(index);
}

DeviceKind targetKind(const FleetNode &target)
{
    FleetNode kind = target.at("kind");
    std::string name = kind.text(16);
    if (name == "sep")
        return DeviceKind::Sep;
    if (name == "expander")
        return DeviceKind::Expander;
    if (name == "controller")
        return DeviceKind::ExternalController;
    if (name == "disk")
        return DeviceKind::Disk;
    // Nothing is returned after this call, so the function relies on fail never returning.
    kind.fail("expected sep, expander, controller or disk");
}

// The identify data a device of a kind has before its description speaks.
TargetModel kindDefaults(DeviceKind kind)
{
    TargetModel model;
    switch (kind) {
    case DeviceKind::Sep:
        model.deviceType = model.reportType = 6;
        break;
    case DeviceKind::Expander:
        model.deviceType = model.reportType = 5;
        break;
    case DeviceKind::ExternalController:
        model.deviceType = model.reportType = 7;
        break;
    default:
        // Physical drives, tape drives and targets of kind disk end up here. They are the ones
        // whose report type differs from their device type.
        model.deviceType = 2;
        model.reportType = 0;
        break;
    }
    return model;
}

// The library numbers a controller's drives by their device numbers when the controller addresses
// them by enclosure (SAS), else from 128.
uint32_t libraryNumberBase(const Device &controller)
{
    // Reads the controller's model, so that must be set before any drive is loaded.
    return controller.controller->sas ? 0 : 128;
}

LunAddress addressOf(uint16_t number)
{
    // Number 300 is 0x012C, so byte 6 becomes 0x2C and byte 7 becomes 0x40 | 2 = 0x42. The added 1
    // keeps number 0 apart from an address without a number. Above kMaxAddressedNumber the sum
    // leaves its six bits: 16128 would give byte 7 = 0x40, which numberOf reads as no number at
    // all. Callers therefore check the range first.
    return {0, 0, 0, 0, 0, 0, static_cast<uint8_t>(number & 0xFF), static_cast<uint8_t>(0x40 | ((number >> 8) + 1))};
}

// The device number that a LUN address stands for, when its byte 7 carries one.
std::optional<uint16_t> numberOf(const LunAddress &address)
{
    // The upper two bits are ignored, so an address counts as numbered whatever they hold. The
    // reverse of addressOf: 0x42 and 0x2C give (2 - 1) * 256 + 44 = 300.
    uint8_t high = address[7] & 0x3F;
    if (high == 0)
        return std::nullopt;
    return static_cast<uint16_t>((high - 1) * 256 + address[6]);
}

ImageFormat imageFormat(const FleetNode &sep, const std::string &productId)
{
    // A format named in the description wins; the product decides only when the key is absent.
    if (!sep.has("imageFormat"))
        return sepImageFormat(productId);
    FleetNode node = sep.at("imageFormat");
    std::string name = node.text(8);
    if (name == "binary")
        return ImageFormat::Binary;
    if (name == "srecord")
        return ImageFormat::SRecord;
    node.fail("expected binary or srecord");
}

// The reader's message without its exception tag: "parse error at line L, column C: ...".
std::string withoutTag(const nlohmann::json::exception &error)
{
    std::string what = error.what();
    // Cuts after the first "] " only, so brackets later in the message stay. A message without a
    // tag is returned whole.
    if (auto tag = what.find("] "); tag != std::string::npos)
        what.erase(0, tag + 2);
    return what;
}

} // namespace

std::shared_ptr<Fleet> FleetLoader::parse(std::string_view text)
{
    nlohmann::json root;
    try {
        root = nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error &error) {
        // parse_error derives from exception, so its handler has to come first or the general one
        // would take its errors too.
        throw FleetError("not JSON: " + withoutTag(error));
    } catch (const nlohmann::json::exception &error) {
        // Grammatical JSON that the reader cannot hold, such as a number too large for a double.
        throw FleetError(withoutTag(error));
    }
    // The fleet is local until it is complete. If loading throws, the half-built fleet goes away
    // with this pointer and no caller sees it.
    auto fleet = std::make_shared<Fleet>();
    FleetLoader(*fleet).loadFleet(FleetNode(root, ""));
    return fleet;
}

std::shared_ptr<Fleet> FleetLoader::load(const std::string &path)
{
    const files::FileText text = files::readWholeFile(path, FleetState::largestFile);
    // Tested before the read result, so an oversized file is reported by its size and not with a
    // general reason for an unread file.
    if (text.tooLarge)
        throw FleetError(path + ": is larger than 64 MiB");
    if (!text.read)
        throw FleetError(files::unreadReason(text, path));
    try {
        return parse(text.text);
    } catch (const FleetError &error) {
        // Puts the path in front of the message from parse, which knows only the text and not
        // where it came from.
        throw FleetError(path + ": " + error.what());
    }
}

void FleetLoader::loadFleet(const FleetNode &root)
{
    root.allowOnly({"libraryVersion", "controllers", "failedControllers", "hostBusAdapters", "otherControllers"});
    // The library hands its version out in a 32-byte buffer.
    if (root.has("libraryVersion"))
        fleet_.version = root.at("libraryVersion").text(31);
    struct TopLevelList {
        const char *key;
        const char *namePrefix;
        void (FleetLoader::*load)(const FleetNode &, const std::string &);
    };
    static constexpr TopLevelList lists[] = {
        {"controllers", "ctl", &FleetLoader::loadArrayController},
        {"failedControllers", "failed", &FleetLoader::loadFailedController},
        {"hostBusAdapters", "hba", &FleetLoader::loadHostBusAdapter},
        {"otherControllers", "other", &FleetLoader::loadOtherController},
    };
    // The lists load in the order of this table, whatever their order in the JSON. That order
    // decides the order of Fleet::devices() and, when two devices want the same name, which of
    // them is refused: the later one.
    for (const TopLevelList &list : lists) {
        auto nodes = root.list(list.key);
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            (this->*list.load)(nodes[i], list.namePrefix + std::to_string(i));
        }
    }
}

// Registers the device in the fleet and sets its parent and presence, but does not enter it in any
// list of its parent. Each loader does that itself, because the lists differ by kind and some
// devices belong in none of the library's classes.
Device &FleetLoader::addDevice(const FleetNode &node, DeviceKind kind, const std::string &defaultName, Device *parent,
                               bool withHandle)
{
    std::string name = node.has("name") ? node.at("name").text(64) : defaultName;
    if (name.empty())
        node.at("name").fail("empty");
    Device *device = fleet_.add(kind, name, withHandle);
    // A default name can be taken as well: if the first controller is named "ctl1", an unnamed
    // second controller fails here. The complaint then points at the whole description, since
    // there is no name key to point at.
    if (device == nullptr) {
        (node.has("name") ? node.at("name") : node).fail("device name " + name + " is taken");
    }
    // A plain pointer is enough, as parent and child are both owned by the same fleet.
    device->parent = parent;
    device->present = node.flag("attached", true);
    return *device;
}

void FleetLoader::loadArrayController(const FleetNode &node, const std::string &defaultName)
{
    node.allowOnly(keys({kHostKeys, kControllerModelKeys, kArrayControllerKeys}));
    Device &controller = addDevice(node, DeviceKind::ArrayController, defaultName, nullptr);
    controller.info[OSTREL_INFO_HOST_DEVICE] = InfoRecords::hostDevice(node);
    controller.info[OSTREL_INFO_CONTROLLER_FEATURES] = InfoRecords::controllerFeatures(node);
    // Has to come before the loaders below, which read the model for number bases and enter
    // drives, enclosures and numbers in it.
    controller.controller = std::make_unique<ControllerModel>(ModelRecords::controller(node, {.sas = true}));
    // The model keeps this function for drives created while the fleet is in use. It captures
    // plain pointers to the fleet and the controller, which both outlive the model; a shared
    // pointer to the fleet would make the fleet keep itself alive. Only array controllers get it,
    // remote devices do not.
    controller.controller->addLogicalDrive = [fleet = &fleet_, device = &controller](uint16_t number) -> Device & {
        return createLogicalDrive(*fleet, *device, number);
    };
    // The order matters when two devices claim one number or address: the first to load keeps it
    // and the error names the later one. It also sets the order of the controller's targets and of
    // the fleet's devices. Remote devices load their enclosures before their drives, unlike here.
    loadLogicalDrives(node, controller);
    loadPhysicalDrives(node, controller);
    loadTapeDrives(node, controller);
    loadRemoteDevices(node, controller);
    loadEnclosures(node, controller);
    loadNumberedTargets(node, "seps", DeviceKind::Sep, controller, controller, kindDefaults(DeviceKind::Sep));
    loadTargets(node, controller);
    fleet_.arrayControllers().children[OSTREL_CLASS_MEMBER].push_back(&controller);
}

void FleetLoader::loadFailedController(const FleetNode &node, const std::string &defaultName)
{
    node.allowOnly(
        {"name", "attached", "board", "boardId", "bus", "pci", "slot", "cellLocation", "bladeSlot", "lockupCode"});
    // A failed controller gets a host device record but no model and no children, so code that
    // walks devices must not expect a controller model on it.
    Device &controller = addDevice(node, DeviceKind::FailedController, defaultName, nullptr);
    controller.info[OSTREL_INFO_HOST_DEVICE] = InfoRecords::hostDevice(node);
    // Listed in the same collection as working controllers but under its own class, so a machine
    // that has only failed controllers can still open that collection.
    fleet_.arrayControllers().children[OSTREL_CLASS_FAILED_CONTROLLER].push_back(&controller);
}

void FleetLoader::loadHostBusAdapter(const FleetNode &node, const std::string &defaultName)
{
    node.allowOnly(keys({kHostKeys, kAdapterKeys}));
    Device &adapter = addDevice(node, DeviceKind::HostBusAdapter, defaultName, nullptr);
    adapter.info[OSTREL_INFO_HOST_DEVICE] = InfoRecords::hostDevice(node);
    adapter.info[OSTREL_INFO_FIBRE_DEVICE] = InfoRecords::fibreDevice(node);
    adapter.controller = std::make_unique<ControllerModel>(ModelRecords::controller(node, {.sas = false}));
    // An adapter has no drives of its own here; its drives, enclosures and targets stand below its
    // remote devices, each with a model of its own.
    loadRemoteDevices(node, adapter);
    fleet_.hostBusAdapters().children[OSTREL_CLASS_MEMBER].push_back(&adapter);
}

void FleetLoader::loadOtherController(const FleetNode &node, const std::string &defaultName)
{
    node.allowOnly({"name", "attached", "board", "boardId", "pci", "description", "deviceName", "present", "drives"});
    Device &controller = addDevice(node, DeviceKind::OtherController, defaultName, nullptr);
    controller.info[OSTREL_INFO_CONTROLLER] = InfoRecords::controller(node);
    // Taken before the loop so that the class exists even for a controller without drives.
    auto &drives = controller.children[OSTREL_CLASS_OTHER_PHYSICAL_DRIVE];
    auto nodes = node.list("drives");
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        nodes[i].allowOnly(keys({kIdentityKeys, kOtherDriveKeys}));
        Device &drive =
            addDevice(nodes[i], DeviceKind::OtherPhysicalDrive, childName(controller, "drive", i), &controller);
        drive.info[OSTREL_INFO_ATTACHED_DRIVE] = InfoRecords::attachedDrive(nodes[i]);
        drive.target = std::make_unique<TargetModel>(ModelRecords::target(nodes[i], TargetModel{}));
        // The sequence moves on for each drive, even one whose description carries a wwid. Putting
        // a device into the description therefore changes the sequence number passed for those
        // loaded after it.
        drive.target->wwid = ModelRecords::wwid(nodes[i], wwidSequence_++);
        // Protocol 1 speaks SCSI; any other answers ATA as a SATA drive does.
        drive.target->deviceType = drive.info[OSTREL_INFO_ATTACHED_DRIVE][6] == 1 ? 2 : 1;
        // These drives are never placed behind the controller, so they have neither a LUN address
        // nor a number there.
        drives.push_back(&drive);
    }
    fleet_.otherControllers().children[OSTREL_CLASS_OTHER_CONTROLLER].push_back(&controller);
}

void FleetLoader::loadLogicalDrives(const FleetNode &controllerNode, Device &controller)
{
    // Without the separate classes the library answers "not offered" for them, and callers fall
    // back to the class that lists local and remote drives together.
    bool separate = controllerNode.flag("separateLogicalDriveClasses", true);
    // This reference is used while further classes are added to children, so children must be a
    // container whose references survive an insertion.
    auto &all = controller.children[OSTREL_CLASS_LOGICAL_DRIVE];
    if (separate) {
        // Indexing creates the empty list. A controller without drives thus offers the class with
        // nothing in it, which differs from not offering the class.
        controller.children[OSTREL_CLASS_LOCAL_LOGICAL_DRIVE];
        controller.children[OSTREL_CLASS_REMOTE_LOGICAL_DRIVE];
    }
    auto nodes = controllerNode.list("logicalDrives");
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const FleetNode &node = nodes[i];
        node.allowOnly(kLogicalDriveKeys);
        Device &drive = addDevice(node, DeviceKind::LogicalDrive, childName(controller, "ld", i), &controller);
        drive.info[OSTREL_INFO_LOGICAL_DRIVE_NUMBER] = InfoRecords::logicalDriveNumber(node);
        drive.info[OSTREL_INFO_LOGICAL_DRIVE] = InfoRecords::logicalDrive(node);
        loadExtents(node, drive);
        all.push_back(&drive);
        bool remote = node.flag("remote", false);
        // Only local drives get a model and enter the controller's own list. Remote ones have just
        // their records, so a remote drive may carry the same number as a local one without a
        // complaint.
        if (!remote) {
            drive.logicalDrive = std::make_unique<LogicalDriveModel>(ModelRecords::logicalDrive(node));
            for (const Device *other : controller.controller->logicalDrives) {
                // Each drive in this list has its model, since drives are added to it only after
                // the model is set; the comparison may therefore read it unchecked.
                if (other->logicalDrive->number == drive.logicalDrive->number) {
                    node.at("number").fail("logical drive number taken by another drive");
                }
            }
            controller.controller->logicalDrives.push_back(&drive);
        }
        // The drive is already in the common list; the split below adds it to exactly one of the
        // two further classes.
        if (!separate)
            continue;
        controller.children[remote ? OSTREL_CLASS_REMOTE_LOGICAL_DRIVE : OSTREL_CLASS_LOCAL_LOGICAL_DRIVE].push_back(
            &drive);
    }
}

void FleetLoader::loadExtents(const FleetNode &driveNode, Device &drive)
{
    // Creates the class as well, so a drive without extents still offers an empty list.
    auto &extents = drive.children[OSTREL_CLASS_DISK_EXTENT];
    auto nodes = driveNode.list("extents");
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        nodes[i].allowOnly({"name", "attached", "number", "offset", "size", "mountPoint"});
        Device &extent = addDevice(nodes[i], DeviceKind::DiskExtent, childName(drive, "extent", i), &drive);
        extent.info[OSTREL_INFO_DISK_EXTENT] = InfoRecords::diskExtent(nodes[i]);
        extents.push_back(&extent);
    }
}

void FleetLoader::loadPhysicalDrives(const FleetNode &controllerNode, Device &controller)
{
    auto &drives = controller.children[OSTREL_CLASS_PHYSICAL_DRIVE];
    auto nodes = controllerNode.list("physicalDrives");
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const FleetNode &node = nodes[i];
        node.allowOnly(keys({kIdentityKeys, kDriveKeys, DriveRecords::kKeys}));
        Device &drive = addDevice(node, DeviceKind::PhysicalDrive, childName(controller, "pd", i), &controller);
        // The base comes from the controller's model: 0 for a SAS controller, 128 otherwise.
        drive.info[OSTREL_INFO_DRIVE_NUMBER] = InfoRecords::driveNumber(node, libraryNumberBase(controller));
        drive.target =
            std::make_unique<TargetModel>(ModelRecords::target(node, kindDefaults(DeviceKind::PhysicalDrive)));
        drive.target->wwid = ModelRecords::wwid(node, wwidSequence_++);
        // Entered before the number is examined, so a drive with a number too large for the
        // commands is still listed by the library.
        drives.push_back(&drive);
        // Numbers beyond 16 bits name no device to the controller's commands.
        uint64_t number = node.at("number").unsignedInteger(UINT32_MAX);
        // The number decides how far a drive is reachable. Number 70000 stops here and has only
        // its library entry. Number 20000 fits 16 bits and is entered in the controller's table,
        // but gets no LUN address. Number 300 gets both.
        if (number > UINT16_MAX)
            continue;
        auto shortNumber = static_cast<uint16_t>(number);
        // Keyed by the 16-bit number, so it must stay behind the check above; a carrier revision
        // on a drive with a larger number is not stored.
        if (node.has("carrierFirmware"))
            controller.controller->firmware.carriers[shortNumber] = node.text("carrierFirmware", 8);
        std::optional<LunAddress> address;
        // Without this test addressOf would build an address for a different number or for none.
        if (shortNumber <= kMaxAddressedNumber)
            address = addressOf(shortNumber);
        placeBehind(node, controller, drive, shortNumber, address);
    }
}

void FleetLoader::loadTapeDrives(const FleetNode &controllerNode, Device &controller)
{
    auto &drives = controller.children[OSTREL_CLASS_TAPE_DRIVE];
    auto nodes = controllerNode.list("tapeDrives");
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const FleetNode &node = nodes[i];
        node.allowOnly(keys({kIdentityKeys, kTapeKeys}));
        Device &drive = addDevice(node, DeviceKind::TapeDrive, childName(controller, "tape", i), &controller);
        drive.info[OSTREL_INFO_DRIVE_NUMBER] = InfoRecords::driveNumber(node, libraryNumberBase(controller));
        drive.target = std::make_unique<TargetModel>(ModelRecords::target(node, kindDefaults(DeviceKind::TapeDrive)));
        // The type fills five bits, hence the upper bound of 31; without the key it is 1.
        drive.target->peripheralType = static_cast<uint8_t>(node.integer("peripheralType", 0, 31, 1));
        drive.target->vendorSpecific = node.text("vendorSpecific", 12);
        // Tapes are entered twice: here for the model, and in the class list for the library.
        controller.controller->tapeDrives.push_back(&drive);
        drives.push_back(&drive);
        // Held to the same limit as an addressed device although no address is made from it. Tapes
        // share the number table with drives, SEPs and other targets, so a tape cannot reuse the
        // number of a physical drive on the same controller.
        const auto number = static_cast<uint16_t>(node.at("number").integer(0, kMaxAddressedNumber));
        // Numbered for the controller's commands, but not listed among its LUNs.
        placeBehind(node, controller, drive, number, std::nullopt);
    }
}

// Serves array controllers and adapters alike. A remote device is loaded as a controller in its
// own right, with its own number table and target list, so its drives may repeat numbers and
// addresses used on the parent.
void FleetLoader::loadRemoteDevices(const FleetNode &parentNode, Device &parent)
{
    auto &remotes = parent.children[OSTREL_CLASS_REMOTE_DEVICE];
    auto nodes = parentNode.list("remoteDevices");
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const FleetNode &node = nodes[i];
        // The list has no remoteDevices key and nothing below loads one, so remote devices do not
        // nest.
        node.allowOnly(keys({kRemoteDeviceKeys, kControllerModelKeys}));
        Device &remote = addDevice(node, DeviceKind::RemoteDevice, childName(parent, "remote", i), &parent);
        remote.info[OSTREL_INFO_REMOTE_DEVICE] = InfoRecords::remoteDevice(node);
        remote.info[OSTREL_INFO_CONTROLLER_FEATURES] = InfoRecords::controllerFeatures(node);
        // Set before any child loads, for the same reason as on an array controller.
        remote.controller = std::make_unique<ControllerModel>(
            ModelRecords::controller(node, {.sas = true, .swappedDriveNumbers = true}));
        // Passing the remote device as the controller puts its children under its name, such as
        // hba0/remote0/pd2, and into its own model.
        loadLogicalDrives(node, remote);
        loadEnclosures(node, remote);
        loadPhysicalDrives(node, remote);
        loadTapeDrives(node, remote);
        loadNumberedTargets(node, "seps", DeviceKind::Sep, remote, remote, kindDefaults(DeviceKind::Sep));
        loadTargets(node, remote);
        remotes.push_back(&remote);
    }
}

void FleetLoader::loadEnclosures(const FleetNode &controllerNode, Device &controller)
{
    auto nodes = controllerNode.list("enclosures");
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const FleetNode &node = nodes[i];
        node.allowOnly(kEnclosureKeys);
        // Created without a handle, so Fleet::byHandle never finds it. It can still be found by
        // name, and its name takes part in the check for duplicates.
        Device &enclosure = addDevice(node, DeviceKind::Enclosure, childName(controller, "enc", i), &controller, false);
        // The list index goes along as one byte. It is capped first, because index 300 would
        // otherwise narrow to 44 and look like an enclosure near the front.
        enclosure.enclosure = std::make_unique<EnclosureModel>(
            ModelRecords::enclosure(node, static_cast<uint8_t>(std::min<std::size_t>(i, 254))));
        const EnclosureModel &model = *enclosure.enclosure;
        for (const Device *other : controller.controller->enclosures) {
            // Box index and selector together make the position; two enclosures may share one of
            // them as long as the other differs.
            if (other->enclosure->boxIndex == model.boxIndex && other->enclosure->selector == model.selector) {
                node.fail("position taken by another enclosure");
            }
        }
        // Added after the search, so that the enclosure is not compared with itself.
        controller.controller->enclosures.push_back(&enclosure);
        // The devices of an enclosure stand where it stands unless their descriptions say otherwise.
        for (DeviceKind kind : {DeviceKind::Sep, DeviceKind::Expander}) {
            // Starts from the kind's own device types and then overlays the enclosure's position.
            // The description of each SEP or expander is read on top of this model.
            TargetModel inherited = kindDefaults(kind);
            inherited.port = model.port;
            inherited.box = model.box;
            inherited.boxIndex = model.boxIndex;
            inherited.paths = model.paths;
            inherited.activePath = model.activePath;
            // The enclosure is the parent, which gives names and membership, while numbers and
            // addresses go to the controller. A SEP here therefore competes for numbers with the
            // controller's drives and with SEPs of other enclosures.
            loadNumberedTargets(node, kind == DeviceKind::Sep ? "seps" : "expanders", kind, enclosure, controller,
                                inherited);
        }
    }
}

// Loads SEPs or expanders, either inside an enclosure or, for SEPs, directly below a controller;
// in the second case parent and controller are the same device. None of them enters a class list,
// so the library does not enumerate them and only the controller's commands lead to them.
void FleetLoader::loadNumberedTargets(const FleetNode &parentNode, const char *key, DeviceKind kind, Device &parent,
                                      Device &controller, const TargetModel &inherited)
{
    bool sep = kind == DeviceKind::Sep;
    auto nodes = parentNode.list(key);
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const FleetNode &node = nodes[i];
        node.allowOnly(keys({kIdentityKeys, sep ? Keys(kSepKeys) : Keys(kExpanderKeys), DriveRecords::kKeys}));
        Device &device = addDevice(node, kind, childName(parent, sep ? "sep" : "exp", i), &parent);
        device.target = std::make_unique<TargetModel>(ModelRecords::target(node, inherited));
        device.target->wwid = ModelRecords::wwid(node, wwidSequence_++);
        // Comes after the target is set, as addSep reads revision and product from it.
        if (sep)
            addSep(device, node);
        // The upper bound is what lets the next step build an address without a further check.
        auto number = static_cast<uint16_t>(node.at("number").integer(0, kMaxAddressedNumber));
        placeBehind(node, controller, device, number, addressOf(number));
        // Null when the parent is a controller, whose own SEPs are recorded only in its targets
        // and number table.
        if (parent.enclosure) {
            (sep ? parent.enclosure->seps : parent.enclosure->expanders).push_back(&device);
        }
    }
    // Checked after the loop, once the whole list is in. Sixteen SEPs pass and a seventeenth
    // refuses the description; SEPs directly below a controller are not limited.
    if (parent.enclosure && parent.enclosure->seps.size() > 16) {
        parentNode.at("seps").fail("at most 16 SEPs in an enclosure");
    }
    if (parent.enclosure && parent.enclosure->expanders.size() > 16) {
        parentNode.at("expanders").fail("at most 16 expanders in an enclosure");
    }
}

void FleetLoader::addSep(Device &sep, const FleetNode &node)
{
    const TargetModel &model = *sep.target;
    // Takes the revision and product from the finished model, not from the description, so values
    // the model filled in count here too. The target must therefore already be set.
    sep.firmware = std::make_unique<SepFirmware>(model.firmwareRevision, imageFormat(node, model.productId));
}

void FleetLoader::loadTargets(const FleetNode &parentNode, Device &controller)
{
    auto nodes = parentNode.list("targets");
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const FleetNode &node = nodes[i];
        node.allowOnly(keys({kIdentityKeys, kTargetKeys, DriveRecords::kKeys}));
        DeviceKind kind = targetKind(node);
        // Equal answers mean that both keys are there or neither is; both cases are refused.
        if (node.has("address") == node.has("number")) {
            node.fail("a target has an address or a number, one of them");
        }
        std::optional<LunAddress> address;
        std::optional<uint16_t> number;
        if (node.has("address")) {
            address.emplace();
            std::ranges::copy(node.at("address").hexBytes(address->size()), address->begin());
            // An address may carry a number too: bytes 6 and 7 of 0x05 and 0x41 give number 5,
            // which then clashes with a drive numbered 5 on this controller. If the six bits are
            // zero the target has an address and no number.
            number = numberOf(*address);
        } else {
            number = static_cast<uint16_t>(node.at("number").integer(0, kMaxAddressedNumber));
            address = addressOf(*number);
        }
        Device &target = addDevice(node, kind, childName(controller, "target", i), &controller);
        // The kind's defaults apply here without an enclosure's position, since these targets hang
        // directly below the controller.
        target.target = std::make_unique<TargetModel>(ModelRecords::target(node, kindDefaults(kind)));
        target.target->wwid = ModelRecords::wwid(node, wwidSequence_++);
        if (kind == DeviceKind::Sep)
            addSep(target, node);
        // Targets are not added to any class in children; this call alone makes them reachable
        // through the controller.
        placeBehind(node, controller, target, number, address);
    }
}

// Enters a device in its controller's tables. Address and number are independent: tapes and
// high-numbered drives come without an address, and targets whose address carries no number come
// without a number. The device's target model must exist when a number is given.
void FleetLoader::placeBehind(const FleetNode &node, Device &controller, Device &device, std::optional<uint16_t> number,
                              std::optional<LunAddress> address)
{
    // Picks the place an error should point to: the key the user wrote, or the whole description
    // when it has neither.
    const FleetNode &at = node.has("address") ? node.at("address") : (node.has("number") ? node.at("number") : node);
    if (address) {
        for (const Device *other : controller.targets) {
            // Addresses are compared whole, all eight bytes, so two that differ only in the upper
            // bits of byte 7 are both accepted.
            if (other->address == *address)
                at.fail("address taken by another target");
        }
        // Stored only once it is known to be free, and in the same step as the entry in targets
        // that later searches compare against.
        device.address = *address;
        controller.targets.push_back(&device);
    }
    if (!number)
        return;
    // emplace leaves an existing entry alone and reports false, so the first device keeps the
    // number. The table covers drives, tapes, SEPs, expanders and other targets of one controller
    // together.
    if (!controller.controller->numbered.emplace(*number, &device).second) {
        at.fail("number taken by another device");
    }
    // The flag tells number 0, which is a valid device number, from a device that has none.
    device.target->numbered = true;
    device.target->number = *number;
}

} // namespace OstrelSim
