/*
 * Asks a controller about its possible enclosure positions and brings the storage enclosures below
 * the visited device into line with the answers. scan identifies the controller and fills a
 * ScanState, probePositions chooses the positions, and discover turns an answering one into a
 * Position with target, serial number, identity and health. A new identity becomes a published
 * enclosure, a repeated one adds a connection to the enclosure already there. Enclosures known
 * before the scan and not found again are unpublished at the end, and a mark on the device records
 * whether the scan failed.
 */
#include "operations/discovery/DiscoverStorageEnclosure.h"

#include "operations/common/AttributeWriter.h"
#include "operations/common/ControllerVocabulary.h"
#include "operations/discovery/EmptyBoxPosition.h"
#include "operations/discovery/EnclosureHealth.h"
#include "operations/common/FilterControllerStatus.h"
#include "operations/common/UnreadValueMark.h"

#include "commands/CommandRunners.h"
#include "commands/ControllerCommand.h"
#include "commands/ReadCommandTraits.h"
#include "core/DeviceFinder.h"
#include "foundation/NumberText.h"
#include "foundation/TextUtilities.h"
#include "schema/ArrayController.h"
#include "schema/FindController.h"
#include "schema/StorageEnclosure.h"
#include "schema/StorageSystem.h"
#include "transport/ConcreteC5PassThroughDevice.h"
#include "transport/ReadChassisSerialNumber.h"

namespace Operations {

namespace {

using IdentifyCommand = SenseControllerCommand<IdentifyControllerTrait>;
using BusParametersCommand = SenseControllerCommand<SenseBusParametersTrait>;
using EnclosurePtr = Common::shared_ptr<Schema::StorageEnclosure>;

constexpr uint8_t SAS_FEATURES = 0x20;                   // bMoreControllerFlags
constexpr uint32_t REPORTS_MULTI_DOMAIN_PATHS = 0x20000; // dwYetMoreControllerFlags
constexpr uint16_t EXTERNAL_CONNECTION = 0x0001;
// Two bits; either one set counts as cabling that is not recommended.
constexpr uint16_t CABLING_NOT_RECOMMENDED = 0x6000;
constexpr int PATH_COUNT = 8;
// Stops short of 255, the box index that processor discovery uses for processors outside any
// enclosure.
constexpr uint8_t LAST_SAS_POSITION = 254;

// Storage systems always qualify; a local controller while its controller group is discovered
// and in order; nothing else.
class DiscoverStorageEnclosureFilter : public Core::Filter {
public:
    Core::FilterReturn Evaluate(Core::DevicePtr device) override
    {
        Core::FilterReturn answer;
        const bool isStorageSystem = device->HasAttributeValue(ATTR_NAME_TYPE, ATTR_VALUE_TYPE_STORAGE_SYSTEM);
        bool localOk = false;
        if (device->HasAttributeValue(ATTR_NAME_LOCATION, ATTR_VALUE_LOCATION_LOCAL)) {
            answer = FilterControllerStatus().Apply(device);
            localOk = answer.IsAvailable();
        }
        // A refusal from the controller status filter keeps its own reason, since this test runs
        // only while the answer is still available. A device that is neither local nor a storage
        // system gets the reason set here.
        if (answer.IsAvailable() && !isStorageSystem && !localOk)
            answer.SetUnavailable(ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE);
        return answer;
    }
};

template <std::size_t Width>
Common::string fieldText(const char (&field)[Width])
{
    return Common::fromFixedField(field, Width);
}

Core::DeviceList enclosuresAtOrBelow(Core::Device &device)
{
    Core::DeviceFinder finder(device.GetSharedThis());
    finder.AddAttribute(Core::Attribute(ATTR_NAME_TYPE, ATTR_VALUE_TYPE_STORAGE_ENCLOSURE));
    Core::DeviceList found;
    finder.FindAll(found, Core::DeviceFinder::SCOPE_DESCENDANTS);
    return found;
}

// What one scan of a device carries from position to position.
struct ScanState {
    ScanState(Core::Device &device, BMICDevice &facet)
        : visited(device), bmic(facet), existing(enclosuresAtOrBelow(device))
    {
    }

