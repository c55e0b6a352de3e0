/*
 * Discovers the drives below one simulated other-family controller and checks their ids, their
 * attributes and which devices are passed over. discoverDrives loads the fleet, lets the test
 * inject faults or scripted replies, discovers the controller and then performs the drive
 * discovery on it, expecting success even where drives are skipped. The tests then read the
 * controller's children, mostly through expectDrive. SAS drives are described by their SCSI pages
 * and capacity reads, SATA drives by their identify data, so the two have separate tables of
 * cases.
 */
#include "tests/support/DiscoveryScene.h"

#include "operations/common/DriveVocabulary.h"
#include "operations/common/SEPVocabulary.h"
#include "operations/discovery/DiscoverNonPellisArrayController.h"
#include "operations/discovery/DiscoverNonPellisArrayPhysicalDrive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace DiscoveryScene;

const char absent[] = "(absent)";
constexpr uint8_t inquiryOpcode = 0x12;

// An attribute a drive should have; the value is the text of absent where the drive should not
// carry it.
struct Attribute {
    const char *name;
    std::string value;
};

// The other-family controller oc0 with the given drives, discovered below the root, and its
// drives discovered below it; prepare runs once the fleet is loaded.
Core::DevicePtr discoverDrives(const std::string &drives, const std::function<void()> &prepare = {})
{
    loadFleet(R"({"otherControllers": [{"name": "oc0", "pci": {"bus": 5, "device": 0, "function": 0},
                  "drives": [)" +
              drives + "]}]}");
    // Runs before both discoveries, so that faults and scripted replies are in place when the
    // drives are first read.
    if (prepare)
        prepare();
    reenumerate()->Perform(Core::DeviceOperationPtr(new Operations::DiscoverNonPellisArrayController()));
    const Core::DeviceList controllers = devicesOfType(ATTR_VALUE_TYPE_NON_PELLISARRAY_CONTROLLER);
    EXPECT_EQ(controllers.size(), 1u);
    const Core::DevicePtr controller = *controllers.begin();
    // Performed on the controller and not on the root, which is why the drives appear among its
    // children.
    const Core::OperationReturn result =
        controller->Perform(Core::DeviceOperationPtr(new Operations::DiscoverNonPellisArrayPhysicalDrive()));
    EXPECT_EQ(std::string(result.GetAttribute(ATTR_NAME_STATUS).c_str()), ATTR_VALUE_STATUS_SUCCESS);
    return controller;
}

void expectDrive(const Core::DevicePtr &controller, const std::string &uniqueId, const std::vector<Attribute> &expected)
{
    // Compares the whole list of children, so an extra drive fails as well as a missing one, and
    // the ASSERT guards the dereference of BeginChildren() below.
    ASSERT_EQ(childIds(controller), (std::vector<std::string>{uniqueId}));
    const Core::DevicePtr drive = *controller->BeginChildren();
    EXPECT_EQ(attribute(drive, ATTR_NAME_TYPE), ATTR_VALUE_TYPE_NON_PELLISARRAY_PHYSICAL_DRIVE);
    for (const Attribute &e : expected)
        EXPECT_EQ(attributeOrAbsent(drive, e.name), e.value) << e.name;
}

