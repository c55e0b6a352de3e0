/*
 * Checks that simulated controllers answer sense commands with records that match the JSON fleet
 * they were loaded from, and that set, flash, pause and resume commands leave lasting state
 * behind. Tests load a fleet, send BmicCalls, and decode replies either with recordOf into a
 * payload type or with littleEndian at raw offsets. In kControllers, the small controller fits the
 * fixed fields of the records, while the large one needs extended areas appended, which the
 * probes() table describes. Changes are read back through later senses or
 * OstrelSim::controllerState.
 */
#include "OstrelTestSupport.h"

#include "commands/payloads/CacheConfigStatus.h"
#include "commands/payloads/ControllerParameters.h"
#include "commands/payloads/IdentifyController.h"
#include "commands/payloads/IdentifyLogicalDrive.h"
#include "commands/payloads/LogicalDriveConfig.h"
#include "commands/payloads/LogicalDriveStatus.h"
#include "commands/payloads/MnpStatus.h"
#include "commands/payloads/RedundantControllerParameters.h"
#include "commands/payloads/SenseBusParameters.h"
#include "commands/payloads/SenseExpansionAbility.h"
#include "commands/payloads/SubsystemParameters.h"
#include "commands/payloads/SurfaceStatus.h"
#include "operations/discovery/boards/BoardIds.h"

#include <functional>

namespace {

using namespace OstrelTest;

// Payload records are built of alignment-free fields, so they are read directly; their numbers
// go through unary plus to reach gtest as plain values.

const char *const kControllers = R"({"controllers": [{
  "name": "small", "board": "KOLVISH", "slot": 2, "accessId": "KEY", "firmwareRevision": "2.50",
  "serialNumber": "SMALL0001", "cacheSerialNumber": "CACHE0001", "chassisSerialNumber": "CHASSIS1",
  "vendorId": "QUARN", "productId": "KOLVISH", "multiPath": true, "zoning": true,
  "ports": [{"name": "1I", "sasAddress": "5001438000000001"},
            {"name": "2E", "external": true, "sasAddress": "5001438000000002"}],
  "cache": {"memoryMB": 512, "readPercent": 25, "batteries": 2},
  "redundancy": {"supportedModes": 3, "mode": 1, "status": 4, "slotFlags": 1,
                 "linkedIdentifier": "PARTNER"},
  "expansionMemory": 65536, "surfaceDelay": 3, "mnpDelay": 60,
  "logicalDrives": [
    {"number": 0, "label": "Boot", "blocks": 5000000000, "blockSize": 512, "faultTolerance": 2,
     "status": 3, "drives": [0, 1], "spares": [2], "identifier": "000102030405060708090A0B0C0D0E0F"},
    {"number": 1, "remote": true},
    {"number": 4, "attached": false}],
  "physicalDrives": [{"number": 0, "boxIndex": 0}, {"number": 1, "boxIndex": 0},
                     {"number": 2, "boxIndex": 1}, {"number": 40, "boxIndex": 0}],
  "tapeDrives": [{"number": 7}],
  "enclosures": [{"boxIndex": 0}, {"boxIndex": 1, "external": true}]
}, {
  "name": "large", "maxLogicalDrives": 64, "maxPhysicalDrives": 256,
  "logicalDrives": [{"number": 0, "drives": [200, 3]}],
  "physicalDrives": [{"number": 3, "boxIndex": 0}, {"number": 200, "boxIndex": 0}],
  "enclosures": [{"boxIndex": 0}]
}]})";

// Lists the controllers afresh on each use, so it must follow loadFleet. With kControllers, 0 is
// small and 1 is large; an index past the end makes at() throw, which fails the test.
void *controller(std::size_t index)
{
    return arrayControllers().at(index);
}

