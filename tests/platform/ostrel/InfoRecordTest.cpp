/*
 * Checks the records OstrelGetObjectInfo hands out against what a JSON fleet says about its
 * devices. A test loads a fleet, enumerates handles from the collections down to controllers,
 * drives and extents, reads typed records through readInfo and compares their fields, including
 * the values a device gets when the fleet leaves something out. The last test uses the raw call
 * instead, to watch the status, the length and the buffer. Handles are taken after loadFleet, and
 * they are matched to the fleet's entries by position.
 */
#include "OstrelTestSupport.h"

#include "operations/discovery/boards/BoardIds.h"

namespace {

using namespace OstrelTest;

// Record fields are read through unary plus: gtest binds its arguments to references, and a
// reference to a field of a packed record may be misaligned.

uint32_t boardIdOf(const char *codeName)
{
    // The code name must have a row in the board table, and that row at least one id, because the
    // first id is taken without a check.
    return Boards::findBoardIdRow(codeName)->boardIds().front();
}

TEST(InfoRecords, HostRecordCarriesBusLocationAndBoardId)
{
    loadFleet(R"({"controllers": [
    {"board": "KOLVISH", "pci": {"domain": 1, "bus": 3, "device": 4, "function": 5}, "slot": 6},
    {"boardId": 305419896, "bladeSlot": 7, "lockupCode": 258,
     "cellLocation": {"cabinet": 1, "cell": 2, "ioCabinet": 3, "ioBay": 4, "ioChassis": 5}},
    {"board": "DRAVITH", "bus": "EISA"},
    {}
  ]})");
    // The rows below fill these fields by position and neighbours share types, so a new field has
    // to enter every row at the same place or later values may shift without a compile error.
    struct Case {
        const char *name;
        uint32_t busType, locationKind;
        uint16_t slot, cabinet, cell, ioCabinet, ioBay, ioChassis;
        uint32_t eisaBoardId, pciBoardId;
        int16_t domain;
        uint8_t bus, device, function;
        uint16_t bladeSlot, lockupCode;
    };
    // What the fleet omits reads as 255 for slot, bus, device, function and blade slot, as -1 for
    // the domain and as 0 for board ids and lockup code. An EISA controller has its id in the EISA
    // field and 0 in the PCI one. A cell location turns the location kind from 1 to 0 and leaves
    // the slot at 255. The empty entry is still listed, with bus type 2.
    const Case cases[] = {
        {"PCI in a slot", 2, 1, 6, 0, 0, 0, 0, 0, 0, boardIdOf("KOLVISH"), 1, 3, 4, 5, 255, 0},
        {"cell location", 2, 0, 255, 1, 2, 3, 4, 5, 0, 305419896, -1, 255, 255, 255, 7, 258},
        {"EISA", 1, 1, 255, 0, 0, 0, 0, 0, boardIdOf("DRAVITH"), 0, -1, 255, 255, 255, 255, 0},
        {"nothing known", 2, 1, 255, 0, 0, 0, 0, 0, 0, 0, -1, 255, 255, 255, 255, 0},
    };
    std::vector<void *> controllers = arrayControllers();
    // The loop indexes both lists together, so a missing controller has to stop the test here.
    ASSERT_EQ(controllers.size(), std::size(cases));
    for (std::size_t i = 0; i < controllers.size(); ++i) {
        const Case &c = cases[i];
        SCOPED_TRACE(c.name);
        auto r = readInfo<OSTREL_HOST_DEVICE_INFO>(controllers[i], OSTREL_INFO_HOST_DEVICE);
        EXPECT_EQ(+r.busType, c.busType);
        EXPECT_EQ(+r.locationKind, c.locationKind);
        EXPECT_EQ(+r.slot, c.slot);
        // Building the vectors copies the packed fields into plain ints, which gives gtest aligned
        // values to bind to and prints the one-byte fields as numbers instead of characters.
        EXPECT_EQ((std::vector<int>{r.cabinet, r.cell, r.ioCabinet, r.ioBay, r.ioChassis}),
                  (std::vector<int>{c.cabinet, c.cell, c.ioCabinet, c.ioBay, c.ioChassis}));
        EXPECT_EQ(+r.eisaBoardId, c.eisaBoardId);
        EXPECT_EQ(+r.pciBoardId, c.pciBoardId);
        EXPECT_EQ(+r.pciDomain, c.domain);
        EXPECT_EQ((std::vector<int>{r.pciBus, r.pciDevice, r.pciFunction}),
                  (std::vector<int>{c.bus, c.device, c.function}));
        EXPECT_EQ(+r.bladeSlot, c.bladeSlot);
        EXPECT_EQ(+r.lockupCode, c.lockupCode);
    }
}