    Core::Device &visited;
    BMICDevice &bmic;
    // A snapshot taken before the first probe. Enclosures found again are struck off, and what
    // remains at the end is unpublished.
    Core::DeviceList existing;
    // Identities added during this scan. They tell a second path to an enclosure from an enclosure
    // that was in the tree before the scan.
    Common::list<Common::string> seenKeys;
    Core::DevicePtr controlling;
    // Points into the identify command held by scan, so it is valid only while that command lives.
    // It is set before the first position is probed.
    const _IDENTIFY_CONTROLLER *identify = nullptr;
    bool sas = false;
    // Once set it stays set for the scan. An empty position does not set it.
    bool senseFailed = false;
};

// One answering position and what its reply says about the enclosure there.
struct Position {
    Position(uint8_t busByte, uint8_t boxByte, const _SENSE_BUS_PARAMETERS &bytes)
        : bus(busByte),
          box(boxByte),
          reply(bytes),
          vendor(fieldText(bytes.boxInquiryData.sVendorID)),
          product(fieldText(bytes.boxInquiryData.sProductID))
    {
    }

    uint8_t bus;
    uint8_t box;
    // Refers to the payload of the sense command in discover, so a Position must not outlive that
    // call.
    const _SENSE_BUS_PARAMETERS &reply;
    Common::string vendor;
    Common::string product;
    Common::string identity;
    Common::string serialNumber;
    // Filled in by discover together with the fields around it. Target comes before serial number,
    // and serial number before identity, because each is used to work out the next.
    uint8_t target = 0;
    EnclosureHealth health;
};

bool contains(const Common::list<Common::string> &keys, const Common::string &key)
{
    for (auto it = keys.begin(); it != keys.end(); ++it) {
        if (*it == key)
            return true;
    }
    return false;
}

bool isOfType(const Core::DevicePtr &device, const char *type)
{
    return device.get() != nullptr && device->HasAttributeValue(ATTR_NAME_TYPE, type);
}

// Accepts a position on any of three grounds: a known vendor and product, a SAS reply with bays,
// or one product name on one controller firmware family. The texts are compared with their
// padding, so the trailing spaces in the literals matter.
bool answersAsEnclosure(const ScanState &scan, const Position &position)
{
    const bool inquiryValid = position.reply.bInquiryValid != 0;
    const bool knownVendor = position.vendor == "VELMOR  " || position.vendor == "QUARN   ";
    if (inquiryValid && knownVendor && position.product.substr(0, 8) == "KERRIN  ")
        return true;
    // This ground does not look at the inquiry data, so a SAS enclosure can be accepted without a
    // valid inquiry. publishSasAttributes then leaves out product, vendor and revision.
    if (scan.sas && position.reply.bBayCount != 0)
        return true;
    const bool familyMatch =
        scan.controlling.get() != nullptr &&
        scan.controlling->HasPrivateAttributeValue(ATTR_NAME_CONTROLLER_FIRMWARE_FAMILY,
                                                   ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_QEV_MOVRICK);
    return familyMatch && inquiryValid && position.product == "615470 EvBd 255 ";
}

// The enclosure's target byte in the storage box's 0xC5 pass-through requests.
uint8_t targetByte(const ScanState &scan, uint8_t bus, uint8_t box, uint8_t targetId)
{
    // Bus plus one goes in the upper four bits and the target id in the lower: bus 0 with target 6
    // gives 0x16, bus 2 gives 0x36.
    const uint8_t byBus = static_cast<uint8_t>((bus + 1) * 16 | targetId);
    if (isOfType(scan.controlling, ATTR_VALUE_TYPE_ARRAY_CONTROLLER))
        return byBus;
    if (!isOfType(scan.controlling, ATTR_VALUE_TYPE_STORAGE_SYSTEM))
        return 0;
    const uint8_t drivesPerBus = scan.identify->bDrivesPerBus;
    if (drivesPerBus == 8 || drivesPerBus == 16)
        return byBus;
    // Here the box has a bit of its own below the bus: bus 1, box 1 and target 3 give 32 + 16 + 3
    // = 51.
    return static_cast<uint8_t>(bus * 32 | box * 16 | targetId);
}

uint8_t boxNumber(const ScanState &scan, const Position &position)
{
    if (scan.sas)
        return position.reply.bPhysicalBox;
    // Numbers the first box of each bus, then the second boxes, starting at 1. With two protocol
    // chips, buses 0 and 1 give 1 and 2 for box 0, then 3 and 4 for box 1.
    return static_cast<uint8_t>(position.bus + 1 + position.box * scan.identify->bProtocolChipCount);
}

// A storage box behind Fibre Channel knows its enclosures' chassis serial numbers better than the
// bus reply does; when it cannot be asked, the bus reply's number stands.
Common::string serialNumberOf(const ScanState &scan, const Position &position)
{
    // The cast yields null for a controller that is not a storage system, or for none at all, and
    // the bus reply's number is used.
    auto *system = dynamic_cast<Schema::StorageSystem *>(scan.controlling.get());
    if (system != nullptr && system->GetBusType() == ATTR_VALUE_BUS_TYPE_FIBRE) {
        // The request is addressed with position.target, which must therefore be set already. The
        // qualified call picks the handle of the SCSI base.
        ConcreteC5PassThroughDevice enclosure(system->ConcreteSCSIDevice::getHandle(), position.target);
        unsigned char block[ReadChassisSerialNumber::kBlockLength] = {};
        ReadChassisSerialNumber read(block);
        if (read.execute(enclosure))
            // A serial number that fills its field has no NUL: the bytes after the field are
            // not part of it.
            return Common::fromFixedField(block + ReadChassisSerialNumber::kSerialNumberOffset,
                                          ReadChassisSerialNumber::kSerialNumberLength);
    }
    return fieldText(position.reply.sChassisSerialNumber);
}

bool isExternal(const Position &position)
{
    return (position.reply.wConnectionFlags & EXTERNAL_CONNECTION) != 0;
}

// Builds the key that decides whether two positions are the same enclosure. Outside SAS a serial
// number stands alone, so two positions that report it merge into one enclosure with two
// connections.
Common::string identityOf(const ScanState &scan, const Position &position)
{
    // Bus and box as decimal digits run together: bus 3, box 0 gives "30". No separator is needed
    // because the box is 0 or 1, a single last digit.
    const Common::string where = Common::toString(position.bus) + Common::toString(position.box);
    const Core::Device &visited = scan.visited;
    // On SAS the position is part of the key even with a serial number, so equal serial numbers at
    // different box indexes stay separate enclosures.
    if (scan.sas)
        return (position.serialNumber.empty() ? visited.GetAttribute(ATTR_NAME_UNIQUE_ID) : position.serialNumber) +
               where;
    if (!position.serialNumber.empty())
        return position.serialNumber;
    // An external enclosure is not in the visited device's chassis, so that device's serial
    // numbers are not borrowed for it and the position alone has to do.
    if (isExternal(position))
        return where;
    // Internal positions without a serial number of their own share the chassis number, without a
    // position, and so count as one enclosure.
    if (visited.HasAttribute(ATTR_NAME_CHASSIS_SERIAL_NUMBER))
        return visited.GetAttribute(ATTR_NAME_CHASSIS_SERIAL_NUMBER);
    const char *name = visited.HasAttribute(ATTR_NAME_CONTROLLER_SERIAL_NUMBER) ? ATTR_NAME_CONTROLLER_SERIAL_NUMBER
                                                                                : ATTR_NAME_UNIQUE_ID;
    return visited.GetAttribute(name) + where;
}

// Searches the tree afresh instead of the snapshot in ScanState, because an enclosure added
// earlier in this scan is not in that snapshot. Returns null when none matches.
Schema::StorageEnclosure *enclosureWithIdentity(Core::Device &visited, const Common::string &identity)
{
    Core::DeviceList enclosures = enclosuresAtOrBelow(visited);
    for (auto it = enclosures.begin(); it != enclosures.end(); ++it) {
        auto *enclosure = dynamic_cast<Schema::StorageEnclosure *>(it->get());
        if (enclosure != nullptr && enclosure->GetIdentity() == identity)
            return enclosure;
    }
    return nullptr;
}

// The bus byte serves as box index, since SAS enclosures are probed with the box index in that
// byte. Processor discovery depends on this private value, and its callers set it for SAS scans
// only.
void setBoxIndex(Core::Device &enclosure, uint8_t bus)
{
    AttributeWriter(enclosure).privateValue(ATTR_NAME_BOX_INDEX, Common::Any(bus));
}

// A fan or temperature text the enclosure already has stays; otherwise this position's is taken.
Common::string mergedText(Core::Device &enclosure, const char *name, const Common::string &fresh)
{
    if (enclosure.HasAttribute(name))
        return enclosure.GetAttribute(name);
    AttributeWriter(enclosure).text(name, fresh);
    return fresh;
}

// The same enclosure reached again through another position: one more connection, and the health
// merged from what it had and what this position reports.
void addConnection(const ScanState &scan, const Position &position)
{
    Schema::StorageEnclosure *enclosure = enclosureWithIdentity(scan.visited, position.identity);
    if (enclosure == nullptr)
        return;
    enclosure->AddConnection(Schema::StorageEnclosure::Connection(position.bus, position.box));
    EnclosureHealth merged;
    merged.fan = mergedText(*enclosure, ATTR_NAME_FAN_STATUS, position.health.fan);
    merged.power = enclosure->GetAttribute(ATTR_NAME_POWER_SUPPLY_STATUS);
    // A state other than not redundant is kept. Not redundant gives way to what this position
    // reports, so a second path can change the verdict of the first.
    if (merged.power == ATTR_VALUE_POWER_SUPPLY_STATUS_NOT_REDUNDANT) {
        merged.power = position.health.power;
        AttributeWriter(*enclosure).text(ATTR_NAME_POWER_SUPPLY_STATUS, merged.power);
    }
    merged.temperature = mergedText(*enclosure, ATTR_NAME_TEMPERATURE_STATUS, position.health.temperature);
    // The overall status is worked out last, from the merged texts, with this position's own
    // status passed in.
    AttributeWriter(*enclosure).text(ATTR_NAME_STATUS, merged.status(position.health.status(ATTR_VALUE_STATUS_OK)));
    if (scan.sas)
        setBoxIndex(*enclosure, position.bus);
}

// Hands the attribute straight to AttributePublisher, so whatever AttributeWriter does with a
// value does not apply here.
void publishAlways(Core::Device &device, const char *name, const Common::string &value)
{
    Core::AttributePublisher::Publish(device, Core::Attribute(name, value));
}

const char *busMode(const Common::string &product)
{
    // The size test guards the index: a product text of 15 characters or fewer counts as simplex,
    // whatever its letters.
    const bool duplex = product.size() > 15 && product[14] == 'D';
    return duplex ? ATTR_VALUE_BUS_MODE_DUPLEX : ATTR_VALUE_BUS_MODE_SIMPLEX;
}

void publishMultiDomainStatus(Core::Device &enclosure, const _SENSE_BUS_PARAMETERS &reply)
{
    if (reply.bRedundantPathPresentMap == 0 && reply.bRedundantPathFailureMap == 0)
        return;
    const char *status = ATTR_VALUE_MULTI_DOMAIN_STATUS_OK;
    // A failed path outranks poor cabling. With present and failure maps both zero nothing is
    // published, and cabling flags alone do not change that.
    if (reply.bRedundantPathFailureMap != 0)
        status = ATTR_VALUE_MULTI_DOMAIN_STATUS_PATH_FAILURE;
    else if (reply.wConnectionFlags & CABLING_NOT_RECOMMENDED)
        status = ATTR_VALUE_MULTI_DOMAIN_STATUS_CABLING_NOT_RECOMMENDED;
    publishAlways(enclosure, ATTR_NAME_MULTI_DOMAIN_STATUS, status);
}

Core::AttributeValue pathEntry(const _SENSE_BUS_PARAMETERS &reply, int path, const char (&port)[2], uint8_t box)
{
    // Bit n of the failure map belongs to path n, counted from 0: a map of 0x04 marks path 2,
    // whose port and box are the third fields of the reply.
    const bool failed = (reply.bRedundantPathFailureMap >> path) & 1;
    Common::map<Common::string, Core::AttributeValue> entry;
    entry[ATTR_NAME_PORT] = Core::AttributeValue(fieldText(port));
    entry[ATTR_NAME_BOX] = Core::AttributeValue(Common::toString(box));
    entry[ATTR_NAME_MULTI_DOMAIN_STATUS] =
        Core::AttributeValue(failed ? ATTR_VALUE_MULTI_DOMAIN_STATUS_PATH_FAILURE : ATTR_VALUE_MULTI_DOMAIN_STATUS_OK);
    entry[ATTR_NAME_IS_PATH_ACTIVE] = Core::AttributeValue(
        reply.bActivePathNumber == path ? ATTR_VALUE_IS_PATH_ACTIVE_TRUE : ATTR_VALUE_IS_PATH_ACTIVE_FALSE);
    return Core::AttributeValue(entry);
}

// A list of no path has no text and, like every empty value, is not published.
void publishPaths(Core::Device &enclosure, const _SENSE_BUS_PARAMETERS &reply)
{
    const char(*ports[PATH_COUNT])[2] = {&reply.sMultiPathPort1, &reply.sMultiPathPort2, &reply.sMultiPathPort3,
                                         &reply.sMultiPathPort4, &reply.sMultiPathPort5, &reply.sMultiPathPort6,
                                         &reply.sMultiPathPort7, &reply.sMultiPathPort8};
    const uint8_t boxes[PATH_COUNT] = {reply.bMultiPathBox1, reply.bMultiPathBox2, reply.bMultiPathBox3,
                                       reply.bMultiPathBox4, reply.bMultiPathBox5, reply.bMultiPathBox6,
                                       reply.bMultiPathBox7, reply.bMultiPathBox8};
    // A failed path is listed even when it is not marked present: present 0x01 and failed 0x04
    // give 0x05, so paths 0 and 2 get entries.
    const uint8_t paths = reply.bRedundantPathPresentMap | reply.bRedundantPathFailureMap;
    Common::list<Core::AttributeValue> entries;
    for (int path = 0; path < PATH_COUNT; ++path) {
        if ((paths >> path) & 1)
            entries.push_back(pathEntry(reply, path, *ports[path], boxes[path]));
    }
    if (!entries.empty())
        AttributeWriter(enclosure).list(ATTR_NAME_MULTI_DOMAIN_PATHS, entries);
}

void publishSasAttributes(Core::Device &enclosure, const Position &position)
{
    publishAlways(enclosure, ATTR_NAME_PORT, fieldText(position.reply.sPhysicalPort));
    setBoxIndex(enclosure, position.bus);
    // Port and box index are published before this return because they do not come from the
    // inquiry data; the three attributes below do.
    if (position.reply.bInquiryValid == 0)
        return;
    publishAlways(enclosure, ATTR_NAME_PRODUCT_ID, position.product);
    publishAlways(enclosure, ATTR_NAME_VENDOR_ID, position.vendor);
    publishAlways(enclosure, ATTR_NAME_FIRMWARE_REVISION, fieldText(position.reply.boxInquiryData.sProductRevision));
}

void publishNewAttributes(const ScanState &scan, Core::Device &enclosure, const Position &position)
{
    AttributeWriter writer(enclosure);
    writer.text(ATTR_NAME_LOCATION, isExternal(position) ? ATTR_VALUE_LOCATION_EXTERNAL : ATTR_VALUE_LOCATION_INTERNAL);
    if (!scan.sas)
        writer.text(ATTR_NAME_BUS_MODE, busMode(position.product));
    writer.text(ATTR_NAME_FAN_STATUS, position.health.fan);
    writer.text(ATTR_NAME_POWER_SUPPLY_STATUS, position.health.power);
    writer.text(ATTR_NAME_TEMPERATURE_STATUS, position.health.temperature);
    writer.text(ATTR_NAME_STATUS, position.health.status(ATTR_VALUE_STATUS_OK));
    publishMultiDomainStatus(enclosure, position.reply);
    if (scan.sas)
        publishSasAttributes(enclosure, position);
    if (scan.identify->dwYetMoreControllerFlags & REPORTS_MULTI_DOMAIN_PATHS)
        publishPaths(enclosure, position.reply);
}

void forgetExisting(Core::DeviceList &existing, Core::Device &found)
{
    for (auto it = existing.begin(); it != existing.end(); ++it) {
        if (found.IsSameDevice(it->get())) {
            // Erasing invalidates the iterator, so the function returns at once. At most one match
            // is removed.
            existing.erase(it);
            return;
        }
    }
}

// The shared pointer takes ownership of the new enclosure, and the raw pointer is used while it
// lives. Identity goes into seenKeys so that a later position with the same key becomes a
// connection.
void addEnclosure(ScanState &scan, const Position &position)
{
    scan.seenKeys.push_back(position.identity);
    auto *enclosure = new Schema::StorageEnclosure(boxNumber(scan, position), position.serialNumber, position.identity,
                                                   position.target);
    Core::DevicePtr device(enclosure);
    enclosure->AddConnection(Schema::StorageEnclosure::Connection(position.bus, position.box));
    publishNewAttributes(scan, *enclosure, position);
    // Without this an enclosure that was already in the tree would be unpublished at the end of
    // the scan although it has just answered.
    forgetExisting(scan.existing, *enclosure);
    Core::DevicePublisher::Publish(&scan.visited, device);
}

// True when an enclosure answers at the position.
bool discover(ScanState &scan, uint8_t bus, uint8_t box)
{
    // The box goes in the second byte and the bus in the lowest: box 1 and bus 2 give 258. In a
    // SAS scan the box is 0 and the number is the box index itself.
    BusParametersCommand sense(box * 256u + bus, 0);
    if (!sense.execute(scan.bmic)) {
        // An empty position is an ordinary answer. Other failures are remembered, since an
        // enclosure may sit where the question failed, but the scan goes on with the next
        // position.
        scan.senseFailed = scan.senseFailed || !IsEmptyBoxPosition(sense);
        return false;
    }
    const _SENSE_BUS_PARAMETERS &reply = *sense.payload();
    Position position(bus, box, reply);
    if (!answersAsEnclosure(scan, position))
        return false;
    position.target = targetByte(scan, bus, box, reply.bSCSITargetID);
    position.serialNumber = serialNumberOf(scan, position);
    position.identity = identityOf(scan, position);
    position.health = EnclosureHealth::fromAlarms(reply.alarmData);
    // Both branches count as an answer. The identity must be complete here, and addEnclosure puts
    // it in the list after this test.
    if (contains(scan.seenKeys, position.identity))
        addConnection(scan, position);
    else
        addEnclosure(scan, position);
    return true;
}

// SAS controllers number their enclosures by box index and say how many there are; the walk stops
// once that many answered. Other controllers have two boxes per protocol chip. False when a position
// could not be asked and an enclosure may be missing for it: on SAS, fewer answered than counted.
bool probePositions(ScanState &scan)
{
    if (scan.sas) {
        unsigned found = 0;
        // The counter is wider than the byte it is narrowed to, and the limit of 254 keeps that
        // narrowing exact. A count of 0 probes nothing.
        for (unsigned bus = 0; bus <= LAST_SAS_POSITION && found < scan.identify->bEnclosureCount; ++bus) {
            if (discover(scan, static_cast<uint8_t>(bus), 0))
                ++found;
        }
        // With three enclosures counted and all three found, a failed question on the way is
        // harmless. With two found it makes the scan fail, while two found and the rest reported
        // empty still passes.
        return found >= scan.identify->bEnclosureCount || !scan.senseFailed;
    }
    // Box 0 is asked on all buses before box 1, so the first position that answers for an
    // enclosure creates it and later ones add connections.
    for (uint8_t box = 0; box < 2; ++box) {
        for (unsigned bus = 0; bus < scan.identify->bProtocolChipCount; ++bus)
            discover(scan, static_cast<uint8_t>(bus), box);
    }
    return !scan.senseFailed;
}

} // namespace

DiscoverStorageEnclosure::DiscoverStorageEnclosure() : Core::DeviceOperation(7)
{
}

Common::string DiscoverStorageEnclosure::GetName()
{
    return OPERATION_DISCOVER_STORAGE_ENCLOSURES;
}

int DiscoverStorageEnclosure::GetKind()
{
    return KIND_DISCOVER;
}

Core::FilterPtr DiscoverStorageEnclosure::pFilterImpl() const
{
    return Core::FilterPtr(new DiscoverStorageEnclosureFilter());
}

Core::OperationReturn DiscoverStorageEnclosure::Visit(Schema::ArrayController &controller)
{
    return scan(controller, controller);
}

Core::OperationReturn DiscoverStorageEnclosure::Visit(Schema::StorageSystem &system)
{
    return scan(system, system);
}

// The snapshot of existing enclosures is taken when the state is built, before commands are sent.
// The identify command is local to this call, because the state keeps a pointer into its payload
// during the probing.
Core::OperationReturn DiscoverStorageEnclosure::scan(Core::Device &visited, BMICDevice &bmic)
{
    Core::OperationReturn result;
    ScanState state(visited, bmic);
    IdentifyCommand identify(0, 0);
    if (runBmicCommand(identify, &bmic, result) && result.IsSuccess()) {
        state.controlling = Schema::FindController(visited.GetSharedThis());
        state.identify = identify.payload().get();
        state.sas = (state.identify->bMoreControllerFlags & SAS_FEATURES) != 0;
        // Enclosures missing from a scan are not an empty scan: the caller must not take the
        // processors found as all there are.
        if (!probePositions(state))
            result = Core::OperationReturn(Common::string(ATTR_VALUE_STATUS_FAILURE));
    }
    for (auto it = state.existing.begin(); it != state.existing.end(); ++it)
        Core::DevicePublisher::UnpublishDevice(&visited, *it);
    // Recorded after success as well as failure, so the mark receives the outcome of the latest
    // scan.
    UnreadValueMark::Record(visited, UnreadValueMark::kStorageEnclosures, !result.IsSuccess());
    return result;
}

} // namespace Operations
