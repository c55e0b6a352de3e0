/*
 * Runs the operation that sets a storage enclosure's serial number against a simulated fleet, and
 * checks its answer together with the exact commands it sends. A test loads a fleet, finds the
 * enclosure, performs the operation, and then compares the commands wrapped in 0xC5 requests, the
 * recorded sleeps and the 32-byte block read back. The simulator's request log is shared by these
 * steps, so it is cleared once discovery is done. Reading the block back sends a wrapped read of
 * its own, so it has to follow the check of the sent commands. The last two tests cover when the
 * operation's filter offers it and what happens outside a storage system.
 */
#include "tests/operations/settings/SettingsScene.h"
#include "tests/support/DiscoveryScene.h"

#include "operations/settings/WriteSetStorageEnclosureSerialNumber.h"

#include "operations/settings/Vocabulary.h"

#include "operations/discovery/DiscoverDriveCage.h"

#include "core/Vocabulary.h"
#include "foundation/RecordingClock.h"
#include "schema/StorageEnclosure.h"
#include "schema/StorageSystem.h"
#include "schema/Vocabulary.h"
#include "transport/ConcreteC5PassThroughDevice.h"
#include "transport/ReadChassisSerialNumber.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

using namespace SettingsScene;
using std::chrono::milliseconds;
using Bytes = std::vector<uint8_t>;

// These are compared byte for byte with what wrappedCommands() cuts out of the log, so they must
// stay six bytes long. The all-zero command is TEST UNIT READY in SCSI.
const Bytes kReadBlock = {0x08, 0, 0, 0x93, 0x20, 0};
const Bytes kWriteBlock = {0x0A, 0xE0, 0, 0x93, 0x20, 0};
const Bytes kReady = {0, 0, 0, 0, 0, 0};

// The enclosure at box index 0 of box0, whose old serial number is longer than any new one.
Core::DevicePtr boxEnclosure(int notReadyAfterWrite)
{
    // The old number has 19 characters and a new one at most 12, so a write that failed to clear
    // the rest of the field would leave a visible tail. notReadyAfterWrite sets how many readiness
    // checks fail after the write: 0 leads to one check, 3 to four.
    DiscoveryScene::loadFleet(DiscoveryScene::box1With(R"({"boxIndex": 0, "serialNumber": "OLDSERIALNUMBER0001",
        "notReadyAfterSerialWrite": )" + std::to_string(notReadyAfterWrite) +
                                                       "}"));
    const Core::DevicePtr enclosure = DiscoveryScene::storageSystemEnclosure();
    // Discovery has sent requests of its own by now; without this they would be counted as the
    // operation's.
    OstrelSim::clearRequestLog();
    return enclosure;
}

Core::DeviceOperationPtr setSerial()
{
    return Core::DeviceOperationPtr(new Operations::WriteSetStorageEnclosureSerialNumber());
}

// The inner CDBs of the 0xC5 requests, in order.
std::vector<Bytes> wrappedCommands()
{
    // The inner command sits in bytes 3 to 8 of the outer CDB. The size test keeps the iterator
    // range within a shorter CDB, which is skipped.
    std::vector<Bytes> inner;
    for (const OstrelSim::LogEntry &entry : callsOf(OstrelSim::Function::ControlObject)) {
        if (entry.opcode == 0xC5 && entry.cdb.size() >= 9)
            inner.emplace_back(entry.cdb.begin() + 3, entry.cdb.begin() + 9);
    }
    return inner;
}

// Reads the block through a fresh pass-through to box index 0 of the first storage system,
// independently of the operation under test. It adds a 0xC5 request to the log and would use up a
// fault still waiting for one. Without a storage system the result is empty, which matches no
// expected block.
Bytes blockNow()
{
    const Core::DeviceList systems = DiscoveryScene::devicesOfType(ATTR_VALUE_TYPE_STORAGE_SYSTEM);
    auto *system = systems.empty() ? nullptr : dynamic_cast<Schema::StorageSystem *>((*systems.begin()).get());
    if (system == nullptr)
        return {};
    ConcreteC5PassThroughDevice enclosure(system->ConcreteSCSIDevice::getHandle(), 0);
    unsigned char block[ReadChassisSerialNumber::kBlockLength] = {};
    ReadChassisSerialNumber read(block);
    EXPECT_TRUE(read.execute(enclosure));
    return Bytes(block, block + sizeof block);
}