TEST(ControllerModels, IdentifyControllerDescribesTheController)
{
    loadFleet(kControllers);
    BmicCall call = sense(controller(0), 0x11, 512);
    ASSERT_EQ(+call.record.scsiStatus, 0);
    auto r = recordOf<_IDENTIFY_CONTROLLER>(call.data);
    EXPECT_EQ(+r.bConfiguredLogicalDrives, 1); // the remote and the detached drive do not count
    EXPECT_EQ(+r.wExtendedLogicalUnitCount, 1);
    EXPECT_EQ(text(r.sRAMFirmwareRev, 4), "2.50");
    // The expected id is looked up by the board name in the fleet, taking the first where a board
    // has several, so the number is not repeated here.
    EXPECT_EQ(+r.dwBoardID, Boards::findBoardIdRow("KOLVISH")->boardIds().front());
    EXPECT_EQ(+r.dwDrivePresentMap, 0x7u); // drives 0, 1, 2; 40 lies beyond the 32-drive map
    // The big map has one bit per drive, eight to a byte: drives 0 to 2 give 0x07 in byte 0, and
    // drive 40 is bit 0 of byte 5, since 40 / 8 = 5 with nothing left over.
    EXPECT_EQ(bytes(r.pbBigDrivePresentMap, 6), (std::vector<uint8_t>{0x07, 0, 0, 0, 0, 0x01}));
    EXPECT_EQ(+r.dwExternalDriveMap, 0x4u); // drive 2 stands in the external enclosure
    EXPECT_EQ(+r.dwNonDiskMap, 0x80u);      // the tape drive
    EXPECT_EQ(+r.bMoreControllerFlags & 0x20, 0x20);
    // The fleet sets no limits for small, so these are the defaults, 32 logical and 128 physical
    // drives. The large controller raises them to 64 and 256, which is what brings in the extended
    // areas.
    EXPECT_EQ(+r.wMaximumLogicalDevicesSupported, 32);
    EXPECT_EQ(+r.wMaximumPhysicalDevicesSupported, 128);
    EXPECT_EQ(+r.bEnclosureCount, 2);
    // Compared whole, unlike the masked flag above, so a bit set besides 17 and 19 fails the test.
    EXPECT_EQ(+r.dwYetMoreControllerFlags, (1u << 17) | (1u << 19));
    EXPECT_EQ(+r.bPCISlot, 2);
    EXPECT_EQ(+r.dwTotalStructureLength, 512u);
    // Vendor and product ids are filled up with spaces to their field width: QUARN is 5 letters
    // and 3 spaces, KOLVISH 7 letters and 9 spaces.
    EXPECT_EQ(text(r.sVendorID, 8), "QUARN   ");
    EXPECT_EQ(text(r.sProductID, 16), "KOLVISH         ");
}

// An extended area: the position field that names it (offset, width) and the area's size on the
// large controller (64 logical, 256 physical drives).
struct Area {
    // Where the position field stands in the record. The value in that field is in turn the offset
    // of the area from the start of the reply.
    uint32_t positionAt;
    uint32_t width;
    uint32_t bytes;
};

// Each sense whose record has a total-length field, with its extended areas in reply order.
struct Probe {
    const char *name;
    uint8_t opcode;
    uint32_t size;
    uint32_t totalLengthAt;
    // The order matters: areas follow each other without gaps, so each expected position is worked
    // out from the sizes of those before it.
    std::vector<Area> areas;
};

const std::vector<Probe> &probes()
{
    // The maps hold one bit per drive: 64 / 8 = 8 bytes and 256 / 8 = 32 bytes. Other areas hold
    // more for each drive, such as the 512-byte order list with 16 bits for each of 256 drives.
    // The sizes fit the large controller's limits alone, so changing those in kControllers means
    // working them out again.
    constexpr uint32_t ldMap = 8;
    constexpr uint32_t pdMap = 32;
    // Static, so the table is built on the first call and the returned reference stays valid for
    // later ones.
    static const std::vector<Probe> all = {
        {"identify controller", 0x11, 512, 196, {{162, 2, pdMap}, {164, 2, pdMap}, {166, 2, pdMap}}},
        {"cache configuration", 0xC1, 512, 16, {{9, 2, ldMap}, {11, 2, ldMap}, {13, 2, ldMap}, {22, 2, ldMap}}},
        {"expansion ability", 0x59, 512, 44, {{40, 2, 64}}},
        {"redundant parameters", 0x82, 512, 140, {{136, 2, ldMap}, {138, 2, ldMap}}},
        {"surface status",
         0x70,
         1536,
         1422,
         {{1394, 4, 128},
          {1398, 4, 256},
          {1402, 4, 256},
          {1406, 4, 128},
          {1410, 4, 256},
          {1414, 4, 256},
          {1418, 4, 256}}},
        {"bus parameters", 0x65, 1024, 412, {{405, 2, pdMap}, {407, 2, pdMap}, {409, 2, pdMap}}},
        {"logical-drive status",
         0x12,
         1536,
         1020,
         {{1004, 2, pdMap},
          {1006, 2, pdMap},
          {1008, 2, pdMap},
          {1010, 2, pdMap},
          {1012, 2, 512},
          {1014, 2, 512},
          {1016, 2, 256},
          {1024, 2, pdMap}}},
        {"logical-drive configuration", 0x50, 512, 256, {{250, 2, pdMap}, {252, 2, pdMap}, {254, 2, 512}}},
    };
    return all;
}

