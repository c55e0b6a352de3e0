/*
 * Drives the HBA mode, boot volume, drive write cache and split read cache operations on a
 * simulated controller, and checks the bytes sent, the status returned and the choices offered.
 * The parameter operations read a block with opcode 0x64, edit it and return it with 0x63, so
 * tests plant a numbered block as the answer and compare the set with it. The split read cache is
 * kept in a ROM variable instead, planted through the health driver. Filters are steered by
 * changing attributes of the discovered devices in place, so what one case leaves behind can
 * matter to the next.
 */
#include "tests/operations/settings/BootScene.h"
#include "tests/operations/settings/CapabilityDump.h"
#include "tests/operations/settings/SettingsScene.h"
#include "tests/support/DiscoveryScene.h"

#include "operations/settings/BootVocabulary.h"
#include "operations/settings/WriteSetBootVolume.h"
#include "operations/settings/WriteSetDriveWriteCache.h"
#include "operations/settings/WriteSetHBAMode.h"
#include "operations/settings/WriteSetSplitReadCache.h"

#include "operations/common/ControllerVocabulary.h"
#include "operations/configuration/FilterConfiguredController.h"
#include "operations/discovery/DiscoverRemoteVolumes.h"

#include "commands/CommandRunners.h"
#include "commands/ControllerCommand.h"
#include "commands/ReadCommandTraits.h"
#include "commands/WriteCommandTraits.h"
#include "core/AttributePublisher.h"
#include "core/Vocabulary.h"
#include "platform/health/HealthControl.h"
#include "commands/LogicalDriveMap.h"
#include "commands/PhysicalDriveMap.h"
#include "schema/Array.h"
#include "schema/ArrayController.h"
#include "schema/PhysicalDrive.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

namespace {

using namespace SettingsScene;
using namespace BootScene;

constexpr uint8_t kSense = 0x64;
constexpr uint8_t kSet = 0x63;

// Controller parameters as ctl0 answers them in these tests: every byte numbered, so an edit
// shows as the only bytes that differ.
Bytes sensedParameters()
{
    Bytes bytes(sizeof(_CONTROLLER_PARAMETERS));
    // The value wraps at a byte: offset 0 holds 1, offset 1 holds 8, offset 37 holds 260 - 256 =
    // 4. Since 7 is odd, a value repeats only after 256 offsets, so a field written at a shifted
    // place shows up.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i * 7 + 1);
    // Both flag bytes are chosen so that edits are visible beside bits that must survive. From
    // 0xF5, HBA mode on adds 0x08 and gives 0xFD, while off clears 0x04 and gives 0xF1. From 0x06,
    // the drive write cache on adds 0x01 and gives 0x07, while off finds that bit clear already.
    bytes[offsetof(_CONTROLLER_PARAMETERS, bNVRAMFlags)] = 0xF5;
    bytes[offsetof(_CONTROLLER_PARAMETERS, bDriveConfigurationFlags)] = 0x06;
    return bytes;
}

// The record as test reads give it: the password and access id zeroed.
Bytes withoutSecrets(Bytes record)
{
    // One run from the start of the password to the end of the access id, so the password must lie
    // first in the structure and whatever lies between the two is zeroed as well.
    std::fill(record.begin() + offsetof(_CONTROLLER_PARAMETERS, sIVRAPassword),
              record.begin() + offsetof(_CONTROLLER_PARAMETERS, sAccessID) + sizeof(_CONTROLLER_PARAMETERS::sAccessID),
              0);
    return record;
}

// The offsets at which the set differs from the sense, with the set's bytes there.
std::vector<std::pair<std::size_t, uint8_t>> changes(const Bytes &sensed, const Bytes &sent)
{
    std::vector<std::pair<std::size_t, uint8_t>> found;
    // Stops at the shorter length, so neither block is read past its end. Differences come out by
    // rising offset, the order in which the expected lists are written.
    for (std::size_t i = 0; i < std::min(sensed.size(), sent.size()); ++i)
        if (sensed[i] != sent[i])
            found.emplace_back(i, sent[i]);
    return found;
}

// Spells out a run of bytes in the form that changes() returns: offset 156 with bytes 00 11 gives
// {156, 0x00} and {157, 0x11}. It can match only where each byte differs from the sensed one, as
// at offset 156, where the numbered block holds 0x45 and the identifier 0x00.
std::vector<std::pair<std::size_t, uint8_t>> bytesAt(std::size_t offset, const Bytes &bytes)
{
    std::vector<std::pair<std::size_t, uint8_t>> found;
    for (std::size_t i = 0; i < bytes.size(); ++i)
        found.emplace_back(offset + i, bytes[i]);
    return found;
}

Bytes lastDataOut(uint8_t opcode)
{
    return SettingsScene::lastDataOut("ctl0", opcode);
}

// Folds the two outcomes of a filter into one string, so a case can expect either "available" or a
// reason in the same column.
std::string reasonOf(const Core::FilterReturn &answer)
{
    return answer.IsAvailable() ? "available" : text(answer, ATTR_NAME_UNAVAILABLE_REASON);
}

// Replaces the attribute, or leaves it absent when the value is null. The old value goes first, so
// a value pointing into the attribute being replaced must be copied by the caller beforehand.
void set(const Core::DevicePtr &device, const char *name, const char *value)
{
    device->RemoveAttribute(name);
    if (value != nullptr)
        Core::AttributePublisher::Publish(*device, Core::Attribute(name, value));
}

// Begins with a comma because the text is spliced into the controller's JSON object after other
// keys.
const char kFleetKeys[] = R"(, "slot": 3, "hbaModeSupported": true, "splitCache": true, "accessId": "SECRETACCESSID1")";

// The discovered ctl0 that supports HBA mode and has a split cache, with the health driver present.
class ControllerParameterSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        health::control::setPresent(true);
        DiscoveryScene::attachDiscovery();
        DiscoveryScene::loadFleet(DiscoveryScene::simctl001With(kFleetKeys));
        DiscoveryScene::reenumerate();
        // Taken last, because the controller to test is the one that enumerating the newly loaded
        // fleet produces.
        controller_ = DiscoveryScene::firstController();
    }

    Core::DevicePtr controller_;
};