// The block as the enclosure keeps it, with the serial number given.
Bytes blockWith(const std::string &serial)
{
    // Bytes 2 to 25 hold the number, padded with zeros; the two bytes before and the six 0x5A
    // bytes after are the frame that a write must preserve. For "AB12345678" the text fills bytes
    // 2 to 11 and bytes 12 to 25 are zero. The copy has no bound of its own, so the serial may
    // have at most 24 characters.
    Bytes block(32, 0x5A);
    block[0] = 0x00;
    block[1] = 0x1E;
    std::fill(block.begin() + 2, block.begin() + 26, 0);
    std::copy(serial.begin(), serial.end(), block.begin() + 2);
    return block;
}

// Covers both sides of the length limits, 9 against 10 and 12 against 13, and the characters that
// are refused. Letters are raised to upper case, and 11 characters are padded with one blank to
// 12, while 10 are stored as they are.
TEST(EnclosureSerialNumberTest, WritesTenToTwelveLettersAndDigitsInUpperCase)
{
    struct Case {
        const char *name;
        Arguments arguments;
        const char *status;
        std::string written; // empty when nothing is sent
    };
    const Case cases[] = {
        {"10 characters", {{ATTR_NAME_SERIAL_NUMBER, "ab12345678"}}, ATTR_VALUE_STATUS_SUCCESS, "AB12345678"},
        {"11 characters end in a blank",
         {{ATTR_NAME_SERIAL_NUMBER, "ab12345678x"}},
         ATTR_VALUE_STATUS_SUCCESS,
         "AB12345678X "},
        {"12 characters", {{ATTR_NAME_SERIAL_NUMBER, "AB1234567890"}}, ATTR_VALUE_STATUS_SUCCESS, "AB1234567890"},
        {"9 characters", {{ATTR_NAME_SERIAL_NUMBER, "AB1234567"}}, ATTR_VALUE_STATUS_ARGUMENT_INVALID, ""},
        {"13 characters", {{ATTR_NAME_SERIAL_NUMBER, "AB12345678901"}}, ATTR_VALUE_STATUS_ARGUMENT_INVALID, ""},
        {"a hyphen", {{ATTR_NAME_SERIAL_NUMBER, "AB-1234567"}}, ATTR_VALUE_STATUS_ARGUMENT_INVALID, ""},
        {"a blank", {{ATTR_NAME_SERIAL_NUMBER, "AB 1234567"}}, ATTR_VALUE_STATUS_ARGUMENT_INVALID, ""},
        {"no serial number", {}, ATTR_VALUE_STATUS_ARGUMENT_MISSING, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Core::DevicePtr enclosure = boxEnclosure(0);
        ASSERT_NE(enclosure.get(), nullptr);
        // The clock is not passed to perform(), so it has to be alive before the operation runs
        // for its waits to be recorded here.
        Common::RecordingClock clock;
        const Core::OperationReturn result = perform(enclosure, setSerial(), c.arguments);
        EXPECT_EQ(text(result, ATTR_NAME_STATUS), c.status);
        // An empty expected text marks a refused argument: the answer must name the argument, and
        // not even the first read may have been sent.
        if (c.written.empty()) {
            EXPECT_EQ(text(result, ATTR_NAME_ARGUMENT_NAME), ATTR_NAME_SERIAL_NUMBER);
            EXPECT_TRUE(wrappedCommands().empty());
            continue;
        }
        // The block is read first so that its frame can be written back unchanged, and read once
        // more after the enclosure reports ready. This check precedes blockNow(), whose own read
        // would otherwise be a fifth command.
        EXPECT_EQ(wrappedCommands(), (std::vector<Bytes>{kReadBlock, kWriteBlock, kReady, kReadBlock}));
        EXPECT_EQ(blockNow(), blockWith(c.written)) << "the old number cleared, the frame kept";
        // One readiness check goes with two waits of 500 ms, so there is one wait more than there
        // are checks.
        EXPECT_EQ(clock.sleeps(), (std::vector<milliseconds>{milliseconds(500), milliseconds(500)}));
    }
}

TEST(EnclosureSerialNumberTest, WaitsThroughTheClockUntilTheEnclosureIsReady)
{
    const Core::DevicePtr enclosure = boxEnclosure(3);
    ASSERT_NE(enclosure.get(), nullptr);
    Common::RecordingClock clock;
    const Core::OperationReturn result = perform(enclosure, setSerial(), {{ATTR_NAME_SERIAL_NUMBER, "AB12345678"}});
    EXPECT_EQ(text(result, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);
    EXPECT_EQ(wrappedCommands(),
              (std::vector<Bytes>{kReadBlock, kWriteBlock, kReady, kReady, kReady, kReady, kReadBlock}));
    EXPECT_EQ(clock.sleeps(), std::vector<milliseconds>(5, milliseconds(500)));
}

// An error in the chain ends it at once: no later command, no wait, and the old number still in
// the block. The sense key of the failed command must reach the caller.
TEST(EnclosureSerialNumberTest, AFailedCommandStopsTheChain)
{
    struct Case {
        const char *name;
        int failing; // the wrapped request that fails, from 0
        std::vector<Bytes> sent;
        std::string serial;
    };
    const Case cases[] = {
        {"the first read: nothing is written", 0, {kReadBlock}, "OLDSERIALNUMBER0001"},
        {"the write: the block is not read again", 1, {kReadBlock, kWriteBlock}, "OLDSERIALNUMBER0001"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Core::DevicePtr enclosure = boxEnclosure(0);
        ASSERT_NE(enclosure.get(), nullptr);
        // Faults are used in the order injected: the ones before the failing request change nothing.
        for (int passing = 0; passing < c.failing; ++passing)
            OstrelSim::injectFault({.match = {.device = "box0", .code = 0xC5}, .commandStatus = 0});
        // With failing at 1, the fault of status 0 queued before this one is spent on the read, so
        // this one meets the write. Sense key 5 is ILLEGAL REQUEST in SCSI, the "5" expected
        // below.
        OstrelSim::injectFault({.match = {.device = "box0", .code = 0xC5}, .scsiStatus = 2, .sense = {5, 0x24, 0}});
        Common::RecordingClock clock;
        const Core::OperationReturn result = perform(enclosure, setSerial(), {{ATTR_NAME_SERIAL_NUMBER, "AB12345678"}});
        EXPECT_NE(text(result, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);
        EXPECT_EQ(text(result, ATTR_NAME_SCSI_SENSE_KEY), "5");
        EXPECT_EQ(wrappedCommands(), c.sent);
        EXPECT_TRUE(clock.sleeps().empty());
        // The faults are used up by now, so this read succeeds. The cut to 24 characters is the
        // size of the field; the 19 characters used here pass whole.
        EXPECT_EQ(blockNow(), blockWith(c.serial.substr(0, 24)));
    }
}

// Asks the filter alone and performs no write. A current number of 12 characters or none at all is
// accepted, while 9 or 13 count as not changeable. A wrong product or a revision below 2 is
// reported as no supported cage.
TEST(EnclosureSerialNumberTest, IsOfferedWithOneSupportedCageAndAnEnclosureOfRevisionTwoOrMore)
{
    struct Case {
        const char *name;
        std::string enclosure;
        const char *answer;
    };
    const std::string single = R"("productId": "KERRIN   5MWW   ")";
    const Case cases[] = {
        {"a single cage, revision 2", single + R"(, "autoRevision": 2, "serialNumber": "SN0123456789")", "available"},
        {"an empty serial number", single + R"(, "autoRevision": 3)", "available"},
        {"revision 1", single + R"(, "autoRevision": 1, "serialNumber": "SN0123456789")",
         ATTR_VALUE_UNAVAILABLE_REASON_SUPPORTED_DRIVE_CAGE_NOT_FOUND},
        {"no revision area", single + R"(, "serialNumber": "SN0123456789")",
         ATTR_VALUE_UNAVAILABLE_REASON_SUPPORTED_DRIVE_CAGE_NOT_FOUND},
        {"a half cage alone", R"("productId": "KERRIN   5M8W DT", "autoRevision": 2, "serialNumber": "SN0123456789")",
         ATTR_VALUE_UNAVAILABLE_REASON_SUPPORTED_DRIVE_CAGE_NOT_FOUND},
        {"another product", R"("productId": "KERRIN SAS", "autoRevision": 2, "serialNumber": "SN0123456789")",
         ATTR_VALUE_UNAVAILABLE_REASON_SUPPORTED_DRIVE_CAGE_NOT_FOUND},
        {"13 characters", single + R"(, "autoRevision": 2, "serialNumber": "SN01234567890")",
         ATTR_VALUE_UNAVAILABLE_REASON_SERIAL_NUMBER_NOT_CHANGEABLE},
        {"9 characters", single + R"(, "autoRevision": 2, "serialNumber": "SN0123456")",
         ATTR_VALUE_UNAVAILABLE_REASON_SERIAL_NUMBER_NOT_CHANGEABLE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DiscoveryScene::loadFleet(DiscoveryScene::box1With(R"({"boxIndex": 0, )" + c.enclosure + "}"));
        const Core::DevicePtr enclosure = DiscoveryScene::storageSystemEnclosure();
        ASSERT_NE(enclosure.get(), nullptr);
        // Box index 0 on the first port, as enclosure discovery would connect it.
        dynamic_cast<Schema::StorageEnclosure &>(*enclosure).AddConnection({0, 0});
        enclosure->Perform(Core::DeviceOperationPtr(new Operations::DiscoverDriveCage()));
        // One cage must be found even in the refused cases, so that their answer comes from the
        // cage's product or revision and not from a cage that was never discovered.
        ASSERT_EQ(DiscoveryScene::devicesOfType(ATTR_VALUE_TYPE_DRIVE_CAGE).size(), 1u);
        // The enclosure's serial number as discovery would publish it from the chassis block.
        const std::vector<uint8_t> block = blockNow();
        // The text ends at the first zero byte of the field, or at byte 26 if there is none. A
        // case without a serial number therefore sets an empty attribute.
        enclosure->SetAttribute(Core::Attribute(
            ATTR_NAME_SERIAL_NUMBER,
            std::string(block.begin() + 2, std::find(block.begin() + 2, block.begin() + 26, 0)).c_str()));
        const Core::FilterReturn answer = setSerial()->GetFilter()->Apply(enclosure);
        EXPECT_EQ(answer.IsAvailable() ? std::string("available") : text(answer, ATTR_NAME_UNAVAILABLE_REASON),
                  c.answer);
    }
}

// Here the enclosure hangs below an array controller. Performing the operation answers success
// without any request, so success alone does not show that a number was written; the filter is
// what reports that it does not apply.
TEST(EnclosureSerialNumberTest, AnEnclosureOutsideAStorageSystemIsLeftAlone)
{
    DiscoveryScene::attachDiscovery();
    DiscoveryScene::loadFleet(DiscoveryScene::simctl001With(""));
    DiscoveryScene::reenumerate();
    const Core::DevicePtr controller = DiscoveryScene::firstController();
    ASSERT_NE(controller.get(), nullptr);
    const Core::DevicePtr enclosure =
        DiscoveryScene::enclosureBelow(controller, Common::Any(static_cast<unsigned char>(0)));
    // Cleared after enumeration, so that the empty log below speaks for the operation alone.
    OstrelSim::clearRequestLog();
    const Core::OperationReturn result = perform(enclosure, setSerial(), {{ATTR_NAME_SERIAL_NUMBER, "AB12345678"}});
    EXPECT_EQ(text(result, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);
    EXPECT_TRUE(OstrelSim::requestLog().empty());
    EXPECT_EQ(text(setSerial()->GetFilter()->Apply(enclosure), ATTR_NAME_UNAVAILABLE_REASON),
              "ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE");
}

} // namespace