TEST(ControllerModels, SmallControllersAnswerTheRecordAlone)
{
    loadFleet(kControllers);
    for (const Probe &p : probes()) {
        SCOPED_TRACE(p.name);
        BmicCall call = sense(controller(0), p.opcode, p.size);
        ASSERT_EQ(+call.record.scsiStatus, 0);
        EXPECT_EQ(littleEndian(call.data, p.totalLengthAt, 4), p.size);
        // A position of 0 says that the area is absent. It cannot be mistaken for a real one,
        // because the record itself starts at 0.
        for (const Area &area : p.areas)
            EXPECT_EQ(littleEndian(call.data, area.positionAt, area.width), 0u);
    }
}

TEST(ControllerModels, LargeControllersTellTheFullLengthAndPlaceExtendedAreasInsideIt)
{
    loadFleet(kControllers);
    for (const Probe &p : probes()) {
        SCOPED_TRACE(p.name);
        // The first transfer has the record's size, as a caller that learns the size sends it.
        BmicCall probe = sense(controller(1), p.opcode, p.size);
        ASSERT_EQ(+probe.record.scsiStatus, 0);
        // The reply is cut at the record's size, yet its total already counts the areas behind it:
        // identify controller tells 512 + 3 * 32 = 608. The second sense asks for that many bytes.
        uint32_t total = littleEndian(probe.data, p.totalLengthAt, 4);
        BmicCall full = sense(controller(1), p.opcode, total);
        // The record must read the same at both lengths, so the position fields in a cut reply
        // already point past its end.
        EXPECT_EQ(probe.data, std::vector<uint8_t>(full.data.begin(), full.data.begin() + p.size));
        // Starts at the end of the record and grows by each area's size. For the logical-drive
        // configuration the positions are 512, 544 and 576, and the end, 576 + 512 = 1088, must
        // equal the total.
        uint32_t expected = p.size;
        for (const Area &area : p.areas) {
            EXPECT_EQ(littleEndian(full.data, area.positionAt, area.width), expected)
                << "position field at " << area.positionAt;
            expected += area.bytes;
        }
        EXPECT_EQ(total, expected);
    }
}

TEST(ControllerModels, ExtendedMapsHoldTheDrivesBeyondTheLegacyFields)
{
    loadFleet(kControllers);
    struct Case {
        const char *name;
        uint8_t opcode;
        // The full reply length on the large controller, such as 1024 + 3 * 32 = 1120 for the bus
        // parameters. Asking for the record's size alone would leave the map out.
        uint32_t size;
        uint32_t positionAt;
    };
    const Case cases[] = {
        {"drives present", 0x11, 608, 162},
        {"drives on the bus", 0x65, 1120, 407},
        {"drives of the logical drive", 0x50, 1088, 250},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        BmicCall call = sense(controller(1), c.opcode, c.size);
        uint32_t map = littleEndian(call.data, c.positionAt, 2);
        // Ends the test on a wrong position before the iterators below could run past the buffer.
        ASSERT_LE(map + 32, call.data.size());
        // The extended map starts again at drive 0 and does not carry on from the older field, so
        // it holds drive 3 as well. Drive 200 is bit 0 of byte 200 / 8 = 25.
        std::vector<uint8_t> expected(32);
        expected[0] = 0x08;  // drive 3
        expected[25] = 0x01; // drive 200
        EXPECT_EQ(std::vector<uint8_t>(call.data.begin() + map, call.data.begin() + map + 32), expected);
    }
    // The order list of a logical drive names its drives in order, 16 bits each.
    BmicCall config = sense(controller(1), 0x50, 1088);
    uint32_t order = littleEndian(config.data, 254, 2);
    // The fleet lists the drives as 200, 3, out of numeric order, so a list rebuilt from the bit
    // map, with 3 first, would fail.
    EXPECT_EQ(littleEndian(config.data, order, 2), 200u);
    EXPECT_EQ(littleEndian(config.data, order + 2, 2), 3u);
}