TEST(InfoRecords, AdapterRecordsAndControllerFeatures)
{
    loadFleet(R"({
    "controllers": [{"name": "plain"}, {"name": "no-directions", "controllerDirections": false}],
    "hostBusAdapters": [{"wwnNode": "50014380029A1B20", "wwnPort": "50014380029a1b21"}]
  })");
    void *adapter = hostBusAdapters().at(0);
    auto fibre = readInfo<OSTREL_FIBRE_DEVICE_INFO>(adapter, OSTREL_INFO_FIBRE_DEVICE);
    // The fleet spells one name in upper and the other in lower case hex; both have to give the
    // same kind of eight raw bytes.
    EXPECT_EQ(bytes(fibre.wwnNode, 8), hex("50014380029A1B20"));
    EXPECT_EQ(bytes(fibre.wwnPort, 8), hex("50014380029A1B21"));
    EXPECT_EQ(+readInfo<OSTREL_HOST_DEVICE_INFO>(adapter, OSTREL_INFO_HOST_DEVICE).busType, 2u);
    std::vector<void *> controllers = arrayControllers();
    // The feature is on for a controller that says nothing about directions; only the explicit
    // false of the second one clears it.
    EXPECT_EQ(+readInfo<OSTREL_CONTROLLER_FEATURES>(controllers[0], OSTREL_INFO_CONTROLLER_FEATURES).features,
              OSTREL_FEATURE_CONTROLLER_DIRECTIONS);
    EXPECT_EQ(+readInfo<OSTREL_CONTROLLER_FEATURES>(controllers[1], OSTREL_INFO_CONTROLLER_FEATURES).features, 0u);
}

TEST(InfoRecords, LogicalDriveRecordsAndTheirExtents)
{
    // The raw string keeps both backslashes of the mount point for the JSON parser, which turns
    // them into one; the C++ literal compared further down is the same three characters.
    loadFleet(R"({"controllers": [{"logicalDrives": [
    {"number": 7, "label": "Data", "inUse": true, "remote": true,
     "identifier": "000102030405060708090A0B0C0D0E0F", "enclosureProductId": "QEV2410s",
     "enclosureWwid": "500143800A1B2C00",
     "extents": [{"number": 2, "offset": 1048576, "size": 700, "mountPoint": "D:\\"},
                 {"number": 3, "offset": 0, "size": 0}]}
  ]}]})");
    void *drive = enumerate(arrayControllers().at(0), OSTREL_CLASS_LOGICAL_DRIVE).at(0);
    EXPECT_EQ(+readInfo<OSTREL_LOGICAL_DRIVE_NUMBER_INFO>(drive, OSTREL_INFO_LOGICAL_DRIVE_NUMBER).number, 7);
    auto r = readInfo<OSTREL_LOGICAL_DRIVE_INFO>(drive, OSTREL_INFO_LOGICAL_DRIVE);
    EXPECT_EQ(text(r.label, sizeof r.label), "Data");
    EXPECT_EQ(+r.flags, 1);
    EXPECT_EQ(bytes(r.identifier, 16), hex("000102030405060708090A0B0C0D0E0F"));
    // The product id fills its 16 bytes with trailing spaces: eight characters here, then eight
    // spaces. The label above comes back without padding.
    EXPECT_EQ(text(r.enclosureProductId, 16), "QEV2410s        ");
    EXPECT_EQ(bytes(r.enclosureWwid, 8), hex("500143800A1B2C00"));
    EXPECT_EQ(+r.remote, 1);

    // Extents hang off the logical drive's handle and come in fleet order. The second has no mount
    // point, so its valid flag must be 0 and its text empty.
    std::vector<void *> extents = enumerate(drive, OSTREL_CLASS_DISK_EXTENT);
    ASSERT_EQ(extents.size(), 2u);
    auto mounted = readInfo<OSTREL_DISK_EXTENT_INFO>(extents[0], OSTREL_INFO_DISK_EXTENT);
    EXPECT_EQ(+mounted.number, 2u);
    EXPECT_EQ(+mounted.offset, 1048576u);
    EXPECT_EQ(+mounted.size, 700u);
    EXPECT_EQ(+mounted.mountPointValid, 1u);
    EXPECT_EQ(text(mounted.mountPoint, sizeof mounted.mountPoint), "D:\\");
    auto unmounted = readInfo<OSTREL_DISK_EXTENT_INFO>(extents[1], OSTREL_INFO_DISK_EXTENT);
    EXPECT_EQ(+unmounted.mountPointValid, 0u);
    EXPECT_EQ(text(unmounted.mountPoint, sizeof unmounted.mountPoint), "");
}

