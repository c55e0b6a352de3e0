/*
 * Loads a fleet with enclosures, SEPs, expanders and a storage system into the simulator and
 * checks the bytes its commands answer. The fixture text is shared, and tests that use it call
 * loadFleet first, because sasController and storageSystem look their handles up in whatever fleet
 * is loaded. Requests go out as BmicCall or ScsiCall objects; a test then reads the record for the
 * outcome and the data buffer for the payload. A refusal by the device shows as a SCSI status of 2
 * in the record while the library call itself succeeds.
 */
#include "OstrelTestSupport.h"

#include "commands/payloads/ExternalBoxParameters.h"
#include "commands/payloads/PhysicalDriveStatus.h"
#include "commands/payloads/SenseBusParameters.h"

#include <map>

namespace {

using namespace OstrelTest;

// Payload records are built of alignment-free fields, so they are read directly; their numbers
// go through unary plus to reach gtest as plain values.

const char *const kEnclosures = R"({"controllers": [{
  "name": "sas", "multiPath": true,
  "physicalDrives": [
    {"number": 0, "vendorId": "QUARN", "productId": "DG0146FARVU", "serialNumber": "SN0",
     "firmwareRevision": "HPD6", "interface": "SATA", "rpm": 7200, "blocks": 5000000000,
     "solidState": true, "port": "1I", "box": 1, "bay": 3, "boxIndex": 0,
     "wwid": "5000C50010A1B200"}],
  "enclosures": [{
    "boxIndex": 0, "box": 1, "port": "1I", "bays": 12, "serialNumber": "ENC-SERIAL",
    "vendorId": "QUARN", "productId": "KERRIN SAS", "targetId": 3,
    "alarmStatus": 8, "temperatureStatus": 1, "validAlarmBits": 11,
    "paths": [{"port": "1I", "box": 1}, {"port": "2I", "box": 1, "failed": true}],
    "activePath": 1,
    "seps": [{"name": "sep", "number": 259, "vendorId": "QUARN", "productId": "Qev26",
              "firmwareRevision": "1.20", "wwid": "5001438011A1B200", "sepType": 4}],
    "expanders": [{"name": "exp", "number": 300, "vendorId": "QUARN", "productId": "SAS EXP",
                   "firmwareRevision": "0.42", "asicRevision": 66051}]
  }, {
    "name": "gone", "boxIndex": 2, "attached": false,
    "seps": [{"name": "hidden", "number": 260, "productId": "Qev26"}]
  }],
  "seps": [{"name": "backplane", "number": 256, "productId": "IE Backplane", "firmwareRevision": "0.05",
            "subcomponents": [{"kind": 3, "version": "1.10"}, {"kind": 3, "version": "1.12"}],
            "elementTypes": [
              {"type": 2, "count": 4},
              {"type": 3, "count": 2, "elements": ["1.02 power", "1.03 power"]},
              {"type": 7, "count": 1, "overall": "2.00 fans"}]}],
  "targets": [{"name": "partner", "kind": "controller", "address": "0500000000000000"}]
}, {
  "name": "parallel", "sas": false,
  "physicalDrives": [{"number": 5, "productId": "OLD DISK"}]
}],
"hostBusAdapters": [{"name": "hba", "remoteDevices": [{
  "name": "box", "productId": "QEV2410s", "drivesPerBus": 8, "chassisSerialNumber": "BOXSERIAL",
  "enclosures": [{"boxIndex": 1, "targetId": 2, "serialNumber": "BOX-ENCLOSURE",
                  "seps": [{"name": "boxsep", "number": 7, "productId": "MSA SEP", "firmwareRevision": "2.00"}]}]
}]}]})";

// Depends on the fixture's order: the first controller is the one with enclosures, the second has
// sas set to false. at(0) throws if no fleet with controllers is loaded, which fails the test
// instead of passing a bad handle on.
void *sasController()
{
    return arrayControllers().at(0);
}
void *storageSystem()
{
    return enumerate(hostBusAdapters().at(0), OSTREL_CLASS_REMOTE_DEVICE).at(0);
}

// Parameter and index together carry the device number, packed differently for a local controller
// and a storage system; the caller does the packing.
BmicCall identify(void *controller, uint32_t parameter, uint16_t index)
{
    return sense(controller, 0x15, 2048, parameter, index);
}

