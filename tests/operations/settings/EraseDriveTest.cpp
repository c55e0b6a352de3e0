/*
 * Checks the operations that erase a drive, stop an erase and enable an erased drive, through the
 * 16-bit words they exchange with a simulated controller. An operation first senses the erase
 * states with 0xE5 and then sends a table with 0xE4 in which a single entry is set. The helpers
 * look at both ends: one decodes the last table the controller received, the other senses the
 * words it now reports. Sensing is not passive, since it moves running erases on, so the number
 * and order of senses in a test are part of its expectations. Starting over with discoverDrives()
 * gives a new fleet and an empty request log.
 */
#include "tests/operations/settings/SettingsScene.h"
#include "tests/support/DiscoveryScene.h"

#include "operations/settings/DeviceVocabulary.h"
#include "operations/settings/WriteDeviceBlink.h"
#include "operations/settings/WriteEnableErasedDrive.h"
#include "operations/settings/WriteEraseDrive.h"
#include "operations/settings/WriteStopDriveErase.h"

#include "operations/common/ControllerVocabulary.h"
#include "operations/common/DriveVocabulary.h"
#include "operations/common/OperationVocabulary.h"
#include "operations/common/StorageVocabulary.h"
#include "operations/common/Vocabulary.h"

#include "commands/ControllerCommand.h"
#include "commands/FieldMaps.h"
#include "commands/ReadCommandTraits.h"
#include "core/AttributePublisher.h"
#include "core/Vocabulary.h"
#include "schema/ArrayController.h"
#include "schema/LogicalDrive.h"
#include "schema/PhysicalDrive.h"
#include "schema/Vocabulary.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace SettingsScene;

// ctl0 with physical drives 5, 6 (whose erase ends failed) and 7, of the given size: 256 physical and 64 logical drives give the erase-state table its entries.
void discoverDrives(int maxPhysicalDrives, int maxLogicalDrives)
{
    // Discovery and the physical-drive part are attached before the fleet is enumerated, so that
    // the drives exist as devices when a test looks them up. The log is cleared last, leaving only
    // requests made by the test.
    DiscoveryScene::attachDiscovery();
    attachPhysicalDrives();
    DiscoveryScene::loadFleet(DiscoveryScene::simctl001With(
        R"(, "maxPhysicalDrives": )" + std::to_string(maxPhysicalDrives) + R"(, "maxLogicalDrives": )" +
        std::to_string(maxLogicalDrives) + R"(, "physicalDrives": [{"name": "pd5", "number": 5},
        {"name": "pd6", "number": 6, "eraseEnds": "failed"}, {"name": "pd7", "number": 7}])"));
    DiscoveryScene::reenumerate();
    OstrelSim::clearRequestLog();
}

Core::DevicePtr drive(int number)
{
    return DiscoveryScene::deviceWith(ATTR_VALUE_TYPE_PHYSICAL_DRIVE, ATTR_NAME_DEVICE_NUMBER, std::to_string(number));
}

// The entries of the last erase-state table that ctl0 received, by array: "pd n" and "ld n"
// for each entry that is not 0.
std::map<std::string, uint16_t> sentEntries()
{
    const std::optional<OstrelSim::ControllerState> state = OstrelSim::controllerState("ctl0");
    std::map<std::string, uint16_t> entries;
    // No table received yet gives an empty map, the same result as a table with all entries 0.
    if (!state || !state->lastDataOut.contains(0xE4))
        return entries;
    const std::vector<uint8_t> &table = state->lastDataOut.at(0xE4);
    // Entries are little-endian words: bytes 41 00 read as 0x0041.
    auto word = [&table](std::size_t at) { return static_cast<uint16_t>(table[at] | table[at + 1] << 8); };
    auto dword = [&table](std::size_t at) {
        uint32_t value = 0;
        std::memcpy(&value, table.data() + at, sizeof value);
        return value;
    };
    // The table starts with two 32-bit byte offsets, at 0 for the physical array and at 4 for the
    // logical one, so it must hold at least 8 bytes. The counts 256 and 64 are fixed here and have
    // to match the sizes given to discoverDrives().
    const std::pair<const char *, std::pair<uint32_t, uint32_t>> arrays[] = {{"pd ", {dword(0), 256}},
                                                                             {"ld ", {dword(4), 64}}};
    for (const auto &[prefix, array] : arrays) {
        // Entry n lies at the array's offset plus 2n, so drive 5 is 10 bytes in. The bound tests
        // the entry's second byte, which keeps word() inside a table that ends early.
        for (uint32_t n = 0; n < array.second && array.first + 2 * n + 1 < table.size(); ++n) {
            if (word(array.first + 2 * n) != 0)
                entries[prefix + std::to_string(n)] = word(array.first + 2 * n);
        }
    }
    return entries;
}