TEST(InfoRecords, RemoteDeviceAndOtherFamilyRecords)
{
    loadFleet(R"({
    "hostBusAdapters": [{"remoteDevices": [
      {"deviceType": 12, "bus": "SCSI", "productId": "ARRAY CONTROLLER", "address": 5},
      {"deviceType": 3}
    ]}],
    "otherControllers": [{"board": "ICH10R_AHCI_SOFTWARE_RAID",
      "pci": {"bus": 0, "device": 31, "function": 2},
      "description": "Embedded SATA controller", "deviceName": "sata0",
      "drives": [{"protocol": "SAS"}, {"protocol": "SATA"}, {"protocol": 3}]},
      {"present": false}]
  })");
    std::vector<void *> remotes = enumerate(hostBusAdapters().at(0), OSTREL_CLASS_REMOTE_DEVICE);
    ASSERT_EQ(remotes.size(), 2u);
    auto box = readInfo<OSTREL_REMOTE_DEVICE_INFO>(remotes[0], OSTREL_INFO_REMOTE_DEVICE);
    EXPECT_EQ(+box.deviceType, 12);
    EXPECT_EQ(+box.busType, 3);
    // These are exactly 16 characters, so the field is full and has no room for a terminator; the
    // length has to be passed.
    EXPECT_EQ(text(box.productId, 16), "ARRAY CONTROLLER");
    EXPECT_EQ(+box.address, 5);
    auto other = readInfo<OSTREL_REMOTE_DEVICE_INFO>(remotes[1], OSTREL_INFO_REMOTE_DEVICE);
    EXPECT_EQ(+other.deviceType, 3);
    EXPECT_EQ(+other.busType, 4); // fibre unless said otherwise
    // An absent product id gives 16 spaces, not an empty text.
    EXPECT_EQ(text(other.productId, 16), "                ");

    std::vector<void *> controllers = otherControllers();
    ASSERT_EQ(controllers.size(), 2u);
    auto info = readInfo<OSTREL_CONTROLLER_INFO>(controllers[0], OSTREL_INFO_CONTROLLER);
    EXPECT_EQ((std::vector<int>{info.pciBus, info.pciDevice, info.pciFunction}), (std::vector<int>{0, 31, 2}));
    EXPECT_EQ(text(info.description, 80), "Embedded SATA controller");
    EXPECT_EQ(text(info.deviceName, 80), "sata0");
    EXPECT_EQ(+info.presentFlag, 1);
    EXPECT_EQ(+info.boardId, boardIdOf("ICH10R_AHCI_SOFTWARE_RAID"));
    // A controller marked as not present is still enumerated; only its flag tells the two apart.
    EXPECT_EQ(+readInfo<OSTREL_CONTROLLER_INFO>(controllers[1], OSTREL_INFO_CONTROLLER).presentFlag, 0);
    std::vector<int> protocols;
    for (void *drive : enumerate(controllers[0], OSTREL_CLASS_OTHER_PHYSICAL_DRIVE)) {
        protocols.push_back(readInfo<OSTREL_ATTACHED_DRIVE_INFO>(drive, OSTREL_INFO_ATTACHED_DRIVE).protocol);
    }
    // The fleet may name a protocol or give its number: SAS becomes 1, SATA becomes 2, and the
    // plain 3 passes through unchanged.
    EXPECT_EQ(protocols, (std::vector<int>{1, 2, 3}));
}

