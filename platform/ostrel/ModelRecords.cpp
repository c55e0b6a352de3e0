/*
 * Turns the nodes of a fleet description into the models that the simulated devices answer from:
 * controllers, enclosures, targets and logical drives. Each public function reads one node and
 * returns a finished model by value, and the helpers read nested blocks, most of which may be
 * absent. Limits are checked while reading, and a problem is reported through fail on the node
 * concerned. Some values depend on ones read earlier, such as a default taken from another field
 * or an active path bounded by the path list, so the order of the reads matters.
 */
#include "platform/ostrel/ModelRecords.h"

#include "commands/payloads/ControllerParameters.h"
#include "commands/payloads/SurfaceAnalysisSettings.h"
#include "platform/ostrel/FleetNode.h"
#include "platform/ostrel/HostAccessRecords.h"
#include "platform/ostrel/InfoRecords.h"
#include "platform/ostrel/PayloadFields.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace OstrelSim::ModelRecords {
namespace {

constexpr uint8_t kPredictiveSpareRebuild = 0x80; // of bDriveConfigurationFlags

// The range asked for is that of a byte, so a value within it survives the cast unchanged.
// wordValue does the same for 16 bits.
uint8_t byteValue(const FleetNode &node, const char *key, uint8_t fallback)
{
    return static_cast<uint8_t>(node.integer(key, 0, 255, fallback));
}

uint16_t wordValue(const FleetNode &node, const char *key, uint16_t fallback)
{
    return static_cast<uint16_t>(node.integer(key, 0, 65535, fallback));
}

Redundancy redundancy(const FleetNode &controller)
{
    if (!controller.has("redundancy"))
        return {};
    FleetNode node = controller.at("redundancy");
    node.allowOnly({"supportedModes", "mode", "status", "slotFlags", "moreSlotFlags", "linkedIdentifier",
                    "lunOwnership", "preferredOwnership"});
    // The values are given by position, so their order must follow the members of Redundancy. The
    // two empty lists at the end are filled below, in the order the node gives.
    Redundancy result{byteValue(node, "supportedModes", 0),
                      byteValue(node, "mode", 0),
                      byteValue(node, "status", 0),
                      byteValue(node, "slotFlags", 0),
                      wordValue(node, "moreSlotFlags", 0),
                      node.text("linkedIdentifier", 32),
                      {},
                      {}};
    for (const FleetNode &number : node.list("lunOwnership"))
        result.lunOwnership.push_back(static_cast<uint16_t>(number.integer(0, 65535)));
    for (const FleetNode &number : node.list("preferredOwnership"))
        result.preferredOwnership.push_back(static_cast<uint16_t>(number.integer(0, 65535)));
    return result;
}

RaidFeatures raidFeatures(const FleetNode &controller)
{
    // Without the block the result has the initial values of RaidFeatures; with a block, even an
    // empty one, the fallbacks below apply.
    if (!controller.has("raid"))
        return {};
    FleetNode node = controller.at("raid");
    // Keep this list in step with the keys read below. predictiveSpareRebuildEnabled is listed
    // although this function does not read it: parameters() takes it from the same block.
    node.allowOnly({"raid5", "tripleMirror", "driveGroups", "largeLogicalDrives", "largePhysicalDrives",
                    "noActiveActiveSubmode", "raid6", "ufq", "mpg", "splitMirror", "onlineSplitMirror", "nwayMirroring",
                    "predictiveSpareRebuild", "predictiveSpareRebuildEnabled", "drivesPerArray", "maxStripeSizes"});
    RaidFeatures raid;
    // The one feature here that is on unless the node turns it off.
    raid.raid5 = node.flag("raid5", true);
    raid.tripleMirror = node.flag("tripleMirror", false);
    raid.driveGroups = node.flag("driveGroups", false);
    raid.largeLogicalDrives = node.flag("largeLogicalDrives", false);
    raid.largePhysicalDrives = node.flag("largePhysicalDrives", false);
    raid.noActiveActiveSubmode = node.flag("noActiveActiveSubmode", false);
    raid.raid6 = node.flag("raid6", false);
    raid.ufq = node.flag("ufq", false);
    raid.mpg = node.flag("mpg", false);
    raid.splitMirror = node.flag("splitMirror", false);
    raid.onlineSplitMirror = node.flag("onlineSplitMirror", false);
    raid.nwayMirroring = node.flag("nwayMirroring", false);
    raid.predictiveSpareRebuild = node.flag("predictiveSpareRebuild", false);
    raid.drivesPerArray = wordValue(node, "drivesPerArray", 0);
    // Without this block the three limits keep their initial values; with it, a limit left out
    // becomes 0.
    if (node.has("maxStripeSizes")) {
        FleetNode sizes = node.at("maxStripeSizes");
        sizes.allowOnly({"raid01", "raid45", "raid6"});
        raid.maxStripeRaid01 = wordValue(sizes, "raid01", 0);
        raid.maxStripeRaid45 = wordValue(sizes, "raid45", 0);
        raid.maxStripeRaid6 = wordValue(sizes, "raid6", 0);
    }
    return raid;
}

HostSide hostSide(const FleetNode &controller)
{
    HostSide host;
    if (controller.has("nodeName"))
        host.nodeName = controller.at("nodeName").hexBytes(8);
    // Modes are stored under their number, so when two entries have the same number the later name
    // wins. An entry without a number goes under 0.
    for (const FleetNode &mode : controller.list("hostModes")) {
        mode.allowOnly({"number", "name"});
        host.hostModes[byteValue(mode, "number", 0)] = mode.text("name", 16);
    }
    host.deviceKey = controller.text("deviceKey", 8);
    host.access = HostAccessRecords::read(controller);
    return host;
}

std::vector<ControllerPort> ports(const FleetNode &controller)
{
    std::vector<ControllerPort> result;
    auto nodes = controller.list("ports");
    if (nodes.size() > 8)
        controller.at("ports").fail("at most 8 ports");
    for (const FleetNode &node : nodes) {
        node.allowOnly({"name", "external", "sasAddress"});
        ControllerPort port{node.text("name", 2), node.flag("external", false), {}};
        if (node.has("sasAddress")) {
            // The copy has no bound of its own, so the length asked of hexBytes must fit the
            // array. A port without the key keeps the zeros it was made with.
            std::ranges::copy(node.at("sasAddress").hexBytes(8), port.sasAddress.begin());
        }
        result.push_back(port);
    }
    return result;
}

// Seven bytes, Sunday first.
void weekdays(const FleetNode &node, const char *key, uint8_t (&days)[7])
{
    const std::vector<FleetNode> values = node.list(key);
    if (values.size() > 7)
        node.at(key).fail("at most 7 weekdays");
    // Days past the end of the list are left as the caller set them. surfaceAnalysis passes a
    // zeroed record, so a list of two values sets Sunday and Monday and leaves the other five at
    // 0.
    for (std::size_t day = 0; day < values.size(); ++day)
        days[day] = static_cast<uint8_t>(values[day].integer(0, 255));
}

void cache(const FleetNode &controller, ControllerModel &model)
{
    // Returning here leaves the cache fields as the model initialised them, which is why the
    // function fills the caller's model instead of returning a block.
    if (!controller.has("cache"))
        return;
    FleetNode node = controller.at("cache");
    node.allowOnly({"memoryMB", "readPercent", "batteries", "sizeShift", "nonBatteryBacked", "noBatteryWriteCache"});
    model.cacheMemoryMB = wordValue(node, "memoryMB", 0);
    // A percentage, so the limit is 100 and not the 255 that byteValue would take.
    model.readCachePercent = static_cast<uint8_t>(node.integer("readPercent", 0, 100, 0));
    model.batteries = byteValue(node, "batteries", 0);
    model.cacheMemory.sizeShift = byteValue(node, "sizeShift", 0);
    model.cacheMemory.nonBatteryBacked = wordValue(node, "nonBatteryBacked", 0);
    model.cacheMemory.noBatteryWriteCache = node.flag("noBatteryWriteCache", false);
}

// The surface-analysis record at its offset in the surface status; none without the key.
SurfaceAnalysis surfaceAnalysis(const FleetNode &controller)
{
    if (!controller.has("surfaceAnalysis"))
        return {};
    FleetNode node = controller.at("surfaceAnalysis");
    node.allowOnly({"offset", "options", "priority", "idleDelay", "idleStart", "idleDuration"});
    SurfaceAnalysis surface;
    // The offset belongs to the surrounding status reply, not to the record, so it is kept beside
    // the record's bytes.
    surface.recordOffset = static_cast<uint32_t>(node.unsignedInteger("offset", UINT32_MAX, kSurfaceRecordOffset));
    _SURFACE_ANALYSIS_SETTINGS record{};
    record.dwOptions = static_cast<uint32_t>(node.unsignedInteger("options", UINT32_MAX, 3));
    record.wSurfaceAnalysisPriority = wordValue(node, "priority", 0);
    record.wConcurrentIdleDelay = wordValue(node, "idleDelay", 0);
    // Fixed: no key of the node sets it.
    record.bNextScanFrequency = 1;
    weekdays(node, "idleStart", record.bExpectedIdleTimeStart);
    weekdays(node, "idleDuration", record.bExpectedIdleTimeDuration);
    // The record is stored as raw bytes, so surface.record must have room for the whole structure.
    std::memcpy(surface.record.data(), &record, sizeof record);
    return surface;
}

std::vector<TargetPath> paths(const FleetNode &device)
{
    std::vector<TargetPath> result;
    auto nodes = device.list("paths");
    if (nodes.size() > 8)
        device.at("paths").fail("at most 8 paths");
    for (const FleetNode &node : nodes) {
        node.allowOnly({"port", "box", "failed"});
        result.push_back({node.text("port", 2), byteValue(node, "box", 0), node.flag("failed", false)});
    }
    return result;
}

uint8_t pathIndex(const FleetNode &device, const char *key, std::size_t pathCount)
{
    FleetNode node = device.at(key);
    // Must come before the range is built: with no paths the highest index would be -1. With two
    // paths, 0 and 1 are accepted.
    if (pathCount == 0)
        node.fail("a device without paths has no active path");
    return static_cast<uint8_t>(node.integer(0, static_cast<int64_t>(pathCount) - 1));
}

// Only an index given in the node is checked against the path count; the fallback is returned as
// it is, so the caller must pass one that suits its path list.
uint8_t activePath(const FleetNode &device, std::size_t pathCount, uint8_t fallback)
{
    return device.has("activePath") ? pathIndex(device, "activePath", pathCount) : fallback;
}

uint8_t interfaceCode(const FleetNode &drive, uint8_t fallback)
{
    if (!drive.has("interface"))
        return fallback;
    FleetNode node = drive.at("interface");
    // A number goes straight through as the code, so interfaces that have no name here can still
    // be described.
    if (!node.isText())
        return static_cast<uint8_t>(node.integer(0, 255));
    // The names are compared exactly, so "sas" in small letters ends in the failure below.
    std::string name = node.text(8);
    if (name == "SATA")
        return 1;
    if (name == "SAS")
        return 2;
    // The function relies on fail not returning, as there is no value to give after it.
    node.fail("expected SAS, SATA or a number");
}

std::vector<Subcomponent> subcomponents(const FleetNode &sep)
{
    std::vector<Subcomponent> result;
    auto nodes = sep.list("subcomponents");
    // The READ BUFFER reply has room for 20 descriptors, the first of which is the SEP's own.
    if (nodes.size() > 19)
        sep.at("subcomponents").fail("at most 19 subcomponents");
    for (const FleetNode &node : nodes) {
        node.allowOnly({"kind", "version"});
        result.push_back({static_cast<uint8_t>(node.at("kind").integer(0, 6)), node.at("version").text(4)});
    }
    return result;
}

std::vector<ElementType> elementTypes(const FleetNode &sep)
{
    std::vector<ElementType> result;
    auto nodes = sep.list("elementTypes");
    if (nodes.size() > 32)
        sep.at("elementTypes").fail("at most 32 element types");
    for (const FleetNode &node : nodes) {
        node.allowOnly({"type", "count", "overall", "elements"});
        // The count is a placeholder until the elements are read, because its default is their
        // number.
        ElementType type{byteValue(node, "type", 0), 0, node.text("overall", 32), {}};
        for (const FleetNode &element : node.list("elements"))
            type.elements.push_back(element.text(32));
        // Must come before the count is read: 256 elements cast to a byte would give a default
        // count of 0.
        if (type.elements.size() > 255)
            node.at("elements").fail("at most 255 elements");
        type.count = byteValue(node, "count", static_cast<uint8_t>(type.elements.size()));
        // A count above the listed elements is accepted, so a count of 5 may go with three texts;
        // a count of 2 with three texts fails. With no count given the two are equal, so the key
        // exists whenever this fails.
        if (type.count < type.elements.size())
            node.at("count").fail("fewer than the elements listed");
        result.push_back(std::move(type));
    }
    return result;
}

// The parameters record that SENSE CONTROLLER PARAMETERS answers until a set replaces it.
std::array<uint8_t, 512> parameters(const FleetNode &controller)
{
    _CONTROLLER_PARAMETERS record{};
    // The access id travels in a 16-byte field, zero-terminated only when shorter; the error for
    // a longer one never repeats it.
    PayloadFields::putText(record.sAccessID, controller.text("accessId", sizeof record.sAccessID));
    PayloadFields::putText(record.sHardwareName, controller.text("hardwareName", 32));
    // raidFeatures does not keep this key, so it is looked up again here. It is independent of
    // predictiveSpareRebuild: setting one does not set the other.
    if (controller.has("raid") && controller.at("raid").flag("predictiveSpareRebuildEnabled", false))
        record.bDriveConfigurationFlags |= kPredictiveSpareRebuild;
    std::array<uint8_t, 512> bytes{};
    // Keeps the copy below from leaving part of the reply unset or running past its end if the
    // record's size changes.
    static_assert(sizeof record == bytes.size());
    std::memcpy(bytes.data(), &record, sizeof record);
    return bytes;
}

} // namespace