// Asks for position 0x0000, the enclosure with box index 0, and follows its fixture values into
// the record. Vendor and product come back padded with spaces to their field width, QUARN to 8
// characters and KERRIN SAS to 16.
TEST(EnclosureModels, BusParametersDescribeTheEnclosureAtThePosition)
{
    loadFleet(kEnclosures);
    BmicCall call = sense(sasController(), 0x65, 1024, 0x0000);
    ASSERT_EQ(+call.record.scsiStatus, 0);
    auto r = recordOf<_SENSE_BUS_PARAMETERS>(call.data);
    EXPECT_EQ(text(r.boxInquiryData.sVendorID, 8), "QUARN   ");
    EXPECT_EQ(text(r.boxInquiryData.sProductID, 16), "KERRIN SAS      ");
    EXPECT_EQ(text(r.boxInquiryData.sProductRevision, 4), "1.20"); // its SEP's firmware
    EXPECT_EQ(+r.bInquiryValid, 1);
    EXPECT_EQ(+r.bPhysicalBox, 1);
    EXPECT_EQ(+r.alarmData.bAlarmStatus, 8);
    EXPECT_EQ(+r.alarmData.bTempStatus, 1);
    EXPECT_EQ(+r.alarmData.bValidAlarmBits, 11);
    EXPECT_EQ(+r.wConnectionFlags, 0);
    EXPECT_EQ(+r.bSCSITargetID, 3);
    EXPECT_EQ(text(r.sPhysicalPort, 2), "1I");
    EXPECT_EQ(+r.dwBusMap, 0x1u);
    EXPECT_EQ(+r.pbBigBusMap[0], 0x1);
    EXPECT_EQ(+r.bBayCount, 12);
    EXPECT_EQ(text(r.sChassisSerialNumber, 40), "ENC-SERIAL");
    EXPECT_EQ(+r.bSEPCount, 1);
    EXPECT_EQ(+r.bSEPDeviceTypes[0], 4);
    EXPECT_EQ(+r.wSEPDeviceNumbers[0], 259);
    EXPECT_EQ(+r.bExpanderCount, 1);
    EXPECT_EQ(+r.wExpanderDeviceNumbers[0], 300);
    // One bit per entry of the fixture's paths, the first in bit 0: two paths give 0x1 + 0x2 =
    // 0x3, and the failed second one alone gives 0x2 in the failure map.
    EXPECT_EQ(+r.bRedundantPathPresentMap, 0x3);
    EXPECT_EQ(+r.bRedundantPathFailureMap, 0x2);
    EXPECT_EQ(+r.bActivePathNumber, 1);
    EXPECT_EQ(text(r.sMultiPathPort2, 2), "2I");
    EXPECT_EQ(+r.bMultiPathBox2, 1);

    // Positions without an enclosure, or whose enclosure is detached, fail and leave the buffer.
    for (uint32_t parameter : {0x0001u, 0x0100u, 0x0002u}) {
        // Position 0x0002 is the box index of the detached enclosure; 0x0001 and 0x0100 match none
        // in the fixture.
        SCOPED_TRACE(parameter);
        BmicCall empty(0x65, 1024);
        empty.record.parameter = parameter;
        ASSERT_EQ(empty.send(sasController()), OSTREL_STATUS_SUCCESS);
        EXPECT_EQ(+empty.record.scsiStatus, 2);
        EXPECT_EQ(empty.data, std::vector<uint8_t>(1024));
    }
}