// The erase words of physical drives 5 and 6 as one sense of the controller answers them (a
// sense moves an erase on).
std::vector<uint16_t> eraseWordsNow()
{
    // Sends one real sense to the controller, so calling this twice gives different words while an
    // erase runs. Without an array controller the result is empty and any comparison with two
    // words fails.
    auto *controller = dynamic_cast<Schema::ArrayController *>(DiscoveryScene::firstController().get());
    if (controller == nullptr)
        return {};
    SenseControllerCommand<SenseDriveEraseProgressTrait> sense(0, 0);
    BMICDevice &facet = *controller;
    EXPECT_TRUE(sense.execute(facet));
    const PhysicalDriveEraseStates words(facet, sense.payload());
    return {words[5], words[6]};
}

// A logical drive of the number put below ctl0 by hand, as logical-drive discovery would.
Core::DevicePtr logicalDriveBelowController(unsigned short number)
{
    Core::DevicePtr drive(new Schema::LogicalDrive(number, OstrelDeviceRecord(), false, ""));
    // The link to the controller is what ties the hand-made drive to ctl0, where its erase table
    // is expected to arrive.
    DiscoveryScene::firstController()->AddChildDevice(drive);
    return drive;
}

Core::OperationReturn erase(const Core::DevicePtr &device, const Arguments &arguments)
{
    return perform(device, Core::DeviceOperationPtr(new Operations::WriteEraseDrive()), arguments);
}