std::array<uint8_t, 8> wwid(const FleetNode &node, uint32_t sequence)
{
    std::array<uint8_t, 8> bytes{};
    if (node.has("wwid")) {
        std::ranges::copy(node.at("wwid").hexBytes(8), bytes.begin());
        return bytes;
    }
    // Without a given wwid, the sequence number is placed above the lowest byte, which stays 0, so
    // different sequences give different addresses. Sequence 3 gives 0x5001438000000300, stored
    // high byte first as 50 01 43 80 00 00 03 00. The cast comes before the shift so that the
    // sequence's top bits are not lost.
    uint64_t value = 0x5001438000000000ULL + (static_cast<uint64_t>(sequence) << 8);
    for (int i = 0; i < 8; ++i)
        bytes[i] = static_cast<uint8_t>(value >> (8 * (7 - i)));
    return bytes;
}

ControllerModel controller(const FleetNode &node, const ControllerDefaults &defaults)
{
    ControllerModel model;
    model.firmwareRevision = node.text("firmwareRevision", 4);
    model.serialNumber = node.text("serialNumber", 32);
    model.cacheSerialNumber = node.text("cacheSerialNumber", 32);
    model.chassisSerialNumber = node.text("chassisSerialNumber", 32);
    model.vendorId = node.text("vendorId", 8);
    model.productId = node.text("productId", 16);
    model.hardwareName = node.text("hardwareName", 32);
    // Falls back on productId, which must therefore be read first.
    model.boxProductId = node.text("boxProductId", 16, model.productId);
    model.boardId = InfoRecords::boardId(node);
    model.maxLogicalDrives = wordValue(node, "maxLogicalDrives", 32);
    model.maxPhysicalDrives = wordValue(node, "maxPhysicalDrives", 128);
    model.sas = node.flag("sas", defaults.sas);
    model.multiPath = node.flag("multiPath", false);
    model.zoning = node.flag("zoning", false);
    model.hbaModeSupported = node.flag("hbaModeSupported", false);
    model.splitCache = node.flag("splitCache", false);
    model.alternateCacheAlgorithm = node.flag("alternateCacheAlgorithm", false);
    // Comes from the caller's defaults alone; unlike sas, the node cannot override it.
    model.swappedDriveNumbers = defaults.swappedDriveNumbers;
    model.protocolChipCount = byteValue(node, "protocolChipCount", 1);
    model.drivesPerBus = byteValue(node, "drivesPerBus", 0);
    // Slots up to 65535 are accepted, but the model holds one byte, so larger ones are capped:
    // slot 300 becomes 255, the same value as a controller with no slot given.
    model.slot = static_cast<uint8_t>(std::min<int64_t>(node.integer("slot", 0, 65535, 255), 255));
    model.redundancy = redundancy(node);
    model.raid = raidFeatures(node);
    model.host = hostSide(node);
    model.ports = ports(node);
    cache(node, model);
    model.expansionMemory = static_cast<uint32_t>(node.unsignedInteger("expansionMemory", UINT32_MAX, 0));
    model.surfaceDelay = wordValue(node, "surfaceDelay", 0);
    model.surface = surfaceAnalysis(node);
    model.mnpDelay = wordValue(node, "mnpDelay", 0);
    model.gasGauge = node.flag("gasGauge", false);
    model.driveAuthentication = node.flag("driveAuthentication", false);
    model.transformationSenses = wordValue(node, "transformationSenses", 0);
    model.parameters = parameters(node);
    // Both images start at the running revision, so firmwareRevision must be set before this.
    model.firmware.roms = {model.firmwareRevision, model.firmwareRevision};
    model.firmware.nvram = {{4, {}}, {5, {}}};
    // The key's presence alone marks the module as fitted, whatever its text is.
    model.firmware.cacheModule = node.has("cacheModuleFirmware");
    model.firmware.cacheModuleRevision = node.text("cacheModuleFirmware", 8);
    return model;
}