TEST(ControllerModels, SubsystemInformationCarriesSerialNumbersAndPorts)
{
    loadFleet(kControllers);
    BmicCall call = sense(controller(0), 0x66, 1600);
    auto r = recordOf<_SUBSYSTEM_PARAMETERS>(call.data);
    EXPECT_EQ(text(r.sChassisSerialNumber, 32), "CHASSIS1");
    EXPECT_EQ(text(r.sControllerSerialNumber, 32), "SMALL0001");
    EXPECT_EQ(text(r.sCacheSerialNumber, 32), "CACHE0001");
    EXPECT_EQ(+r.bControllerSlotNumber, 2);
    EXPECT_EQ(+r.bInternalPortCount, 1);
    EXPECT_EQ(+r.bExternalPortCount, 1);
    // Ports are split by their external flag and each group is counted from 0, so 2E, second in
    // the fleet, is the first external port. The SAS addresses stand in separate arrays under the
    // same index, with their bytes in the order the fleet writes them.
    EXPECT_EQ(text(r.internalPortInfo[0].sPhysicalPort, 2), "1I");
    EXPECT_EQ(text(r.externalPortInfo[0].sPhysicalPort, 2), "2E");
    EXPECT_EQ(bytes(r.additionalInternalPortInfo[0].bSASAddress, 8), hex("5001438000000001"));
    EXPECT_EQ(bytes(r.additionalExternalPortInfo[0].bSASAddress, 8), hex("5001438000000002"));
    EXPECT_EQ(text(r.sProductID, 16), "KOLVISH         ");
    EXPECT_EQ(+r.dwTotalStructureLength, 1600u);
}