// Runs each operation against the same sensed block and compares the block it sends back byte by
// byte. A stray edit anywhere outside the secrets therefore fails the case, not just a wrong value
// in the field under test.
TEST_F(ControllerParameterSettingsTest, ChangesOnlyTheNamedBytesOfTheSensedParameters)
{
    const std::string identifier = "00112233445566778899AABBCCDDEEFF";
    const Bytes identifierBytes = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                                   0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};
    const std::size_t nvram = offsetof(_CONTROLLER_PARAMETERS, bNVRAMFlags);
    const std::size_t driveFlags = offsetof(_CONTROLLER_PARAMETERS, bDriveConfigurationFlags);
    struct Case {
        const char *name;
        std::function<Core::DeviceOperationPtr()> operation;
        Arguments arguments;
        const char *status;
        // The argument the result must blame, or null when the result must name none.
        const char *argumentName;
        // Tells "nothing was sent" apart from "sent without a change"; both have an empty list of
        // changes.
        bool sent;
        std::vector<std::pair<std::size_t, uint8_t>> changed;
    };
    const auto hba = [] { return Core::DeviceOperationPtr(new Operations::WriteSetHBAMode()); };
    const auto bootVolume = [] { return Core::DeviceOperationPtr(new Operations::WriteSetBootVolume()); };
    const auto writeCache = [] { return Core::DeviceOperationPtr(new Operations::WriteSetDriveWriteCache()); };
    // Points that are easy to break: an HBA mode value other than the exact enable constant turns
    // the mode off, but leaving the argument out sends nothing. The drive write cache differs,
    // since a missing argument there means off and the block is still sent. A boot volume id must
    // be 32 hexadecimal digits in either case of letters, so 31 digits or a final G are refused
    // before any set goes out.
    const Case cases[] = {
        {"HBA mode on",
         hba,
         {{ATTR_NAME_HBA_MODE, ATTR_VALUE_HBA_MODE_ENABLE}},
         ATTR_VALUE_STATUS_SUCCESS,
         nullptr,
         true,
         {{nvram, 0xFD}}},
        {"HBA mode off",
         hba,
         {{ATTR_NAME_HBA_MODE, ATTR_VALUE_HBA_MODE_DISABLE}},
         ATTR_VALUE_STATUS_SUCCESS,
         nullptr,
         true,
         {{nvram, 0xF1}}},
        {"HBA mode misspelt reads as off",
         hba,
         {{ATTR_NAME_HBA_MODE, "ATTR_VALUE_HBA_MODE_ENABLED"}},
         ATTR_VALUE_STATUS_SUCCESS,
         nullptr,
         true,
         {{nvram, 0xF1}}},
        {"HBA mode without its argument only senses", hba, {}, ATTR_VALUE_STATUS_SUCCESS, nullptr, false, {}},
        {"primary boot volume by default",
         bootVolume,
         {{ATTR_NAME_UNIQUE_ID, identifier}},
         ATTR_VALUE_STATUS_SUCCESS,
         nullptr,
         true,
         bytesAt(156, identifierBytes)},
        {"secondary boot volume only at 172-187",
         bootVolume,
         {{ATTR_NAME_BOOT_VOLUME_PRECEDENCE, ATTR_VALUE_BOOT_VOLUME_PRECEDENCE_SECONDARY},
          {ATTR_NAME_UNIQUE_ID, "00112233445566778899aabbccddeeff"}},
         ATTR_VALUE_STATUS_SUCCESS,
         nullptr,
         true,
         bytesAt(172, identifierBytes)},
        {"drive write cache on",
         writeCache,
         {{ATTR_NAME_DRIVE_WRITE_CACHE, ATTR_VALUE_DRIVE_WRITE_CACHE_ENABLED}},
         ATTR_VALUE_STATUS_SUCCESS,
         nullptr,
         true,
         {{driveFlags, 0x07}}},
        {"drive write cache off: sent back as sensed",
         writeCache,
         {{ATTR_NAME_DRIVE_WRITE_CACHE, ATTR_VALUE_DRIVE_WRITE_CACHE_DISABLED}},
         ATTR_VALUE_STATUS_SUCCESS,
         nullptr,
         true,
         {}},
        {"drive write cache without an argument is off", writeCache, {}, ATTR_VALUE_STATUS_SUCCESS, nullptr, true, {}},
        {"boot volume without an id",
         bootVolume,
         {},
         ATTR_VALUE_STATUS_ARGUMENT_MISSING,
         ATTR_NAME_UNIQUE_ID,
         false,
         {}},
        {"boot volume id of 31 digits",
         bootVolume,
         {{ATTR_NAME_UNIQUE_ID, identifier.substr(1)}},
         ATTR_VALUE_STATUS_ARGUMENT_INVALID,
         ATTR_NAME_UNIQUE_ID,
         false,
         {}},
        {"boot volume id that is no hexadecimal",
         bootVolume,
         {{ATTR_NAME_UNIQUE_ID, "0011223344556677889900AABBCCDDEG"}},
         ATTR_VALUE_STATUS_ARGUMENT_INVALID,
         ATTR_NAME_UNIQUE_ID,
         false,
         {}},
    };
    const Bytes sensed = sensedParameters();
    // The planted answer serves all the cases, so each edit starts from the same block and not
    // from what the case before it sent.
    DiscoveryScene::answerBmic("ctl0", kSense, static_cast<const void *>(sensed.data()), sensed.size());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case; otherwise a set sent by an earlier case would count as this
        // one's.
        OstrelSim::clearRequestLog();
        const Core::OperationReturn result = perform(controller_, c.operation(), c.arguments);
        EXPECT_EQ(text(result, ATTR_NAME_STATUS), c.status);
        EXPECT_EQ(text(result, ATTR_NAME_ARGUMENT_NAME), c.argumentName == nullptr ? "(absent)" : c.argumentName);
        EXPECT_EQ(DiscoveryScene::sentTo("ctl0", kSet), c.sent);
        // The sent block is read back with its secrets zeroed. The sensed one must be masked in
        // the same way, or its numbered bytes there would appear as changes.
        if (c.sent)
            EXPECT_EQ(changes(withoutSecrets(sensed), lastDataOut(kSet)), c.changed);
    }
}