EnclosureModel enclosure(const FleetNode &node, uint8_t defaultBoxIndex)
{
    EnclosureModel model;
    model.boxIndex = byteValue(node, "boxIndex", defaultBoxIndex);
    // byteValue lets 255 through, so it is turned away here. This also keeps the default box
    // number below from wrapping round to 0.
    if (model.boxIndex == 255)
        node.at("boxIndex").fail("255 is the box index of no enclosure");
    model.selector = byteValue(node, "selector", 0);
    // Boxes count from 1 and indexes from 0 by default, so index 0 is box 1.
    model.box = byteValue(node, "box", static_cast<uint8_t>(model.boxIndex + 1));
    model.bays = byteValue(node, "bays", 8);
    model.targetId = byteValue(node, "targetId", 0);
    model.port = node.text("port", 2);
    model.serialNumber = node.text("serialNumber", 40);
    model.vendorId = node.text("vendorId", 8);
    model.productId = node.text("productId", 16);
    model.firmwareRevision = node.text("firmwareRevision", 4);
    model.inquiryValid = node.flag("inquiryValid", true);
    model.external = node.flag("external", false);
    model.connectionFlags = wordValue(node, "connectionFlags", 0);
    model.alarmStatus = byteValue(node, "alarmStatus", 0);
    model.temperatureStatus = byteValue(node, "temperatureStatus", 0);
    model.validAlarmBits = byteValue(node, "validAlarmBits", 0);
    model.paths = paths(node);
    // Read after the paths, whose number bounds the index.
    model.activePath = activePath(node, model.paths.size(), 0);
    model.chassis = ChassisBlock::read(node);
    return model;
}