TEST(ControllerModels, StateSensesCarryTheDescribedState)
{
    loadFleet(kControllers);
    struct Case {
        const char *name;
        uint8_t opcode;
        uint32_t size;
        // Each sense answers with a record type of its own, so the row brings the function that
        // decodes and checks it, and the loop can treat the rows alike.
        std::function<void(const std::vector<uint8_t> &)> check;
    };
    const Case cases[] = {
        {"cache", 0xC1, 512,
         [](const std::vector<uint8_t> &data) {
             auto r = recordOf<_CACHE_CONFIG_STATUS>(data);
             EXPECT_EQ(+r.wTotalMemorySize, 512);
             // The fleet gives 25 percent of 512 MB to reading: 512 * 25 / 100 = 128. Writing gets
             // the rest, 512 - 128 = 384.
             EXPECT_EQ(+r.wReadCacheSize, 128);
             EXPECT_EQ(+r.wWriteCacheSize, 384);
             EXPECT_EQ(+r.bPercentReadCache, 25);
             EXPECT_EQ(+r.bPercentWriteCache, 75);
             EXPECT_EQ(+r.wBatteryCount, 2);
             EXPECT_EQ(+r.bBoardPresent, 1);
         }},
        {"redundancy", 0x82, 512,
         [](const std::vector<uint8_t> &data) {
             auto r = recordOf<_REDUNDANT_CONTROLLER_PARAMETERS>(data);
             EXPECT_EQ(+r.bSupportedControllerModes, 3);
             EXPECT_EQ(+r.bCurrentControllerMode, 1);
             EXPECT_EQ(+r.bControllerStatus, 4);
             EXPECT_EQ(+r.bSlotControlFlags, 1);
             EXPECT_EQ(text(r.sLinkedControllerIdentifier, 32), "PARTNER");
         }},
        {"expansion", 0x59, 512,
         [](const std::vector<uint8_t> &data) {
             EXPECT_EQ(+recordOf<_SENSE_EXPANSION_ABILITY>(data).dwExpansionMemorySize, 65536u);
         }},
        {"surface", 0x70, 1536,
         [](const std::vector<uint8_t> &data) { EXPECT_EQ(+recordOf<_SURFACE_STATUS>(data).wSurfaceDelay, 3); }},
        {"monitoring", 0x72, 512,
         [](const std::vector<uint8_t> &data) { EXPECT_EQ(+recordOf<_MNP_STATUS>(data).wMNPDelay, 60); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        BmicCall call = sense(controller(0), c.opcode, c.size);
        ASSERT_EQ(+call.record.scsiStatus, 0);
        c.check(call.data);
    }
}

TEST(ControllerModels, SetParametersReplaceWhatLaterSensesAnswer)
{
    loadFleet(kControllers);
    BmicCall before = sense(controller(0), 0x64, 512);
    // A set replaces the whole record, so the new one is made from the current one with two fields
    // changed. Starting from zeros would wipe the access id along with them.
    auto parameters = recordOf<_CONTROLLER_PARAMETERS>(before.data);
    EXPECT_EQ(text(parameters.sAccessID, 16), "KEY");
    parameters.bRebuildPriority = 7;
    parameters.bPOSTPromptTimeout = 15;

    BmicCall set(0x63, 512);
    std::memcpy(set.data.data(), &parameters, sizeof parameters);
    ASSERT_EQ(set.send(controller(0), OSTREL_DIRECTION_OUT), OSTREL_STATUS_SUCCESS);
    EXPECT_EQ(+set.record.scsiStatus, 0);
    BmicCall after = sense(controller(0), 0x64, 512);
    EXPECT_EQ(after.data, set.data);

    // A set that does not carry the whole record changes nothing.
    BmicCall shortSet(0x63, 100);
    ASSERT_EQ(shortSet.send(controller(0), OSTREL_DIRECTION_OUT), OSTREL_STATUS_SUCCESS);
    EXPECT_EQ(+shortSet.record.scsiStatus, 2);
    EXPECT_EQ(shortSet.sense[12], 0x24);
    EXPECT_EQ(sense(controller(0), 0x64, 512).data, set.data);
}

// Pieces of one byte keep the image small while the count is the largest the parameter carries.
TEST(ControllerModels, AnImageOfTheLargestPieceCountIsCollectedWholeAndFlashed)
{
    loadFleet(kControllers);
    constexpr uint32_t kPieces = 0xFFFF;
    // The image comes out 24 bytes longer than the length asked for, so 24 is taken off to reach
    // exactly 65535 bytes, one per piece. The assertion below also guards the indexing in the
    // loop.
    const std::vector<uint8_t> image = OstrelSim::firmwareImage("3.00", OstrelSim::ImageFormat::Binary, kPieces - 24);
    ASSERT_EQ(image.size(), kPieces);
    // Empties the controller's buffer first, so that pieces left over from before cannot mix with
    // this image.
    BmicCall release(0xD3, 0);
    ASSERT_EQ(release.send(controller(0), OSTREL_DIRECTION_NONE), OSTREL_STATUS_SUCCESS);
    BmicCall piece(0xD2, 1);
    for (uint32_t number = 1; number <= kPieces; ++number) {
        piece.data[0] = image[number - 1];
        // The 16-bit count and piece number are interleaved by byte: count high, number high,
        // count low, number low. Piece 258 (0x0102) of 65535 gives 0xFF01FF02. Numbers start at 1,
        // hence the number - 1 used for the image index.
        piece.record.parameter = (kPieces >> 8) << 24 | (number >> 8) << 16 | (kPieces & 0xFF) << 8 | (number & 0xFF);
        ASSERT_EQ(piece.send(controller(0), OSTREL_DIRECTION_OUT), OSTREL_STATUS_SUCCESS);
        // An assertion, so the first refused piece ends the test instead of being followed by
        // thousands of further failures.
        ASSERT_EQ(+piece.record.scsiStatus, 0) << "piece " << number;
    }
    BmicCall flash(0xF7, 0);
    ASSERT_EQ(flash.send(controller(0), OSTREL_DIRECTION_NONE), OSTREL_STATUS_SUCCESS);
    EXPECT_EQ(+flash.record.scsiStatus, 0);
    EXPECT_EQ(OstrelSim::controllerState("small")->firmwareFlashes, 1u);
    // Drops the entries of more than 65,000 requests, so that tests run later in the same process
    // do not carry them along.
    OstrelSim::clearRequestLog();
}

// A storage system's controller is flashed as a local one is: the image goes out in pieces, and
// runs after a soft reset.
TEST(ControllerModels, AStorageSystemsControllerTakesAControllerFlash)
{
    loadFleet(R"({"hostBusAdapters": [{"name": "hba0", "remoteDevices": [{"name": "box0",
      "productId": "QEV2410s", "firmwareRevision": "2.50"}]}]})");
    // The storage system is reached as a remote device of the host bus adapter. Requests go to
    // this handle, while its state is looked up by the fleet name box0.
    void *box = enumerate(hostBusAdapters().at(0), OSTREL_CLASS_REMOTE_DEVICE).at(0);
    const std::vector<uint8_t> image = OstrelSim::firmwareImage("3.00", OstrelSim::ImageFormat::Binary, 1000);
    BmicCall release(0xD3, 0);
    BmicCall piece(0xD2, static_cast<uint32_t>(image.size()));
    std::copy(image.begin(), image.end(), piece.data.begin());
    // Piece 1 of 1: both low bytes are 1 and both high bytes 0, so the single transfer carries the
    // whole image.
    piece.record.parameter = 0x0101;
    BmicCall flash(0xF7, 0);
    BmicCall reset(0x40, 0);
    struct Step {
        const char *name;
        // A reference, because the outcome is read from the call's own record after the send.
        BmicCall &call;
        uint32_t direction;
    };
    // The steps depend on this order: the buffer is emptied before it is filled, the flash uses
    // the piece collected there, and the soft reset comes last to start the new firmware.
    const Step steps[] = {{"the buffer emptied", release, OSTREL_DIRECTION_NONE},
                          {"the one piece", piece, OSTREL_DIRECTION_OUT},
                          {"the flash", flash, OSTREL_DIRECTION_NONE},
                          {"the soft reset", reset, OSTREL_DIRECTION_NONE}};
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        ASSERT_EQ(step.call.send(box, step.direction), OSTREL_STATUS_SUCCESS);
        EXPECT_EQ(+step.call.record.scsiStatus, 0);
    }
    const std::optional<OstrelSim::ControllerState> state = OstrelSim::controllerState("box0");
    ASSERT_TRUE(state);
    EXPECT_EQ(state->firmwareFlashes, 1u);
    EXPECT_EQ(state->firmwareRevision, "3.00");
}