// The expected words follow from the cases: bit 0 is set, the pattern less one is counted in steps
// of 0x20, and delete adds 0x8000. Pattern 4 gives 3 * 0x20 + 1 = 0x0061, and with delete 0x8061.
// An unknown pattern text falls back to pattern 2, 0x0021, and is not refused.
TEST(EraseDriveTest, SendsOneEntryWithThePatternAndTheDeleteBit)
{
    struct Case {
        const char *name;
        const char *type;
        Arguments arguments;
        std::map<std::string, uint16_t> entries;
    };
    const Case cases[] = {
        {"pattern 3",
         ATTR_VALUE_TYPE_PHYSICAL_DRIVE,
         {{ATTR_NAME_ERASE_PATTERN, ATTR_VALUE_ERASE_PATTERN_3}},
         {{"pd 5", 0x0041}}},
        {"a logical drive, pattern 1 with delete",
         ATTR_VALUE_TYPE_LOGICAL_DRIVE,
         {{ATTR_NAME_ERASE_PATTERN, ATTR_VALUE_ERASE_PATTERN_1},
          {ATTR_NAME_ERASE_WITH_DELETE, ATTR_VALUE_ERASE_WITH_DELETE_TRUE}},
         {{"ld 2", 0x8001}}},
        {"a text of no pattern is pattern 2",
         ATTR_VALUE_TYPE_PHYSICAL_DRIVE,
         {{ATTR_NAME_ERASE_PATTERN, "ATTR_VALUE_ERASE_PATTERN_9"}},
         {{"pd 5", 0x0021}}},
        {"delete on a physical drive too",
         ATTR_VALUE_TYPE_PHYSICAL_DRIVE,
         {{ATTR_NAME_ERASE_PATTERN, ATTR_VALUE_ERASE_PATTERN_4},
          {ATTR_NAME_ERASE_WITH_DELETE, ATTR_VALUE_ERASE_WITH_DELETE_TRUE}},
         {{"pd 5", 0x8061}}},
        {"delete false",
         ATTR_VALUE_TYPE_PHYSICAL_DRIVE,
         {{ATTR_NAME_ERASE_PATTERN, ATTR_VALUE_ERASE_PATTERN_4},
          {ATTR_NAME_ERASE_WITH_DELETE, ATTR_VALUE_ERASE_WITH_DELETE_FALSE}},
         {{"pd 5", 0x0061}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new fleet for each case, so that neither an earlier erase nor its requests show up in
        // the next one.
        discoverDrives(256, 64);
        const Core::DevicePtr target =
            std::string(c.type) == ATTR_VALUE_TYPE_PHYSICAL_DRIVE ? drive(5) : logicalDriveBelowController(2);
        ASSERT_NE(target.get(), nullptr);
        const Core::OperationReturn result = erase(target, c.arguments);
        EXPECT_EQ(text(result, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);
        // The sense reads the length of the table first, then the table.
        EXPECT_EQ(DiscoveryScene::bmicOpcodesTo("ctl0"), (std::vector<uint8_t>{0xE5, 0xE5, 0xE4}));
        // Comparing the whole map also proves that no other drive's entry was set.
        EXPECT_EQ(sentEntries(), c.entries);
    }
}

// Follows two overlapping erases to different ends, then enables and stops on drive 5. The low
// digit of a word is the state: 1 queued, 2 erasing, 3 completed, 4 failed. The pattern bits stay
// beside it, and the high byte holds the percentage while erasing: 0x3242 is 0x32 = 50 percent,
// pattern 3 (0x40), state 2.
TEST(EraseDriveTest, AnEraseRunsOverLaterSensesAndStopAndEnableSendTheSameEntry)
{
    discoverDrives(256, 64);
    ASSERT_EQ(text(erase(drive(5), {{ATTR_NAME_ERASE_PATTERN, ATTR_VALUE_ERASE_PATTERN_3}}), ATTR_NAME_STATUS),
              ATTR_VALUE_STATUS_SUCCESS);
    ASSERT_EQ(text(erase(drive(6), {{ATTR_NAME_ERASE_PATTERN, ATTR_VALUE_ERASE_PATTERN_2}}), ATTR_NAME_STATUS),
              ATTR_VALUE_STATUS_SUCCESS);
    // Each sense shows the words, then the erases move on: queued, erasing at 50 percent, then
    // completed, or failed where the drive is described so. The second erase's own sense has
    // already moved the first on.
    const std::vector<uint16_t> senses[] = {{0x3242, 0x0021}, {0x0043, 0x3222}, {0x0043, 0x0024}};
    for (const std::vector<uint16_t> &words : senses)
        EXPECT_EQ(eraseWordsNow(), words);

    // The casts give both elements the same pointer type, which the braced list needs to be
    // deduced. Each operation is handed to a DeviceOperationPtr below, so its name is taken before
    // that.
    for (auto *operation : {static_cast<Core::DeviceOperation *>(new Operations::WriteEnableErasedDrive()),
                            static_cast<Core::DeviceOperation *>(new Operations::WriteStopDriveErase())}) {
        SCOPED_TRACE(operation->GetName().c_str());
        OstrelSim::clearRequestLog();
        const Core::OperationReturn result = drive(5)->Perform(Core::DeviceOperationPtr(operation));
        EXPECT_EQ(text(result, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);
        // Drive 6 still reports 0x0024 here, yet only drive 5 has an entry: the sensed words are
        // not copied into the table that is sent.
        EXPECT_EQ(sentEntries(), (std::map<std::string, uint16_t>{{"pd 5", 0x0002}}));
    }
    // Enabling has reset drive 5's word to 0, while the failed word of drive 6 is untouched.
    EXPECT_EQ(eraseWordsNow(), (std::vector<uint16_t>{0, 0x0024})) << "enabled after its erase completed";
}

// A controller of 256 physical drives answers the erase states and the maintenance table longer
// than their records: a first erase and blink whose probes were refused leave nothing behind; the
// erase, enable and blink after them answer and send as in a process that never met the refusals.
TEST(EraseDriveTest, RefusedProbesOfTheEraseStatesAndTheBlinkTableChangeNoLaterCall)
{
    // Collects what a run can observe. The struct has no comparison of its own, so fields() ties
    // its members into a tuple of references, valid as long as the object lives.
    struct Seen {
        std::vector<std::string> statuses;
        std::vector<std::map<std::string, uint16_t>> entries;
        std::vector<std::vector<uint16_t>> words;
        std::vector<uint16_t> blinking;
        auto fields() const { return std::tie(statuses, entries, words, blinking); }
    };
    const auto blink = [] {
        return perform(drive(7), Core::DeviceOperationPtr(new Operations::WriteDeviceBlink()),
                       {{ATTR_NAME_BLINK_INTERVAL, "30"}});
    };
    const auto run = [&blink](bool refused) {
        discoverDrives(256, 64);
        if (refused) {
            // One refusal is set for each opcode, and the erase and blink just below must use them
            // up; otherwise they would hit the calls that are recorded afterwards.
            DiscoveryScene::failBmic("ctl0", 0xE5, {5, 0x24, 0}, 1);
            DiscoveryScene::failBmic("ctl0", 0x17, {5, 0x24, 0}, 1);
            EXPECT_NE(text(erase(drive(5), {{ATTR_NAME_ERASE_PATTERN, ATTR_VALUE_ERASE_PATTERN_3}}), ATTR_NAME_STATUS),
                      ATTR_VALUE_STATUS_SUCCESS);
            EXPECT_NE(text(blink(), ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);
        }
        Seen seen;
        seen.statuses.push_back(
            text(erase(drive(5), {{ATTR_NAME_ERASE_PATTERN, ATTR_VALUE_ERASE_PATTERN_3}}), ATTR_NAME_STATUS));
        seen.entries.push_back(sentEntries());
        // Three senses take the erase from queued through erasing to completed, 0x0041, 0x3242 and
        // 0x0043 for drive 5. The enable that follows thus meets a finished erase.
        for (int sense = 0; sense < 3; ++sense)
            seen.words.push_back(eraseWordsNow());
        seen.statuses.push_back(text(
            drive(5)->Perform(Core::DeviceOperationPtr(new Operations::WriteEnableErasedDrive())), ATTR_NAME_STATUS));
        seen.entries.push_back(sentEntries());
        seen.words.push_back(eraseWordsNow());
        seen.statuses.push_back(text(blink(), ATTR_NAME_STATUS));
        seen.blinking = OstrelSim::controllerState("ctl0")->blinkingDrives;
        return seen;
    };
    const Seen afterRefusals = run(true);
    const Seen fresh = run(false);
    EXPECT_EQ(afterRefusals.fields(), fresh.fields());
    // Equality alone would also hold if both runs failed in the same way, so the three statuses of
    // the second run are required to be success.
    EXPECT_EQ(fresh.statuses, std::vector<std::string>(3, ATTR_VALUE_STATUS_SUCCESS));
}

// Four ways to send no table: a controller too small for erase entries, a refused sense, a missing
// pattern, and a device that is not a drive.
TEST(EraseDriveTest, NothingIsSentWithoutAnEntryOrAfterAFailedSense)
{
    // With 128 physical and 32 logical drives the operations report the feature as unsupported
    // before sending even a sense.
    discoverDrives(128, 32);
    const Core::OperationReturn legacy = erase(drive(5), {{ATTR_NAME_ERASE_PATTERN, ATTR_VALUE_ERASE_PATTERN_2}});
    EXPECT_EQ(text(legacy, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_FAILURE);
    EXPECT_EQ(text(legacy, ATTR_NAME_OPERATION_FAILURE_REASON), ATTR_VALUE_OPERATION_FAILURE_REASON_FEATURE_UNSUPPORTED);
    EXPECT_TRUE(DiscoveryScene::bmicOpcodesTo("ctl0").empty()) << "a controller of legacy size has no entries";
    const Core::OperationReturn stopped =
        drive(5)->Perform(Core::DeviceOperationPtr(new Operations::WriteStopDriveErase()));
    EXPECT_EQ(text(stopped, ATTR_NAME_OPERATION_FAILURE_REASON), ATTR_VALUE_OPERATION_FAILURE_REASON_FEATURE_UNSUPPORTED);
    EXPECT_TRUE(DiscoveryScene::bmicOpcodesTo("ctl0").empty());

    discoverDrives(256, 64);
    DiscoveryScene::failBmic("ctl0", 0xE5);
    const Core::OperationReturn refused = erase(drive(5), {{ATTR_NAME_ERASE_PATTERN, ATTR_VALUE_ERASE_PATTERN_2}});
    EXPECT_NE(text(refused, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);
    EXPECT_EQ(text(refused, ATTR_NAME_SCSI_SENSE_KEY), "5");
    // The table must not go out after a refused sense, and the sense key of that refusal is passed
    // on to the caller.
    EXPECT_FALSE(DiscoveryScene::sentTo("ctl0", 0xE4));

    OstrelSim::clearRequestLog();
    const Core::OperationReturn missing = erase(drive(5), {});
    EXPECT_EQ(text(missing, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_ARGUMENT_MISSING);
    EXPECT_EQ(text(missing, ATTR_NAME_ARGUMENT_NAME), ATTR_NAME_ERASE_PATTERN);
    // The controller is given no pattern either, yet the answer is success and not a missing
    // argument: whether the device is a drive is decided before the arguments are looked at.
    const Core::OperationReturn onController = erase(DiscoveryScene::firstController(), {});
    EXPECT_EQ(text(onController, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);
    // The log was cleared before the call without a pattern, so this covers both that call and the
    // one on the controller.
    EXPECT_TRUE(DiscoveryScene::bmicOpcodesTo("ctl0").empty());
}

// Asks the three filters about one drive while its erase status changes. A completed erase can
// only be enabled; a queued or running one can only be stopped; a failed or aborted one can be
// erased again or stopped, but not enabled.
TEST(EraseDriveTest, EachOperationIsOfferedInTheErasesStatesAsTheTableSays)
{
    discoverDrives(256, 64);
    const Core::DevicePtr controller = DiscoveryScene::firstController();
    // Erase support and the drive's OK status are set by hand and held constant, so the
    // differences between the rows come from the erase status alone.
    Core::AttributePublisher::Publish(
        *controller,
        Core::PrivateAttribute(ATTR_NAME_DRIVE_ERASE_SUPPORTED, Common::Any(ATTR_VALUE_DRIVE_ERASE_SUPPORTED_TRUE)));
    const Core::DevicePtr target = drive(5);
    ASSERT_NE(target.get(), nullptr);
    target->SetAttribute(Core::Attribute(ATTR_NAME_STATUS, ATTR_VALUE_STATUS_OK));
    struct Case {
        const char *eraseStatus; // null: none
        const char *erase;
        const char *stop;
        const char *enable;
    };
    const char *available = "available";
    const char *notFromStatus = ATTR_VALUE_UNAVAILABLE_REASON_PHYSICAL_DRIVE_NOT_ERASEABLE_FROM_STATUS;
    const char *notYet = ATTR_VALUE_UNAVAILABLE_REASON_DRIVE_ERASE_NOT_YET_COMPLETED;
    const Case cases[] = {
        {nullptr, available, ATTR_VALUE_UNAVAILABLE_REASON_DRIVE_ERASE_NOT_RUNNING,
         ATTR_VALUE_UNAVAILABLE_REASON_DRIVE_ERASE_NOT_RUNNING},
        {ATTR_VALUE_ERASE_STATUS_QUEUED_FOR_ERASE, notFromStatus, available, notYet},
        {ATTR_VALUE_ERASE_STATUS_ERASING, notFromStatus, available, notYet},
        {ATTR_VALUE_ERASE_STATUS_COMPLETED, notFromStatus, ATTR_VALUE_UNAVAILABLE_REASON_DRIVE_ERASE_COMPLETED,
         available},
        {ATTR_VALUE_ERASE_STATUS_FAILED, available, available, notYet},
        {ATTR_VALUE_ERASE_STATUS_ABORTED, available, available, notYet},
    };
    // Takes ownership of the raw operation and deletes it once the filter has answered; the answer
    // is held by value and is read after that.
    auto answer = [&target](Core::DeviceOperation *operation) {
        const Core::FilterReturn filter = operation->GetFilter()->Apply(target);
        delete operation;
        return filter.IsAvailable() ? std::string("available") : text(filter, ATTR_NAME_UNAVAILABLE_REASON);
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.eraseStatus == nullptr ? "none" : c.eraseStatus);
        // Removed first, so that the row without a status starts with none and no row inherits the
        // one before it.
        target->RemoveAttribute(ATTR_NAME_ERASE_STATUS);
        if (c.eraseStatus != nullptr)
            target->SetAttribute(Core::Attribute(ATTR_NAME_ERASE_STATUS, c.eraseStatus));
        EXPECT_EQ(answer(new Operations::WriteEraseDrive()), c.erase);
        EXPECT_EQ(answer(new Operations::WriteStopDriveErase()), c.stop);
        EXPECT_EQ(answer(new Operations::WriteEnableErasedDrive()), c.enable);
    }
    // With no erase status left, a failed drive is still refused, for the same reason that a
    // queued, running or completed erase gives.
    target->SetAttribute(Core::Attribute(ATTR_NAME_STATUS, "ATTR_VALUE_STATUS_FAILED"));
    target->RemoveAttribute(ATTR_NAME_ERASE_STATUS);
    EXPECT_EQ(answer(new Operations::WriteEraseDrive()), notFromStatus) << "a failed drive";
}

// The word is saved while the erase is still queued, because the erase's own sense came before its
// table was sent.
TEST(EraseDriveTest, TheSavedStateKeepsTheEraseWord)
{
    discoverDrives(256, 64);
    ASSERT_EQ(text(erase(drive(5), {{ATTR_NAME_ERASE_PATTERN, ATTR_VALUE_ERASE_PATTERN_3}}), ATTR_NAME_STATUS),
              ATTR_VALUE_STATUS_SUCCESS);
    const std::string file = (std::filesystem::path(testing::TempDir()) / "erase-state.json").string();
    ASSERT_TRUE(OstrelSim::saveFleetState(file).ok);
    // Builds the fleet anew, so the word expected below can only come from the saved file. Loading
    // follows discovery, and the controller found here serves for the sense.
    discoverDrives(256, 64);
    ASSERT_TRUE(OstrelSim::loadFleetState(file).ok);
    // The first sense after loading shows drive 5 still queued with pattern 3 and drive 6 without
    // an erase.
    EXPECT_EQ(eraseWordsNow(), (std::vector<uint16_t>{0x0041, 0}));
}

} // namespace