TEST(InfoRecords, FailedControllersListBesideTheWorkingOnes)
{
    loadFleet(R"({"failedControllers": [{"board": "ZANDLE", "slot": 2, "lockupCode": 4660}]})");
    // A failed controller must not appear among the working ones, so it is enumerated from the
    // same collection under a class of its own.
    EXPECT_TRUE(arrayControllers().empty());
    void *collection = openCollection(OSTREL_CLASS_ARRAY_CONTROLLERS);
    std::vector<void *> failed = enumerate(collection, OSTREL_CLASS_FAILED_CONTROLLER);
    // The collection is closed before the record is read, so the device handle has to outlive the
    // collection it came from.
    OstrelCloseObject(collection);
    ASSERT_EQ(failed.size(), 1u);
    auto r = readInfo<OSTREL_HOST_DEVICE_INFO>(failed[0], OSTREL_INFO_HOST_DEVICE);
    EXPECT_EQ(+r.pciBoardId, boardIdOf("ZANDLE"));
    EXPECT_EQ(+r.slot, 2);
    EXPECT_EQ(+r.lockupCode, 4660);
}

TEST(InfoRecords, ReadsThatCannotBeAnsweredChangeNothing)
{
    // No fleet is loaded here, so the one in place must have a controller with a physical drive;
    // at(0) throws otherwise.
    void *controller = arrayControllers().at(0);
    void *drive = enumerate(controller, OSTREL_CLASS_PHYSICAL_DRIVE).at(0);
    struct Case {
        const char *name;
        void *handle;
        uint32_t infoType;
        uint32_t length;
        uint32_t status;
        uint32_t lengthAfter;
    };
    // The record is 618 bytes long. A length of 617 is one short, and only that refusal rewrites
    // the length, to the size needed. The other cases already pass 618, so what they test is the
    // type or the handle and not the size.
    const Case cases[] = {
        {"buffer too short", controller, OSTREL_INFO_HOST_DEVICE, 617, OSTREL_STATUS_BUFFER_OVERRUN, 618},
        {"type the device lacks", drive, OSTREL_INFO_HOST_DEVICE, 618, OSTREL_STATUS_NOT_SUPPORTED, 618},
        {"unknown type", controller, 99, 618, OSTREL_STATUS_NOT_SUPPORTED, 618},
        {"unknown handle", reinterpret_cast<void *>(0x1234), OSTREL_INFO_HOST_DEVICE, 618, OSTREL_STATUS_INVALID_HANDLE,
         618},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The buffer is larger than the record and filled with a pattern, so even a partial copy
        // before a refusal would show in the comparison below.
        std::vector<uint8_t> buffer(700, 0xAB);
        uint32_t length = c.length;
        EXPECT_EQ(OstrelGetObjectInfo(c.handle, c.infoType, 0, buffer.data(), &length), c.status);
        EXPECT_EQ(length, c.lengthAfter);
        EXPECT_EQ(buffer, std::vector<uint8_t>(700, 0xAB));
    }
    // A longer buffer gets the record, and the length says how much of it there is.
    std::vector<uint8_t> buffer(700, 0xAB);
    uint32_t length = 700;
    EXPECT_EQ(OstrelGetObjectInfo(controller, OSTREL_INFO_HOST_DEVICE, 0, buffer.data(), &length),
              OSTREL_STATUS_SUCCESS);
    EXPECT_EQ(length, 618u);
    // Bytes 0 to 617 are the record, so this is the first byte after it and must keep the pattern.
    EXPECT_EQ(buffer[618], 0xAB);
}

} // namespace