TEST(ControllerModels, PauseAndResumeLeaveTheirStateOnTheController)
{
    loadFleet(kControllers);
    struct Step {
        uint8_t opcode;
        uint32_t parameter;
        bool paused;
    };
    // The opcode alone decides between paused and running; the parameter is just kept as
    // hotPlugFlag. The second row shows the difference: 0x98 with 0 takes the flag from 1 to 0 and
    // the controller stays paused.
    const Step steps[] = {{0x98, 1, true}, {0x98, 0, true}, {0x99, 1, false}};
    for (const Step &step : steps) {
        BmicCall call(step.opcode, 0);
        call.record.parameter = step.parameter;
        ASSERT_EQ(call.send(controller(0), OSTREL_DIRECTION_NONE), OSTREL_STATUS_SUCCESS);
        EXPECT_EQ(+call.record.scsiStatus, 0);
        std::optional<OstrelSim::ControllerState> state = OstrelSim::controllerState("small");
        ASSERT_TRUE(state);
        EXPECT_EQ(state->backgroundActivityPaused, step.paused);
        EXPECT_EQ(state->hotPlugFlag, step.parameter);
    }
    OstrelSim::ControllerState state = *OstrelSim::controllerState("small");
    // Commands are counted, not changes of state: the second pause found the controller already
    // paused and still brings the count to 2.
    EXPECT_EQ(state.pauses, 2u);
    EXPECT_EQ(state.resumes, 1u);
    EXPECT_FALSE(OstrelSim::controllerState("large")->backgroundActivityPaused);
    EXPECT_FALSE(OstrelSim::controllerState("no such controller"));
}