// Each row packs a device number the way its controller unpacks it. For a SAS controller 259 is
// 0x0103: the low byte 0x03 goes to bits 24-31 of the parameter, the high byte 0x01 to the top of
// the index, giving 0x03000000 and 0x0100. Drive 5 without SAS features is sent as 5 + 128 = 133,
// or 0x85.
TEST(EnclosureModels, IdentifyPhysicalDriveFindsDevicesByTheirNumberPacking)
{
    loadFleet(kEnclosures);
    struct Case {
        const char *name;
        void *controller;
        uint32_t parameter;
        uint16_t index;
        // Eight characters of vendor and sixteen of product, both padded with spaces, so a device
        // with no vendorId begins with eight spaces.
        std::string model;    // sDriveModel, vendor and product
        std::string revision; // sDriveFirmwareRevision
        uint8_t deviceType;
        // 255 stands for a device that belongs to no enclosure, as the backplane SEP and the drive
        // of the second controller show.
        uint8_t boxIndex;
    };
    const Case cases[] = {
        {"drive 0 of a SAS controller", sasController(), 0x00000000, 0x0000, "QUARN   DG0146FARVU     ", "HPD6", 1, 0},
        {"SEP 259: low byte in bits 24-31, high byte in the drive field", sasController(), 0x03000000, 0x0100,
         "QUARN   Qev26           ", "1.20", 6, 0},
        {"SEP of no enclosure", sasController(), 0x00000000, 0x0100, "        IE Backplane    ", "0.05", 6, 255},
        {"drive 5 of a controller without SAS features is index 133", arrayControllers().at(1), 0x85000000, 0x0000,
         "        OLD DISK        ", "", 2, 255},
        {"storage-system SEP 7: low byte swapped into bits 0-7", storageSystem(), 0x00000007, 0x0000,
         "        MSA SEP         ", "2.00", 6, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        BmicCall call = identify(c.controller, c.parameter, c.index);
        ASSERT_EQ(+call.record.scsiStatus, 0);
        auto r = recordOf<_PHYSICAL_DRIVE_STATUS>(call.data);
        EXPECT_EQ(std::string(r.sDriveModel, 24), c.model);
        EXPECT_EQ(text(r.sDriveFirmwareRevision, 8), c.revision);
        EXPECT_EQ(+r.bDeviceType, c.deviceType);
        EXPECT_EQ(+r.bBoxIndex, c.boxIndex);
    }
    // A local controller takes the low byte from bits 24-31 only: a swapped 259 is 256 to it.
    auto swapped = recordOf<_PHYSICAL_DRIVE_STATUS>(identify(sasController(), 0x00000003, 0x0100).data);
    // Bits 24-31 of 0x00000003 are zero, so the index alone counts and 0x0100 is 256, the
    // backplane.
    EXPECT_EQ(std::string(swapped.sDriveModel, 24), "        IE Backplane    ");
    // 0x85 with high byte 0x01 is 0x0185, or 389, a number no fixture device has; the buffer must
    // then stay as it was.
    BmicCall nothing = identify(sasController(), 0x85000000, 0x0100);
    EXPECT_EQ(+nothing.record.scsiStatus, 2);
    EXPECT_EQ(nothing.data, std::vector<uint8_t>(2048));
}

TEST(EnclosureModels, IdentifyRepliesCarryTheDevicesPlaceAndNature)
{
    loadFleet(kEnclosures);
    auto drive = recordOf<_PHYSICAL_DRIVE_STATUS>(identify(sasController(), 0, 0).data);
    EXPECT_EQ(text(drive.sDriveSerialNumber, 40), "SN0");
    EXPECT_EQ(text(drive.sPhysicalPort, 2), "1I");
    EXPECT_EQ(+drive.bPhysicalBox, 1);
    EXPECT_EQ(+drive.bPhysicalBay, 3);
    EXPECT_EQ(+drive.dwRPM, 7200u);
    EXPECT_EQ(+drive.wBlockSize, 512);
    // 5000000000 blocks exceed the 32-bit maximum of 4294967295, so this field holds all ones and
    // the 64-bit count below carries the real number.
    EXPECT_EQ(+drive.dwTotalBlocks, 0xFFFFFFFFu);
    EXPECT_EQ(+drive.qwBIGTotalBlockCount, 5000000000u);
    EXPECT_EQ(+drive.wExtraDeviceFlags & 0x20, 0x20);
    EXPECT_EQ(bytes(drive.bWWID, 8), hex("5000C50010A1B200"));

    // A SEP takes its enclosure's place and paths.
    auto sep = recordOf<_PHYSICAL_DRIVE_STATUS>(identify(sasController(), 0x03000000, 0x0100).data);
    EXPECT_EQ(text(sep.sPhysicalPort, 2), "1I");
    EXPECT_EQ(+sep.bPhysicalBox, 1);
    EXPECT_EQ(bytes(sep.bWWID, 8), hex("5001438011A1B200"));
    EXPECT_EQ(+sep.bRedundantPathPresentMap, 0x3);
    EXPECT_EQ(+sep.bActivePathNumber, 1);
    EXPECT_EQ(text(sep.sMultiPathPort2, 2), "2I");

    // An expander's product id stands where a drive's serial number does.
    auto expander = recordOf<_PHYSICAL_DRIVE_STATUS>(identify(sasController(), 0x2C000000, 0x0100).data);
    // Number 300 is 0x012C, hence 0x2C in bits 24-31 of the parameter and 0x01 in the index's high
    // byte.
    EXPECT_EQ(+expander.bDeviceType, 5);
    EXPECT_EQ(std::string(expander.sDriveSerialNumber, 16), "SAS EXP         ");
    EXPECT_EQ(text(expander.sDriveFirmwareRevision, 8), "0.42");
}

TEST(EnclosureModels, ReportPhysicalLunsListsWhatStandsBehindTheController)
{
    loadFleet(kEnclosures);
    // Keyed by the 8-byte address with the type from byte 16, so the order of the entries is not
    // checked.
    std::map<std::vector<uint8_t>, int> types;
    for (const std::vector<uint8_t> &entry : reportedDevices(sasController())) {
        types[std::vector<uint8_t>(entry.begin(), entry.begin() + 8)] = entry[16];
    }
    auto key = [](const std::array<uint8_t, 8> &address) {
        return std::vector<uint8_t>(address.begin(), address.end());
    };
    const std::map<std::vector<uint8_t>, int> expected = {
        {key(lunAddress(0)), 0},   {key(lunAddress(259)), 6},    {key(lunAddress(300)), 5},
        {key(lunAddress(256)), 6}, {hex("0500000000000000"), 7},
    };
    EXPECT_EQ(types, expected); // the SEP of the detached enclosure is not among them

    // The first form: a list length, then 8-byte addresses, cut to the allocation length.
    ScsiCall plain({0xC3, 0, 0, 0, 0, 0, 0, 0, 0x1F, 0x48, 0, 0}, 8008);
    ASSERT_EQ(plain.send(sasController()), OSTREL_STATUS_SUCCESS);
    // Five devices of 8 bytes each; the length counts the list after the header, not the whole
    // reply.
    EXPECT_EQ(bigEndian(plain.data, 0, 4), 40u);
    ScsiCall cut({0xC3, 0, 0, 0, 0, 0, 0, 0, 0, 16, 0, 0}, 64);
    // A fill other than zero, so that even zeros written past the limit would show.
    std::fill(cut.data.begin(), cut.data.end(), 0xAB);
    ASSERT_EQ(cut.send(sasController()), OSTREL_STATUS_SUCCESS);
    // The length still tells the full list, though the 16 bytes allowed hold the 8-byte header and
    // one address.
    EXPECT_EQ(bigEndian(cut.data, 0, 4), 40u);
    EXPECT_EQ(cut.data[16], 0xAB); // nothing past the allocation length
    ScsiCall header({0xC3, 2, 0, 0, 0, 0, 0, 0, 0, 8, 0, 0}, 8);
    ASSERT_EQ(header.send(sasController()), OSTREL_STATUS_SUCCESS);
    EXPECT_EQ(header.data[4], 2);
}

// Reads the versions of page 7 as the enclosure discovery does: per element type its overall
// descriptor's text, else that of each element, the first four text bytes.
std::vector<std::vector<std::string>> pageSevenVersions(const std::vector<uint8_t> &one,
                                                        const std::vector<uint8_t> &seven)
{
    // Page 1 gives the number of element types at byte 10 and the enclosure descriptor's length at
    // byte 11. Type headers of 4 bytes follow at 12 + e, with the element count in their second
    // byte, hence 13 + e + 4 * t.
    std::size_t e = one[11];
    std::size_t previousCount = 0, previousLength = 0, previousFirst = 0;
    std::vector<std::vector<std::string>> versions;
    for (std::size_t t = 0; t < one[10]; ++t) {
        std::size_t count = one[13 + e + 4 * t];
        // Offsets count from byte 8 of page 7, and a descriptor is 4 bytes, the last of them its
        // text length, and then the text. The step over a type multiplies its first element's
        // length by the count, so elements of one type must have descriptors of equal length. With
        // 4 elements without text, overall 0 and first 4, the next type starts at (0 + 4) * 4 + 4
        // = 20.
        std::size_t overall = (previousLength + 4) * previousCount + previousFirst;
        std::size_t overallLength = seven[11 + overall];
        std::size_t first = overall + overallLength + 4;
        std::size_t length = seven[11 + first];
        std::vector<std::string> texts;
        if (overallLength > 0) {
            // Takes four bytes whatever the length says, so a text must have at least four.
            texts.emplace_back(seven.begin() + 8 + overall + 4, seven.begin() + 8 + overall + 8);
        } else if (length > 0) {
            for (std::size_t i = 0; i < count; ++i) {
                std::size_t at = 8 + first + i * (length + 4) + 4;
                texts.emplace_back(seven.begin() + at, seven.begin() + at + 4);
            }
        }
        versions.push_back(texts);
        previousCount = count;
        previousLength = length;
        previousFirst = first;
    }
    return versions;
}

TEST(EnclosureModels, DiagnosticPagesDescribeTheEnclosureAsItsReadersWalkThem)
{
    loadFleet(kEnclosures);
    ScsiCall one({0x1C, 0x01, 0x01, 0x04, 0x0C, 0x00}, 1036);
    ASSERT_EQ(one.sendTo(sasController(), lunAddress(256)), OSTREL_STATUS_SUCCESS);
    ASSERT_EQ(+one.record.scsiStatus, 0);
    EXPECT_EQ(one.data[0], 1);
    uint32_t length = bigEndian(one.data, 2, 2);
    // The length leaves out the first 4 bytes of the page: 4 for the generation, 4 for the
    // descriptor's head, 36 for the enclosure descriptor and 3 headers of 4, in all 56.
    EXPECT_EQ(length, 4u + 4u + 36u + 3u * 4u);
    EXPECT_EQ(std::string(one.data.begin() + 44, one.data.begin() + 48), "0.05");
    EXPECT_EQ(std::string(one.data.begin() + 28, one.data.begin() + 44), "IE Backplane    ");
    EXPECT_EQ(one.data[11], 36);
    ScsiCall seven({0x1C, 0x01, 0x07, 0x04, 0x08, 0x00}, 1032);
    ASSERT_EQ(seven.sendTo(sasController(), lunAddress(256)), OSTREL_STATUS_SUCCESS);
    EXPECT_EQ(seven.data[0], 7);
    // Page 7 is walked with counts from page 1, so both must describe the same configuration.
    EXPECT_EQ(bigEndian(seven.data, 4, 4), bigEndian(one.data, 4, 4)); // one generation
    EXPECT_EQ(pageSevenVersions(one.data, seven.data),
              (std::vector<std::vector<std::string>>{{}, {"1.02", "1.03"}, {"2.00"}}));

    ScsiCall other({0x1C, 0x01, 0x05, 0x04, 0x08, 0x00}, 1032);
    ASSERT_EQ(other.sendTo(sasController(), lunAddress(256)), OSTREL_STATUS_SUCCESS);
    EXPECT_EQ(+other.record.scsiStatus, 2);
}

TEST(EnclosureModels, ReadBufferListsSubcomponentVersions)
{
    loadFleet(kEnclosures);
    ScsiCall sep({0x3C, 0x01, 0xD0, 0, 0, 0, 0, 0, 0xA4, 0}, 164);
    ASSERT_EQ(sep.sendTo(sasController(), lunAddress(256)), OSTREL_STATUS_SUCCESS);
    ASSERT_EQ(+sep.record.scsiStatus, 0);
    // Three descriptors of 8 bytes: the SEP's own firmware as kind 0, then its two subcomponents
    // in fixture order.
    EXPECT_EQ(bigEndian(sep.data, 2, 2), 24u);
    std::vector<std::pair<int, std::string>> descriptors;
    for (std::size_t at = 4; at + 8 <= sep.data.size() && sep.data[at] == 0x10; at += 8) {
        descriptors.emplace_back(sep.data[at + 2], std::string(sep.data.begin() + at + 4, sep.data.begin() + at + 8));
    }
    EXPECT_EQ(descriptors,
              (std::vector<std::pair<int, std::string>>{{0, std::string("0.05")}, {3, "1.10"}, {3, "1.12"}}));

    ScsiCall expander({0x3C, 0x01, 0xD0, 0, 0, 0, 0, 0, 0x18, 0}, 24);
    ASSERT_EQ(expander.sendTo(sasController(), lunAddress(300)), OSTREL_STATUS_SUCCESS);
    // 66051 is 0x00010203, so a swapped byte order would give another number.
    EXPECT_EQ(bigEndian(expander.data, 20, 4), 66051u);
}

TEST(EnclosureModels, StorageSystemsAnswerThroughTheirRemoteController)
{
    loadFleet(kEnclosures);
    void *box = storageSystem();
    auto bus = recordOf<_SENSE_BUS_PARAMETERS>(sense(box, 0x65, 1024, 1).data);
    EXPECT_EQ(+bus.bSEPCount, 1);
    EXPECT_EQ(+bus.wSEPDeviceNumbers[0], 7);
    EXPECT_EQ(+bus.bSCSITargetID, 2);

    auto external = recordOf<_EXTERNAL_BOX_PARAMETERS>(sense(box, 0x67, 512).data);
    EXPECT_EQ(text(external.boxInquiryData.sProductID, 16), "QEV2410s        ");

    // With 8 drives per bus the enclosure at box index 1 has target byte (1 + 1) * 16 + 2.
    struct Case {
        const char *name;
        uint8_t target;
        std::vector<uint8_t> inner;
        uint8_t scsiStatus;
        std::string serial;
    };
    const Case cases[] = {
        {"chassis serial number", 0x22, {0x08, 0, 0, 0x93, 0x20, 0}, 0, "BOX-ENCLOSURE"},
        {"test unit ready", 0x22, {0, 0, 0, 0, 0, 0}, 0, ""},
        {"unknown inner command", 0x22, {0x12, 0, 0, 0, 0x24, 0}, 2, ""},
        {"no enclosure at that target", 0x21, {0x08, 0, 0, 0x93, 0x20, 0}, 2, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> cdb(16);
        cdb[0] = 0xC5;
        cdb[1] = c.target;
        // The inner command starts at byte 3 of the 16-byte wrapper, after the opcode, the target
        // byte and a byte left zero.
        std::copy(c.inner.begin(), c.inner.end(), cdb.begin() + 3);
        ScsiCall wrapped(cdb, 32);
        ASSERT_EQ(wrapped.send(box), OSTREL_STATUS_SUCCESS);
        EXPECT_EQ(+wrapped.record.scsiStatus, c.scsiStatus);
        // The serial number starts two bytes into the reply; a row with an empty serial expects no
        // text there.
        EXPECT_EQ(text(reinterpret_cast<const char *>(wrapped.data.data()) + 2, 30), c.serial);
    }
}

TEST(EnclosureModels, DevicesBehindControllersAnswerTestUnitReady)
{
    loadFleet(kEnclosures);
    struct Case {
        const char *name;
        void *handle;
        // Without an address the command goes to the handle's own device; with one, to the device
        // behind it.
        std::optional<std::array<uint8_t, 8>> address;
    };
    const Case cases[] = {
        {"controller", sasController(), std::nullopt},
        {"storage system", storageSystem(), std::nullopt},
        {"SEP", sasController(), lunAddress(259)},
        {"expander", sasController(), lunAddress(300)},
        {"drive", sasController(), lunAddress(0)},
        {"external controller", sasController(), std::array<uint8_t, 8>{5, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScsiCall ready({0, 0, 0, 0, 0, 0});
        uint32_t status = c.address ? ready.sendTo(c.handle, *c.address, OSTREL_DIRECTION_NONE)
                                    : ready.send(c.handle, OSTREL_DIRECTION_NONE);
        ASSERT_EQ(status, OSTREL_STATUS_SUCCESS);
        EXPECT_EQ(+ready.record.scsiStatus, 0);
        EXPECT_EQ(+ready.record.commandStatus, 0);
    }
    // The SEP of a detached enclosure is not there to answer.
    ScsiCall gone({0, 0, 0, 0, 0, 0});
    // An address with no device behind it fails in the library status, unlike a refused command,
    // which reaches the record.
    EXPECT_EQ(gone.sendTo(sasController(), lunAddress(260), OSTREL_DIRECTION_NONE), OSTREL_STATUS_NO_DEVICE);
}

TEST(EnclosureModels, HostBusAdaptersIdentifyThemselves)
{
    loadFleet(R"({"hostBusAdapters": [{"sas": true, "serialNumber": "HBA1",
    "ports": [{"name": "1I", "sasAddress": "500143800000AA00"}]}]})");
    void *adapter = hostBusAdapters().at(0);
    BmicCall identify = sense(adapter, 0x11, 512);
    EXPECT_EQ(identify.data[145] & 0x20, 0x20);
    BmicCall subsystem = sense(adapter, 0x66, 1600);
    EXPECT_EQ(subsystem.data[492], 1); // one internal port
    EXPECT_EQ(std::vector<uint8_t>(subsystem.data.begin() + 708, subsystem.data.begin() + 716),
              hex("500143800000AA00"));
    // Adapters answer only what their discovery asks of them.
    BmicCall bus(0x65, 1024);
    ASSERT_EQ(bus.send(adapter), OSTREL_STATUS_SUCCESS);
    EXPECT_EQ(+bus.record.scsiStatus, 2);
    // Byte 12 of the sense data is the additional sense code; 0x20 means an invalid command
    // operation code.
    EXPECT_EQ(bus.sense[12], 0x20);
}

} // namespace