TEST(DiscoverNonPellisArrayPhysicalDrive, IdentifiesASASDriveByItsPagesAndCapacity)
{
    struct Case {
        const char *name;
        std::string keys;
        std::vector<Attribute> expected;
    };
    // Page numbers in vpdPages are decimal: 128 is 0x80, the serial number, and 131 is 0x83, the
    // identification. A list without 177 (0xB1) makes the rotation rate come from mode page 4, and
    // one without 128 leaves the serial number absent. Total blocks are counted in units of 512
    // bytes, so 1000 blocks of 4096 bytes give 1000 * 8 = 8000. The last case has 2^33 blocks, too
    // many for the 32-bit capacity reply, and gives 2^33 * 8 = 68719476736.
    const Case cases[] = {
        {"a rotating drive with every page",
         R"("vendorId": "SIMVEND", "productId": "SIM146SAS  ", "firmwareRevision": "HP0 ",
            "serialNumber": "SASSER01  ", "rpm": 15000, "blocks": 286749488)",
         {{ATTR_NAME_WWID, "5000C50010A1B200"},
          {ATTR_NAME_INTERFACE, ATTR_VALUE_INTERFACE_SAS},
          {ATTR_NAME_DRIVE_MODEL, "SIM146SAS"},
          {ATTR_NAME_SERIAL_NUMBER, "SASSER01"},
          {ATTR_NAME_FIRMWARE_REVISION, "HP0"},
          {ATTR_NAME_TOTAL_BLOCKS, "286749488"}}},
        {"a rotation rate of 1 in page 0xB1 is a solid-state drive",
         R"("solidState": true, "blocks": 1000)",
         {{ATTR_NAME_INTERFACE, ATTR_VALUE_INTERFACE_SAS_SSD}, {ATTR_NAME_TOTAL_BLOCKS, "1000"}}},
        {"without page 0xB1 the rate comes from mode page 4",
         R"("solidState": true, "vpdPages": [0, 128, 131])",
         {{ATTR_NAME_INTERFACE, ATTR_VALUE_INTERFACE_SAS_SSD}}},
        {"mode page 4 of a rotating drive",
         R"("rpm": 10000, "vpdPages": [0, 131])",
         {{ATTR_NAME_INTERFACE, ATTR_VALUE_INTERFACE_SAS}, {ATTR_NAME_SERIAL_NUMBER, absent}}},
        {"4096-byte blocks count as eight", R"("blocks": 1000, "blockSize": 4096)", {{ATTR_NAME_TOTAL_BLOCKS, "8000"}}},
        {"past 32 bits the long capacity read answers",
         R"("blocks": 8589934592, "blockSize": 4096)",
         {{ATTR_NAME_TOTAL_BLOCKS, "68719476736"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The keys follow the protocol and the WWID inside one JSON object, so they start without
        // a comma. The WWID is given in lower case and expected in upper case.
        const Core::DevicePtr controller =
            discoverDrives(R"({"protocol": "SAS", "wwid": "5000c50010a1b200", )" + c.keys + "}");
        expectDrive(controller, "NONZQPD:5000C50010A1B200", c.expected);
    }
}

// Makes each command with this opcode to the device end in a check condition (status 2) with sense
// key 5, illegal request, and additional code 0x24, invalid field in the command. Because the
// fault is never used up, a retry cannot succeed either.
void failAlways(const char *device, uint8_t opcode)
{
    OstrelSim::Fault fault;
    fault.match.device = device;
    fault.match.code = opcode;
    fault.scsiStatus = 2;
    fault.sense = {5, 0x24, 0};
    fault.times = OstrelSim::kAlways;
    OstrelSim::injectFault(fault);
}

// A failed read leaves out what it would have given: a serial, a rate, a capacity.
TEST(DiscoverNonPellisArrayPhysicalDrive, ASASDriveWhosePageReadsFailIsStillTaken)
{
    struct Case {
        const char *name;
        uint8_t opcode;
        std::vector<Attribute> expected;
    };
    // 0x25 is READ CAPACITY(10) and 0x5A is MODE SENSE(10). When the capacity read fails the total
    // is "0" but the drive is still known as solid-state; when the mode page fails the capacity
    // stays and the drive falls back to plain SAS.
    const Case cases[] = {
        {"capacity", 0x25, {{ATTR_NAME_TOTAL_BLOCKS, "0"}, {ATTR_NAME_INTERFACE, ATTR_VALUE_INTERFACE_SAS_SSD}}},
        {"mode page", 0x5A, {{ATTR_NAME_TOTAL_BLOCKS, "1000"}, {ATTR_NAME_INTERFACE, ATTR_VALUE_INTERFACE_SAS}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Page 0xB1 is withheld so that the mode page is the one source of the rotation rate; with
        // it present, failing the mode page would prove nothing.
        const Core::DevicePtr controller = discoverDrives(
            R"({"protocol": "SAS", "wwid": "5000c50010a1b200", "solidState": true, "blocks": 1000,
                "vpdPages": [0, 131]})",
            [&] { failAlways("oc0/drive0", c.opcode); });
        expectDrive(controller, "NONZQPD:5000C50010A1B200", c.expected);
    }
}

TEST(DiscoverNonPellisArrayPhysicalDrive, LeavesOutDevicesThatAreNotSASOrSATADisksWithAName)
{
    struct Case {
        const char *name;
        std::string drive;
        std::vector<std::vector<uint8_t>> inquiries; // replies to the drive's INQUIRYs, in order
    };
    // The low five bits of the first INQUIRY byte are the device type: 0x01 is a tape, while the
    // zeroed reply below has type 0, a disk.
    std::vector<uint8_t> notADisk(96);
    notADisk[0] = 0x01;
    std::vector<uint8_t> disk(96);
    // A list of supported pages: page 0x00, a length of 1, and 0x83 as its single entry.
    const std::vector<uint8_t> identificationOnly = {0x00, 0x00, 0x00, 0x01, 0x83};
    // One descriptor of 24 bytes: a page long enough to be read, naming the unit only.
    std::vector<uint8_t> oneDescriptor = {0x00, 0x83, 0x00, 28, 0x01, 0x03, 0x00, 24};
    // The page is 4 header bytes plus the 28 its length field states, and those 28 are a 4-byte
    // descriptor header and a 24-byte identifier. Eight bytes are written out above, so this fills
    // in the remaining 24.
    oneDescriptor.resize(32, 0x50);
    // The scripted replies follow the order in which the operation sends its INQUIRYs: standard
    // data, then the list of pages, then page 0x83. A change to that order in the operation needs
    // the same change here. The case without an identification page lists 0 and 128 but not 131.
    const Case cases[] = {
        {"protocol 0", R"({"protocol": 0})", {}},
        {"protocol 4", R"({"protocol": 4})", {}},
        {"no identification page", R"({"protocol": "SAS", "vpdPages": [0, 128]})", {}},
        {"a device that is not a disk", R"({"protocol": "SAS"})", {notADisk}},
        {"one identification descriptor", R"({"protocol": "SAS"})", {disk, identificationOnly, oneDescriptor}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Core::DevicePtr controller = discoverDrives(c.drive, [&] {
            for (const std::vector<uint8_t> &reply : c.inquiries) {
                OstrelSim::ScriptedReply scripted;
                scripted.match.device = "oc0/drive0";
                scripted.match.code = inquiryOpcode;
                scripted.data = reply;
                OstrelSim::scriptReply(scripted);
            }
        });
        // Leaving a device out is not an error: discoverDrives has already expected the operation
        // to succeed.
        EXPECT_TRUE(childIds(controller).empty());
    }
}

TEST(DiscoverNonPellisArrayPhysicalDrive, IdentifiesASATADriveFromItsIdentifyData)
{
    struct Case {
        const char *name;
        std::string keys;
        std::string uniqueId;
        std::vector<Attribute> expected;
    };
    // The WWID names the drive when there is one; a WWID of zeros counts as none and the serial
    // number takes its place. Firmware text that fills all eight characters keeps its last four,
    // so "ABCD1234" gives "1234". Shorter text is kept whole without its blanks: "ABC     " gives
    // "ABC", where cutting to the last four first would leave nothing.
    const Case cases[] = {
        {"a world wide name names it",
         R"("wwid": "5000c500aabbcc01", "serialNumber": "  SATASER01  ", "productId": "SIM SATA SSD 200",
            "firmwareRevision": "HPG1", "solidState": true, "blocks": 390721968)",
         "NONZQPD:5000C500AABBCC01",
         {{ATTR_NAME_WWID, "5000C500AABBCC01"},
          {ATTR_NAME_SERIAL_NUMBER, "SATASER01"},
          {ATTR_NAME_DRIVE_MODEL, "SIM SATA SSD 200"},
          {ATTR_NAME_FIRMWARE_REVISION, "HPG1"},
          {ATTR_NAME_INTERFACE, ATTR_VALUE_INTERFACE_SATA_SSD},
          {ATTR_NAME_TOTAL_BLOCKS, "390721968"}}},
        {"without a world wide name the serial names it",
         R"("wwid": "0000000000000000", "serialNumber": "SATASER02", "rpm": 7200)",
         "NONZQPD:SATASER02",
         {{ATTR_NAME_WWID, absent}, {ATTR_NAME_INTERFACE, ATTR_VALUE_INTERFACE_SATA}}},
        {"eight firmware characters keep their last four",
         R"("wwid": "5000c500aabbcc03", "firmwareRevision": "ABCD1234")",
         "NONZQPD:5000C500AABBCC03",
         {{ATTR_NAME_FIRMWARE_REVISION, "1234"}, {ATTR_NAME_SERIAL_NUMBER, absent}, {ATTR_NAME_DRIVE_MODEL, absent}}},
        {"three firmware characters and blanks",
         R"("wwid": "5000c500aabbcc04", "firmwareRevision": "ABC     ")",
         "NONZQPD:5000C500AABBCC04",
         {{ATTR_NAME_FIRMWARE_REVISION, "ABC"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Core::DevicePtr controller = discoverDrives(R"({"protocol": "SATA", )" + c.keys + "}");
        expectDrive(controller, c.uniqueId, c.expected);
    }
}

// A drive that names itself neither way is still a drive: each is told apart by where its
// controller lists it, and each stays itself on the next discovery.
TEST(DiscoverNonPellisArrayPhysicalDrive, SATADrivesWithoutNamesStayApart)
{
    // Both names are unusable here: the WWID is zeros, and a serial number of blanks counts as
    // empty.
    const std::string nameless = R"({"protocol": 3, "wwid": "0000000000000000", "serialNumber": "   "})";
    const Core::DevicePtr controller = discoverDrives(nameless + "," + nameless);
    const std::vector<std::string> ids = childIds(controller);
    // The id is built from the controller's own unique id, NONZQC:050000 for bus 5, and the
    // drive's position in the list, starting at 0. Without the position both drives would have the
    // same id.
    EXPECT_EQ(ids, (std::vector<std::string>{"NONZQPD:NONZQC:050000,#0", "NONZQPD:NONZQC:050000,#1"}));

    // The second discovery must find the same two drives again, neither adding copies nor changing
    // their ids.
    controller->Perform(Core::DeviceOperationPtr(new Operations::DiscoverNonPellisArrayPhysicalDrive()));
    EXPECT_EQ(childIds(controller), ids);
}

TEST(DiscoverNonPellisArrayPhysicalDrive, TheEnumerationEndsEvenWhenTheLibraryNeverSaysNoMore)
{
    // Each request for a drive is answered with an error status that is not taken as the end of
    // the list, so nothing but the operation's own limit stops the loop.
    const Core::DevicePtr controller = discoverDrives(R"({"protocol": "SAS"})", [] {
        OstrelSim::Fault fault;
        fault.match.function = OstrelSim::Function::EnumObject;
        fault.match.device = "oc0";
        fault.match.code = 0x800D;
        fault.libraryStatus = 0x80000004;
        fault.times = OstrelSim::kAlways;
        OstrelSim::injectFault(fault);
    });

    EXPECT_TRUE(childIds(controller).empty());
    const std::vector<OstrelSim::LogEntry> log = OstrelSim::requestLog();
    // Counts by code as well as by function, so enumerations made with other codes do not enter
    // the total.
    const auto asked = std::count_if(log.begin(), log.end(), [](const OstrelSim::LogEntry &entry) {
        return entry.function == OstrelSim::Function::EnumObject && entry.code == 0x800D;
    });
    // The limit is exact: the operation gives up after 4096 requests. Changing the limit there
    // means changing this number.
    EXPECT_EQ(asked, 4096);
}

TEST(DiscoverNonPellisArrayPhysicalDrive, ADriveWhoseRecordCannotBeReadIsSkipped)
{
    // The fault matches drive0 alone. Finding the second drive shows that a failed record costs
    // one entry and does not end the enumeration.
    const Core::DevicePtr controller = discoverDrives(
        R"({"protocol": "SATA", "wwid": "5000c500aabbcc01"}, {"protocol": "SATA", "wwid": "5000c500aabbcc02"})", [] {
            OstrelSim::Fault fault;
            fault.match.function = OstrelSim::Function::GetObjectInfo;
            fault.match.device = "oc0/drive0";
            fault.libraryStatus = 0x80000004;
            fault.times = OstrelSim::kAlways;
            OstrelSim::injectFault(fault);
        });
    EXPECT_EQ(childIds(controller), (std::vector<std::string>{"NONZQPD:5000C500AABBCC02"}));
}

} // namespace