namespace {

WearLog wearLog(const FleetNode &node)
{
    node.allowOnly({"powerOnHours", "enduranceUsed", "logFull", "wearoutTrip", "powerCycles"});
    WearLog wear;
    wear.powerOnHours = wordValue(node, "powerOnHours", 0);
    wear.enduranceUsed = wordValue(node, "enduranceUsed", 0);
    wear.logFull = node.flag("logFull", false);
    wear.wearoutTrip = node.flag("wearoutTrip", false);
    wear.powerCycles = static_cast<uint32_t>(node.unsignedInteger("powerCycles", UINT32_MAX, 0));
    return wear;
}

} // namespace

// Starts from a copy of the inherited model. Port, box, box index, paths and interface keep the
// inherited value when the node is silent, while values such as bay, rpm, blocks and block size go
// back to the fixed fallbacks given here.
TargetModel target(const FleetNode &node, const TargetModel &inherited)
{
    TargetModel model = inherited;
    model.vendorId = node.text("vendorId", 8);
    model.productId = node.text("productId", 16);
    model.serialNumber = node.text("serialNumber", 40);
    model.firmwareRevision = node.text("firmwareRevision", 8);
    model.port = node.text("port", 2, inherited.port);
    model.box = byteValue(node, "box", inherited.box);
    model.bay = byteValue(node, "bay", 0);
    model.boxIndex = byteValue(node, "boxIndex", inherited.boxIndex);
    if (node.has("paths")) {
        model.paths = paths(node);
        // The inherited index refers to the inherited list. Left at 3 with only two new paths, it
        // would point past the end, so it starts again at the first path.
        model.activePath = 0;
    }
    // Must follow the block above, so that the index is checked against the paths the target ends
    // up with.
    model.activePath = activePath(node, model.paths.size(), model.activePath);
    if (node.has("activePathAfterReset"))
        model.activePathAfterReset = pathIndex(node, "activePathAfterReset", model.paths.size());
    model.deviceType = interfaceCode(node, model.deviceType);
    model.rpm = static_cast<uint32_t>(node.unsignedInteger("rpm", UINT32_MAX, 0));
    model.blocks = node.unsignedInteger("blocks", UINT64_MAX, 0);
    model.blockSize = wordValue(node, "blockSize", 512);
    model.solidState = node.flag("solidState", false);
    model.asicRevision = static_cast<uint32_t>(node.unsignedInteger("asicRevision", UINT32_MAX, 0));
    model.sepType = byteValue(node, "sepType", 3);
    model.subcomponents = subcomponents(node);
    model.elementTypes = elementTypes(node);
    if (node.has("configurationMode")) {
        const FleetNode modes = node.at("configurationMode");
        modes.allowOnly({"nvram", "current"});
        // The nvram mode comes first, the current one second; one left out is 0.
        model.configurationModes = {{byteValue(modes, "nvram", 0), byteValue(modes, "current", 0)}};
    }
    model.details = DriveRecords::details(node);
    if (node.has("vpdPages")) {
        // A given list replaces the inherited pages instead of adding to them, so an empty list
        // leaves none.
        model.vpdPages.clear();
        for (const FleetNode &page : node.list("vpdPages"))
            model.vpdPages.push_back(static_cast<uint8_t>(page.integer(0, 255)));
    }
    if (node.has("wear"))
        model.wear = wearLog(node.at("wear"));
    if (node.has("tbmAddress"))
        std::ranges::copy(node.at("tbmAddress").hexBytes(4), model.tbmAddress.begin());
    if (node.has("enclosureAddress")) {
        // The address is optional in the model, so it needs a value before there are bytes to copy
        // into. A node without the key leaves the inherited address, or its absence, alone.
        model.enclosureAddress.emplace();
        std::ranges::copy(node.at("enclosureAddress").hexBytes(8), model.enclosureAddress->begin());
    }
    return model;
}

