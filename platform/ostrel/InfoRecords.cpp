/*
 * Turns a device's fleet description into the raw bytes of a fixed-layout information record. Each
 * record builder starts from a zeroed record, fills in what the description gives and copies the
 * record out with bytesOf, so a field it leaves alone reads as zero. The helpers at the top do the
 * shared work on text, hex bytes, bus names and locations. A description that contradicts itself
 * or names an unknown bus or board ends in fail on the node concerned. Nothing is kept between
 * calls.
 */
#include "platform/ostrel/InfoRecords.h"

#include "operations/discovery/boards/BoardIds.h"
#include "platform/ostrel/FleetNode.h"
#include "platform/ostrel/include/ostrel.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

namespace OstrelSim::InfoRecords {
namespace {

constexpr uint16_t kUnknown16 = 255;
constexpr uint8_t kUnknown8 = 255;

// Copies the record's memory as it stands, so Record has to be a plain structure without pointers,
// and its declared layout is exactly what the caller receives.
template <class Record>
std::vector<uint8_t> bytesOf(const Record &record)
{
    const auto *first = reinterpret_cast<const uint8_t *>(&record);
    return std::vector<uint8_t>(first, first + sizeof record);
}

// Fills the whole field with pad before copying, and cuts text longer than the field. Text of
// exactly N characters leaves no room for a terminator; callers that need one limit the text to N
// - 1.
template <std::size_t N>
void copyText(char (&field)[N], const std::string &text, char pad = '\0')
{
    std::fill(std::begin(field), std::end(field), pad);
    std::copy_n(text.begin(), std::min(text.size(), N), field);
}

// Bytes past the end of a short input keep their value, which is zero because the builders start
// from zeroed records.
template <std::size_t N>
void copyBytes(uint8_t (&field)[N], const std::vector<uint8_t> &bytes)
{
    std::copy_n(bytes.begin(), std::min(bytes.size(), N), field);
}

// A bus name's position in the list is its record value: PCI gives 2, FIBRE gives 4. Reordering
// the names would change the reported numbers. An absent key gives the caller's fallback.
uint32_t busType(const FleetNode &device, const char *key, uint32_t fallback)
{
    static constexpr std::array<std::string_view, 5> names = {"ISA", "EISA", "PCI", "SCSI", "FIBRE"};
    if (!device.has(key))
        return fallback;
    FleetNode bus = device.at(key);
    std::string name = bus.text(8);
    auto found = std::find(names.begin(), names.end(), name);
    if (found == names.end())
        bus.fail("expected ISA, EISA, PCI, SCSI or FIBRE");
    return static_cast<uint32_t>(found - names.begin());
}

struct PciLocation {
    int16_t domain = -1;
    uint8_t bus = kUnknown8;
    uint8_t device = kUnknown8;
    uint8_t function = kUnknown8;
};

// Without a "pci" object the domain is -1 and the other three are 255, the unknown values. With
// one, an omitted domain means 0, not -1.
PciLocation pciLocation(const FleetNode &device)
{
    if (!device.has("pci"))
        return {};
    FleetNode pci = device.at("pci");
    pci.allowOnly({"domain", "bus", "device", "function"});
    return {static_cast<int16_t>(pci.integer("domain", -1, 65535, 0)),
            static_cast<uint8_t>(pci.at("bus").integer(0, 255)), static_cast<uint8_t>(pci.at("device").integer(0, 255)),
            static_cast<uint8_t>(pci.at("function").integer(0, 255))};
}

// Writes either a slot (kind 1) or a cell location (kind 0). A device that gives neither is
// reported as kind 1 with slot 255, and one that gives both is refused before the record is
// touched.
void location(const FleetNode &device, OSTREL_HOST_DEVICE_INFO &record)
{
    if (device.has("slot") && device.has("cellLocation")) {
        device.at("cellLocation").fail("a device has a slot or a cell location, not both");
    }
    record.locationKind = 1;
    record.slot = static_cast<uint16_t>(device.integer("slot", 0, 65535, kUnknown16));
    if (!device.has("cellLocation"))
        return;
    FleetNode cell = device.at("cellLocation");
    cell.allowOnly({"cabinet", "cell", "ioCabinet", "ioBay", "ioChassis"});
    record.locationKind = 0;
    // Slot 255 marks the slot as unknown, since the cell fields now carry the location.
    record.slot = kUnknown16;
    record.cabinet = static_cast<uint16_t>(cell.integer("cabinet", 0, 65535, 0));
    record.cell = static_cast<uint16_t>(cell.integer("cell", 0, 65535, 0));
    record.ioCabinet = static_cast<uint16_t>(cell.integer("ioCabinet", 0, 65535, 0));
    record.ioBay = static_cast<uint16_t>(cell.integer("ioBay", 0, 65535, 0));
    record.ioChassis = static_cast<uint16_t>(cell.integer("ioChassis", 0, 65535, 0));
}

} // namespace

// A numeric id is used as given, a code name is looked up in the board table, and a device with
// neither gets 0.
uint32_t boardId(const FleetNode &device)
{
    if (device.has("board") && device.has("boardId")) {
        device.at("boardId").fail("a device has a board code name or a board id, not both");
    }
    if (device.has("boardId"))
        return static_cast<uint32_t>(device.at("boardId").unsignedInteger(UINT32_MAX));
    if (!device.has("board"))
        return 0;
    FleetNode board = device.at("board");
    const Boards::BoardIdRow *row = Boards::findBoardIdRow(board.text(64));
    // The call to fail must not return, because row is dereferenced next.
    if (row == nullptr)
        board.fail("unknown board code name");
    // A code name can stand for several ids; the first one in its row represents it.
    return row->boardIds().front();
}

std::vector<uint8_t> hostDevice(const FleetNode &device)
{
    OSTREL_HOST_DEVICE_INFO record{};
    // The bus type has to be known before the board id is stored: value 1 (EISA) sends the id to
    // the EISA field, any other to the PCI field. A device without "bus" counts as PCI.
    record.busType = busType(device, "bus", 2);
    location(device, record);
    uint32_t board = boardId(device);
    // Not a conditional lvalue: g++ 12 at -O2 then drops every field written to this packed record
    // before the record is copied out.
    if (record.busType == 1)
        record.eisaBoardId = board;
    else
        record.pciBoardId = board;
    PciLocation pci = pciLocation(device);
    record.pciDomain = pci.domain;
    record.pciBus = pci.bus;
    record.pciDevice = pci.device;
    record.pciFunction = pci.function;
    record.bladeSlot = static_cast<uint16_t>(device.integer("bladeSlot", 0, 65535, kUnknown16));
    record.lockupCode = static_cast<uint16_t>(device.integer("lockupCode", 0, 65535, 0));
    return bytesOf(record);
}

std::vector<uint8_t> fibreDevice(const FleetNode &adapter)
{
    OSTREL_FIBRE_DEVICE_INFO record{};
    if (adapter.has("wwnNode"))
        copyBytes(record.wwnNode, adapter.at("wwnNode").hexBytes(8));
    if (adapter.has("wwnPort"))
        copyBytes(record.wwnPort, adapter.at("wwnPort").hexBytes(8));
    return bytesOf(record);
}

std::vector<uint8_t> controllerFeatures(const FleetNode &controller)
{
    OSTREL_CONTROLLER_FEATURES record{};
    // The feature is on unless the description turns it off, so a controller that says nothing
    // still reports it.
    if (controller.flag("controllerDirections", true)) {
        record.features = OSTREL_FEATURE_CONTROLLER_DIRECTIONS;
    }
    return bytesOf(record);
}

std::vector<uint8_t> logicalDriveNumber(const FleetNode &logicalDrive)
{
    OSTREL_LOGICAL_DRIVE_NUMBER_INFO record{};
    record.number = static_cast<uint8_t>(logicalDrive.at("number").integer(0, 255));
    return bytesOf(record);
}

std::vector<uint8_t> logicalDrive(const FleetNode &logicalDrive)
{
    OSTREL_LOGICAL_DRIVE_INFO record{};
    // One character less than the field, so that the zero padding always leaves a terminator.
    copyText(record.label, logicalDrive.text("label", sizeof record.label - 1));
    record.flags = logicalDrive.flag("inUse", false) ? 1 : 0;
    if (logicalDrive.has("identifier")) {
        copyBytes(record.identifier, logicalDrive.at("identifier").hexBytes(sizeof record.identifier));
    }
    if (logicalDrive.has("enclosureProductId")) {
        // The blank padding applies only when the key is present; otherwise the field stays all
        // zeros.
        copyText(record.enclosureProductId, logicalDrive.text("enclosureProductId", 16), ' ');
    }
    if (logicalDrive.has("enclosureWwid")) {
        copyBytes(record.enclosureWwid, logicalDrive.at("enclosureWwid").hexBytes(8));
    }
    record.remote = logicalDrive.flag("remote", false) ? 1 : 0;
    return bytesOf(record);
}

std::vector<uint8_t> diskExtent(const FleetNode &extent)
{
    OSTREL_DISK_EXTENT_INFO record{};
    record.number = static_cast<uint32_t>(extent.at("number").unsignedInteger(UINT32_MAX));
    record.offset = extent.at("offset").unsignedInteger(UINT64_MAX);
    record.size = extent.at("size").unsignedInteger(UINT64_MAX);
    // The valid flag and the text are set together, so an extent without a mount point reports
    // flag 0 and an empty field.
    if (extent.has("mountPoint")) {
        record.mountPointValid = 1;
        copyText(record.mountPoint, extent.text("mountPoint", sizeof record.mountPoint - 1));
    }
    return bytesOf(record);
}

std::vector<uint8_t> driveNumber(const FleetNode &drive, uint32_t base)
{
    OSTREL_DRIVE_NUMBER_INFO record{};
    // Limiting the number to UINT32_MAX - base keeps the sum from wrapping. With base 128, drive 3
    // is reported as 131.
    record.number = static_cast<uint32_t>(drive.at("number").unsignedInteger(UINT32_MAX - base)) + base;
    return bytesOf(record);
}

std::vector<uint8_t> remoteDevice(const FleetNode &remote)
{
    OSTREL_REMOTE_DEVICE_INFO record{};
    record.deviceType = static_cast<uint16_t>(remote.integer("deviceType", 0, 65535, 12));
    record.busType = static_cast<uint8_t>(busType(remote, "bus", 4));
    copyText(record.productId, remote.text("productId", sizeof record.productId), ' ');
    record.address = static_cast<uint8_t>(remote.integer("address", 0, 255, 0));
    return bytesOf(record);
}

std::vector<uint8_t> controller(const FleetNode &otherController)
{
    OSTREL_CONTROLLER_INFO record{};
    // The PCI domain is read along with the rest but not passed on: this builder stores bus,
    // device and function only.
    PciLocation pci = pciLocation(otherController);
    record.pciBus = pci.bus;
    record.pciDevice = pci.device;
    record.pciFunction = pci.function;
    copyText(record.description, otherController.text("description", sizeof record.description));
    copyText(record.deviceName, otherController.text("deviceName", sizeof record.deviceName));
    record.presentFlag = otherController.flag("present", true) ? 1 : 0;
    record.boardId = boardId(otherController);
    return bytesOf(record);
}

std::vector<uint8_t> attachedDrive(const FleetNode &drive)
{
    OSTREL_ATTACHED_DRIVE_INFO record{};
    FleetNode protocol = drive.at("protocol");
    // A number is stored unchanged, which lets a description give protocols that have no name
    // here; the names SAS and SATA become 1 and 2.
    if (!protocol.isText()) {
        record.protocol = static_cast<uint8_t>(protocol.integer(0, 255));
        return bytesOf(record);
    }
    std::string name = protocol.text(8);
    if (name != "SAS" && name != "SATA")
        protocol.fail("expected SAS, SATA or a number");
    record.protocol = name == "SAS" ? 1 : 2;
    return bytesOf(record);
}

} // namespace OstrelSim::InfoRecords