// The set carries the whole block, so without a sensed one there is nothing sound to edit, and
// sending anyway would overwrite parameters nobody meant to change.
TEST_F(ControllerParameterSettingsTest, AFailedSenseSendsNothing)
{
    DiscoveryScene::failBmic("ctl0", kSense);
    OstrelSim::clearRequestLog();
    const Core::OperationReturn result =
        perform(controller_, Core::DeviceOperationPtr(new Operations::WriteSetHBAMode()),
                {{ATTR_NAME_HBA_MODE, ATTR_VALUE_HBA_MODE_ENABLE}});
    EXPECT_NE(text(result, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);
    // The sense key in the result shows that the device's answer caused the failure, not a check
    // of the arguments.
    EXPECT_NE(text(result, ATTR_NAME_SCSI_SENSE_KEY), "(absent)");
    EXPECT_FALSE(DiscoveryScene::sentTo("ctl0", kSet));
}

// Sends commands directly, without an operation around them, to check how a payload travels: it
// must arrive as the caller filled it, and the caller's own copy must be the same afterwards.
TEST_F(ControllerParameterSettingsTest, SetCommandsSendTheirPayloadAndLeaveTheCallersAlone)
{
    const Bytes sensed = sensedParameters();
    DiscoveryScene::answerBmic("ctl0", kSense, static_cast<const void *>(sensed.data()), sensed.size(), 1);
    auto *controller = dynamic_cast<Schema::ArrayController *>(controller_.get());
    Core::OperationReturn result{Common::string(ATTR_VALUE_STATUS_SUCCESS)};
    SenseControllerCommand<SenseControllerParametersTrait> sense(0, 0);
    ASSERT_TRUE(Operations::runBmicCommand(sense, controller, result));
    // A separate copy made before the set command is built from this payload, so the comparison
    // after the run can show whether the caller's block was touched.
    const Bytes before(sense.payloadData(), sense.payloadData() + sensed.size());
    SetControllerCommand<SetControllerParametersTrait> setParameters(sense.payload(), 0, 0);
    EXPECT_TRUE(Operations::runBmicCommand(setParameters, controller, result));
    EXPECT_EQ(lastDataOut(kSet), withoutSecrets(sensed)) << "unedited, byte for byte, the unaligned fields included";
    EXPECT_EQ(Bytes(sense.payloadData(), sense.payloadData() + sensed.size()), before);

    struct Case {
        const char *name;
        uint8_t opcode;
        std::function<void(Core::OperationReturn &)> send;
    };
    const Case cases[] = {
        {"drive monitoring delay", 0x62,
         [&](Core::OperationReturn &own) {
             Common::copy_ptr<_MNP_DELAY> delay;
             delay->wDelay = 0x0102;
             SetControllerCommand<SetMNPDelayTrait> command(delay, 0, 0);
             Operations::runBmicCommand(command, controller, own);
         }},
        {"cache configuration", 0xC0,
         [&](Core::OperationReturn &own) {
             Common::copy_ptr<_CACHE_CONFIG_STATUS> cache;
             cache->wReadCacheSize = 0x0102;
             SetControllerCommand<SetControllerCacheConfigStatusTrait> command(cache, 0, 0);
             Operations::runBmicCommand(command, controller, own);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh result for each case, so that the status of one command does not carry over into
        // the next.
        Core::OperationReturn own{Common::string(ATTR_VALUE_STATUS_SUCCESS)};
        c.send(own);
        const Bytes sent = lastDataOut(c.opcode);
        // The block is 512 bytes long although a single field was filled in. This check also
        // guards the iterator ranges below against a short or missing block.
        ASSERT_EQ(sent.size(), 512u);
        // The 16-bit value 0x0102 travels low byte first, as 02 01. The delay lies at offset 0 of
        // its block, the read cache size at offset 4.
        EXPECT_EQ(c.opcode == 0x62 ? Bytes(sent.begin(), sent.begin() + 2) : Bytes(sent.begin() + 4, sent.begin() + 6),
                  (Bytes{0x02, 0x01}));
    }
}

// Filter and description must agree: once the support attribute is gone, the filter gives a reason
// and the description offers no argument.
TEST_F(ControllerParameterSettingsTest, OffersHbaModeOnlyWhereSupported)
{
    const Core::DeviceOperationPtr operation(new Operations::WriteSetHBAMode());
    EXPECT_EQ(reasonOf(operation->GetFilter()->Apply(controller_)), "available");
    const Core::CapabilityPtr offered = operation->GetCapability(controller_);
    EXPECT_NE(offered->BeginChildren(), offered->EndChildren());
    set(controller_, ATTR_NAME_HBA_MODE_SUPPORTED, nullptr);
    EXPECT_EQ(reasonOf(operation->GetFilter()->Apply(controller_)), ATTR_VALUE_UNAVAILABLE_REASON_NOT_SUPPORTED);
    // An unavailable operation still returns a root to walk, but one without children.
    const Core::CapabilityPtr bare = operation->GetCapability(controller_);
    EXPECT_EQ(bare->BeginChildren(), bare->EndChildren());
}

TEST_F(ControllerParameterSettingsTest, KeepsTheSplitReadCacheInTheRomCodedZeroToThree)
{
    const Core::DeviceOperationPtr operation(new Operations::WriteSetSplitReadCache());
    struct Case {
        const char *name;
        std::optional<Bytes> rom;
        const char *reason;
        const char *current;
    };
    // The variable holds one byte. A missing variable makes the operation unavailable, while a
    // code past the list, such as 4, leaves it available with no value marked as current.
    const Case cases[] = {
        {"no variable", std::nullopt, ATTR_VALUE_UNAVAILABLE_REASON_EV_NOT_FOUND, nullptr},
        {"disabled", Bytes{0}, "available", ATTR_VALUE_VZBRAK_DISABLED},
        {"256 MB", Bytes{3}, "available", ATTR_VALUE_VZBRAK_256MB},
        {"a code past the list", Bytes{4}, "available", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        romHolds("VZBRRAK", c.rom);
        EXPECT_EQ(reasonOf(operation->GetFilter()->Apply(controller_)), c.reason);
        // The argument is described even when the variable is missing, so the first child can be
        // taken in each case; what is absent then is the current mark.
        const Core::CapabilityPtr argument = *operation->GetCapability(controller_)->BeginChildren();
        std::string current = "(none)";
        for (auto instance = argument->BeginChildren(); instance != argument->EndChildren(); ++instance)
            if ((*instance)->HasAttributeValue(ATTR_NAME_CURRENT_VALUE, ATTR_VALUE_CURRENT_VALUE_TRUE))
                current = (*instance)->GetAttribute(ATTR_NAME_VZBRAK).c_str();
        EXPECT_EQ(current, c.current == nullptr ? "(none)" : c.current);
    }

    struct Write {
        const char *name;
        Arguments arguments;
        bool refuse;
        const char *status;
        Bytes after;
    };
    // Each write starts from code 1, which none of the cases asks for. The 128 MB case must turn
    // it into 2, and a write that is rejected or refused must leave the 1 in place.
    const Write writes[] = {
        {"128 MB", {{ATTR_NAME_VZBRAK, ATTR_VALUE_VZBRAK_128MB}}, false, ATTR_VALUE_STATUS_SUCCESS, {2}},
        {"no argument", {}, false, ATTR_VALUE_STATUS_ARGUMENT_MISSING, {1}},
        {"an unknown size",
         {{ATTR_NAME_VZBRAK, "ATTR_VALUE_VZBRAK_512MB"}},
         false,
         ATTR_VALUE_STATUS_ARGUMENT_INVALID,
         {1}},
        {"the ROM refuses", {{ATTR_NAME_VZBRAK, ATTR_VALUE_VZBRAK_DISABLED}}, true, ATTR_VALUE_STATUS_FAILURE, {1}},
    };
    for (const Write &w : writes) {
        SCOPED_TRACE(w.name);
        romHolds("VZBRRAK", Bytes{1});
        // Set in each case, false included, so that no case depends on what the previous one left.
        health::control::refuseWrites(w.refuse);
        const Core::OperationReturn result =
            perform(controller_, Core::DeviceOperationPtr(new Operations::WriteSetSplitReadCache()), w.arguments);
        EXPECT_EQ(text(result, ATTR_NAME_STATUS), w.status);
        EXPECT_EQ(health::control::variable("VZBRRAK"), w.after);
    }
    set(controller_, ATTR_NAME_HAS_SPLITCACHE, nullptr);
    // The flag is removed as a public and as a private attribute, so the filter finds it in
    // neither place. The variable still holds a code, which makes the reason "not applicable"
    // rather than "variable not found".
    controller_->RemovePrivateAttribute(ATTR_NAME_HAS_SPLITCACHE);
    EXPECT_EQ(reasonOf(operation->GetFilter()->Apply(controller_)), ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE);
}

// Follows one set through a save and a reload of the simulated fleet: the changed mode must
// survive, while the secrets must stay out of test reads and of the saved file.
TEST_F(ControllerParameterSettingsTest, KeepsSetParametersInTheSavedStateWithoutTheirSecrets)
{
    // The mode has to start as off, or finding it on after the reload would prove nothing.
    EXPECT_EQ(DiscoveryScene::attribute(controller_, ATTR_NAME_HBA_MODE_ENABLED), ATTR_VALUE_HBA_MODE_ENABLED_FALSE);
    const Core::OperationReturn result =
        perform(controller_, Core::DeviceOperationPtr(new Operations::WriteSetHBAMode()),
                {{ATTR_NAME_HBA_MODE, ATTR_VALUE_HBA_MODE_ENABLE}});
    ASSERT_EQ(text(result, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);
    const Bytes read = OstrelSim::controllerState("ctl0")->parameters;
    EXPECT_EQ(Bytes(read.begin() + 136, read.begin() + 156), Bytes(20, 0)) << "no secret in a test read";

    const std::string file = (std::filesystem::path(testing::TempDir()) / "parameters-state.json").string();
    ASSERT_TRUE(OstrelSim::saveFleetState(file).ok);
    std::ifstream in(file);
    const std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(saved.find("5345435245544143434553534944"), std::string::npos) << "the access id in hexadecimal";

    // The fleet is described anew, then the saved state is laid over it, and only then are the
    // devices enumerated, so that discovery sees the restored mode. Enumerating before the state
    // is loaded would read the description's values.
    DiscoveryScene::loadFleet(DiscoveryScene::simctl001With(kFleetKeys));
    ASSERT_TRUE(OstrelSim::loadFleetState(file).ok);
    DiscoveryScene::reenumerate();
    const Core::DevicePtr again = DiscoveryScene::firstController();
    EXPECT_EQ(DiscoveryScene::attribute(again, ATTR_NAME_HBA_MODE_ENABLED), ATTR_VALUE_HBA_MODE_ENABLED_TRUE);

    auto *controller = dynamic_cast<Schema::ArrayController *>(again.get());
    Core::OperationReturn own{Common::string(ATTR_VALUE_STATUS_SUCCESS)};
    SenseControllerCommand<SenseControllerParametersTrait> sense(0, 0);
    ASSERT_TRUE(Operations::runBmicCommand(sense, controller, own));
    // The saved file lacks the access id, so the value read here has to come from the description,
    // and loading the state must not blank it. The length is given because the field is compared
    // as 15 raw characters.
    EXPECT_EQ(std::string(sense.payload()->sAccessID, 15), "SECRETACCESSID1") << "the description's, kept";
}

// Walks the conditions of the boot volume filter one by one: an array must exist and be in order,
// a primary boot volume must be reported, and the bus must not be Fibre Channel.
TEST_F(ControllerParameterSettingsTest, OffersBootVolumesOnAConfiguredControllerThatReportsThem)
{
    const PhysicalDriveMap none;
    // The maps are empty because the cases vary just the array's presence and its status
    // attribute.
    const Core::DevicePtr array(
        new Schema::Array(0, LogicalDriveMap(), none, none, none, none, none, Schema::Array::LogicalDriveRecordList()));
    struct Case {
        const char *name;
        bool withArray;
        const char *arrayStatus;
        const char *busType;
        const char *primary;
        const char *reason;
    };
    // An identifier of zeros still counts as reported; only a null here removes the attribute and
    // makes the operation not applicable.
    const char *zeros = "00000000000000000000000000000000";
    const Case cases[] = {
        {"no array", false, nullptr, nullptr, zeros, ATTR_VALUE_UNAVAILABLE_REASON_CONTROLLER_NOT_CONFIGURED},
        {"an array in order", true, ATTR_VALUE_STATUS_OK, nullptr, zeros, "available"},
        {"an array not in order", true, "ATTR_VALUE_STATUS_FAILED", nullptr, zeros,
         ATTR_VALUE_UNAVAILABLE_REASON_ARRAY_STATUS_NOT_OK},
        {"reports no boot volume", true, ATTR_VALUE_STATUS_OK, nullptr, nullptr,
         ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE},
        {"on a Fibre Channel bus", true, ATTR_VALUE_STATUS_OK, ATTR_VALUE_BUS_TYPE_FIBRE, zeros,
         ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE},
    };
    const Core::DeviceOperationPtr operation(new Operations::WriteSetBootVolume());
    bool added = false;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The array is added once and stays for the later cases, so the case without an array must
        // remain first in the list.
        if (c.withArray && !added) {
            controller_->AddChildDevice(array);
            added = true;
        }
        set(array, ATTR_NAME_STATUS, c.arrayStatus);
        // Copied before the attribute is replaced, since set() removes the old value first. The
        // copy also restores the bus type after the case, so the Fibre Channel case does not
        // affect others.
        const Common::string bus = controller_->GetAttribute(ATTR_NAME_BUS_TYPE);
        set(controller_, ATTR_NAME_BUS_TYPE, c.busType != nullptr ? c.busType : bus.c_str());
        set(controller_, ATTR_NAME_BOOT_VOLUME_PRIMARY, c.primary);
        EXPECT_EQ(reasonOf(operation->GetFilter()->Apply(controller_)), c.reason);
        set(controller_, ATTR_NAME_BUS_TYPE, bus.c_str());
    }
}

TEST(BootVolumeDescription, OffersEachPrecedenceItsLocalAndRemoteVolumesWithTheCurrentChoiceMarked)
{
    const char *const local = "600508B1001C00000000000000000001";
    const char *const remote = "600508B1001C4D7A00000000000000AA";
    DiscoveryScene::attachArraysAndLogicalDrives();
    DiscoveryScene::loadFleet(DiscoveryScene::simctl001With(
        std::string(R"(, "logicalDrives": [{"number": 0, "drives": [0]}, {"number": 3, "remote": true, "identifier": ")") +
        remote + R"("}])"));
    DiscoveryScene::reenumerate();
    const Core::DevicePtr controller = DiscoveryScene::firstController();
    // Needs the enumerated controller, and supplies the remote volume for the description. That
    // volume does not become a logical drive of the tree, which is why one drive is expected below
    // although the fleet lists two.
    controller->Perform(Core::DeviceOperationPtr(new Operations::DiscoverRemoteVolumes()));
    const Core::DeviceList drives = DiscoveryScene::devicesOfType(ATTR_VALUE_TYPE_LOGICAL_DRIVE);
    // Checked before the first drive is dereferenced to give it the local identifier.
    ASSERT_EQ(drives.size(), 1u);
    set(*drives.begin(), ATTR_NAME_VOLUME_UNIQUE_IDENTIFIER, local);
    set(controller, ATTR_NAME_BOOT_VOLUME_PRIMARY, local);
    set(controller, ATTR_NAME_BOOT_VOLUME_SECONDARY, remote);

    const Core::CapabilityPtr description = Operations::WriteSetBootVolume().GetCapability(controller);

    // Both precedences offer the same volumes and differ only in the marks, so the text is written
    // once with the placeholders %1 for the local volume and %2 for the remote one.
    const std::string volumes = std::string("    ATTR_NAME_VOLUME_LOCATION STRING CLOSED\n"
                                            "      ATTR_VALUE_VOLUME_LOCATION_LOCAL default\n"
                                            "        ATTR_NAME_UNIQUE_ID STRING CLOSED\n"
                                            "          ") +
                                local + "%1\n"
                                        "      ATTR_VALUE_VOLUME_LOCATION_REMOTE\n"
                                        "        ATTR_NAME_UNIQUE_ID STRING CLOSED\n"
                                        "          " +
                                remote + "%2\n";
    // Works on a copy, so the template can be filled twice. Primary is set to the local volume and
    // secondary to the remote one, so the current mark must move from the first placeholder to the
    // second.
    const auto marked = [&volumes](const char *first, const char *second) {
        std::string text = volumes;
        text.replace(text.find("%1"), 2, first);
        text.replace(text.find("%2"), 2, second);
        return text;
    };
    EXPECT_EQ(dumpCapability(description), "ATTR_NAME_BOOT_VOLUME_PRECEDENCE STRING CLOSED\n"
                                           "  ATTR_VALUE_BOOT_VOLUME_PRECEDENCE_PRIMARY default\n" +
                                               marked(" current", "") +
                                               "  ATTR_VALUE_BOOT_VOLUME_PRECEDENCE_SECONDARY\n" +
                                               marked("", " current"));
    // The location only describes: the visit reads the precedence and the unique id.
    const Core::CapabilityPtr precedence = *description->BeginChildren();
    const Core::CapabilityPtr primary = *precedence->BeginChildren();
    const Core::CapabilityPtr location = *primary->BeginChildren();
    EXPECT_EQ(std::string(precedence->GetAttribute(ATTR_NAME_ACTION).c_str()), ATTR_VALUE_ACTION_ABSOLUTE);
    EXPECT_EQ(std::string(location->GetAttribute(ATTR_NAME_ACTION).c_str()), ATTR_VALUE_ACTION_NONE);
}

// The filter wants both a logical drive count above zero and a drive in order. A count that is
// absent is treated like "0".
TEST(FilterConfiguredControllerTest, NeedsLogicalDrivesAndADriveInOrder)
{
    DiscoveryScene::attachDiscovery();
    DiscoveryScene::loadFleet(DiscoveryScene::simctl001With(""));
    DiscoveryScene::reenumerate();
    const Core::DevicePtr controller = DiscoveryScene::firstController();
    const Core::DevicePtr drive(new Schema::PhysicalDrive(OstrelDeviceRecord(), 5, 0));
    controller->AddChildDevice(drive);
    struct Case {
        const char *name;
        const char *count;
        const char *driveStatus;
        const char *reason;
    };
    const Case cases[] = {
        {"configured", "2", ATTR_VALUE_STATUS_OK, "available"},
        {"no logical drive", "0", ATTR_VALUE_STATUS_OK, ATTR_VALUE_UNAVAILABLE_REASON_CONTROLLER_NOT_CONFIGURED},
        {"no count", nullptr, ATTR_VALUE_STATUS_OK, ATTR_VALUE_UNAVAILABLE_REASON_CONTROLLER_NOT_CONFIGURED},
        {"no drive in order", "2", "ATTR_VALUE_STATUS_FAILED", ATTR_VALUE_UNAVAILABLE_REASON_CONTROLLER_NOT_CONFIGURED},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        set(controller, ATTR_NAME_LOGICAL_DRIVE_COUNT, c.count);
        set(drive, ATTR_NAME_STATUS, c.driveStatus);
        // Applied to the drive and not to the controller, so the filter has to find the controller
        // from a device below it.
        EXPECT_EQ(reasonOf(Operations::FilterConfiguredController().Apply(drive)), c.reason);
    }
}

} // namespace