LogicalDriveModel logicalDrive(const FleetNode &node)
{
    LogicalDriveModel model;
    // Limited to 255 although the model's field is 16 bits wide.
    model.number = static_cast<uint16_t>(node.at("number").integer(0, 255));
    model.label = node.text("label", 23);
    model.volumeIdentifier = static_cast<uint32_t>(node.unsignedInteger("volumeIdentifier", UINT32_MAX, 0));
    // Without the key the identifier is 16 zero bytes, not an empty list, so its length stays that
    // of a given one.
    model.identifier = node.has("identifier") ? node.at("identifier").hexBytes(16) : std::vector<uint8_t>(16);
    model.identifyReportsIdentifier = node.flag("identifyReportsIdentifier", true);
    model.blocks = node.unsignedInteger("blocks", UINT64_MAX, 0);
    model.blockSize = wordValue(node, "blockSize", 512);
    model.faultTolerance = wordValue(node, "faultTolerance", 0);
    model.parityGroups = byteValue(node, "parityGroups", 0);
    model.status = byteValue(node, "status", 0);
    for (const FleetNode &drive : node.list("drives")) {
        // The order of the list is kept. It matters for mirrors: mirrorGroups matches each drive
        // to its grouping entry by position.
        model.drives.push_back(static_cast<uint16_t>(drive.integer(0, 65535)));
    }
    for (const FleetNode &spare : node.list("spares")) {
        model.spares.push_back(static_cast<uint16_t>(spare.integer(0, 65535)));
    }
    // Pairs each key with the list it fills, so one loop serves all four. The pointers lead into
    // the local model, so they must be used before it is returned.
    const std::pair<const char *, std::vector<uint16_t> *> lists[] = {
        {"originalDrives", &model.originalDrives},
        {"activeSpares", &model.activeSpares},
        {"failedDrives", &model.failedDrives},
        {"pairedDrives", &model.pairedDrives},
    };
    for (const auto &[key, numbers] : lists) {
        for (const FleetNode &number : node.list(key))
            numbers->push_back(static_cast<uint16_t>(number.integer(0, 65535)));
    }
    model.layout = readLayout(node);
    model.state = readState(node);
    model.media = logicalDriveMedia(node);
    return model;
}

} // namespace OstrelSim::ModelRecords