TEST(ControllerModels, LogicalDriveCommandsAnswerForTheNumberedDrive)
{
    loadFleet(kControllers);
    // This sense names no drive, and the expected answers are those of drive 0, the one labelled
    // Boot.
    BmicCall identify = sense(controller(0), 0x10, 512);
    auto id = recordOf<_IDENTIFY_LOGICAL_DRIVE>(identify.data);
    EXPECT_EQ(+id.wBlockSize, 512);
    EXPECT_EQ(+id.dwBlocksOnVolume, 0xFFFFFFFFu); // more blocks than 32 bits count
    // The 32-bit field above stops at its largest value, 4294967295, so the true count has to be
    // read from this 64-bit one.
    EXPECT_EQ(+id.qwBigBlocksInLogicalDrive, 5000000000u);
    EXPECT_EQ(+id.bFaultToleranceMode, 2);
    EXPECT_EQ(text(id.sVolumeLabel, 64), "Boot");
    EXPECT_EQ(bytes(id.bPage83Identifier, 16), hex("000102030405060708090A0B0C0D0E0F"));

    // The call is a temporary that is gone after this statement. Declaring the result with plain
    // auto makes it a copy, so it can still be read below.
    auto status = recordOf<_LOGICAL_DRIVE_STATUS>(sense(controller(0), 0x12, 1536).data);
    EXPECT_EQ(+status.bUnitStatus, 3);

    auto config = recordOf<_LOGICAL_DRIVE_CONFIG>(sense(controller(0), 0x50, 512).data);
    // Drives 0 and 1 are assigned and drive 2 is the spare. The assigned count leaves the spare
    // out and the physical count takes it in, 2 + 1 = 3; likewise the drive map is 0x3 and the
    // spare map 0x4.
    EXPECT_EQ(+config.wAssignedDrives, 2);
    EXPECT_EQ(+config.wPhysicalDrives, 3);
    EXPECT_EQ(+config.wFaultToleranceMode, 2);
    EXPECT_EQ(+config.dwDriveAssignmentMap, 0x3u);
    EXPECT_EQ(+config.pbBigDriveAssignmentMap[0], 0x3);
    EXPECT_EQ(+config.dwSpareAssignmentMap, 0x4u);

    // A remote drive and a detached one have nothing to answer.
    for (uint16_t number : {1, 4}) {
        SCOPED_TRACE(number);
        BmicCall missing(0x50, 512);
        missing.record.index = number;
        ASSERT_EQ(missing.send(controller(0)), OSTREL_STATUS_SUCCESS);
        EXPECT_EQ(+missing.record.scsiStatus, 2);
        EXPECT_EQ(missing.sense[12], 0x24);
        EXPECT_EQ(missing.data, std::vector<uint8_t>(512));
    }
    // A number no drive ever had answers a configuration without drives, as a free number does.
    BmicCall free(0x50, 512);
    free.record.index = 9;
    ASSERT_EQ(free.send(controller(0)), OSTREL_STATUS_SUCCESS);
    // Success here, unlike for drives 1 and 4, which the fleet does list. A free number is told by
    // its drive count of 0, not by the status.
    EXPECT_EQ(+free.record.scsiStatus, 0);
    EXPECT_EQ(+recordOf<_LOGICAL_DRIVE_CONFIG>(free.data).wAssignedDrives, 0);
    EXPECT_EQ(+recordOf<_LOGICAL_DRIVE_CONFIG>(free.data).dwDriveAssignmentMap, 0u);
}

} // namespace
