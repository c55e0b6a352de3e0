// What a write answers when one of its reads is refused, through the operations as a management
// program calls them: it names the device whose read it was, not the array just planned or the cage
// that the request went through; and a read of a step that goes on without it (the volume signature
// of a new logical drive) changes nothing of the answer. Each read refused in turn, in the three
// ways a request fails.
#include "tests/operations/configuration/ArrayCreationScene.h"
#include "tests/operations/configuration/ConfigurationScene.h"
#include "tests/operations/configuration/ControllerConfiguration.h"
#include "tests/operations/configuration/WholeLibraryScene.h"
#include "tests/support/DiscoveryScene.h"
#include "tests/support/FaultSweep.h"
#include "tests/support/ModuleStateReset.h"
#include "tests/support/RefusedRequestDevice.h"
#include "tests/support/WriteFaultSweep.h"

#include "operations/common/StorageVocabulary.h"
#include "operations/configuration/AutoConfigurationVocabulary.h"
#include "operations/configuration/Vocabulary.h"
#include "operations/configuration/WriteAutoConfigureStorage.h"
#include "operations/configuration/WriteConfigureUnassignedPhysicalDrive.h"

#include "core/Vocabulary.h"
#include "foundation/RecordingClock.h"
#include "platform/ostrel/include/ostrel.h"
#include "platform/ostrel/include/ostrel_sim.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace DiscoveryScene;
using namespace ConfigurationScene;

// The cage of WholeLibraryScene::cageFleet as a host's attach discovers it, in one pass: the writes
// plan arrays of drives 5 to 7 in the tree.
void cageReadOnce()
{
    ModuleStateReset::restore();
    WholeLibraryScene::discoverOnce(WholeLibraryScene::cageFleet());
}

// Six equal drives of ctl0, which automatic configuration lays out as three mirrored arrays, each
// filled with a logical drive.
void sixDrives()
{
    ModuleStateReset::restore();
    ArrayCreationScene::discover(ArrayCreationScene::fleetWith(ArrayCreationScene::equalDrives(6)));
}

Core::OperationReturn autoConfigure()
{
    return perform(firstController(), new Operations::WriteAutoConfigureStorage(),
                   {{ATTR_NAME_RAID, ATTR_VALUE_RAID_1}});
}

Core::OperationReturn configureUnassignedDrives()
{
    return perform(firstController(), new Operations::WriteConfigureUnassignedPhysicalDrive(),
                   {{ATTR_NAME_RAID, ATTR_VALUE_RAID_1}});
}

// The text with which a refusal of the opcode begins.
std::string refusalOf(uint8_t opcode)
{
    char text[16];
    std::snprintf(text, sizeof text, "BMIC 0x%02X ", unsigned{opcode});
    return text;
}

struct Case {
    const char *name;
    std::function<void()> scene;
    std::function<Core::OperationReturn()> write;
    uint8_t opcode;
    // Whether the case is about this request of the opcode (a drive's identify among all of them).
    std::function<bool(const OstrelSim::LogEntry &)> about;
    // How many of those requests are refused in turn, spread over the run.
    std::size_t samples = 9;
};

bool anyOfThem(const OstrelSim::LogEntry &)
{
    return true;
}

// An identify of the device of that number whose unique id carries the tag (",PD:" a physical
// drive, ",S:" a SEP, ",TD:" a tape).
std::function<bool(const OstrelSim::LogEntry &)> identifyOf(const char *tag, int number)
{
    return [tag, number](const OstrelSim::LogEntry &entry) {
        const std::vector<std::string> names = sweep::namesOfRefused(entry);
        const std::string device = attribute(firstController(), ATTR_NAME_UNIQUE_ID) + tag + std::to_string(number);
        return std::find(names.begin(), names.end(), device) != names.end();
    };
}

// Drive 5 is the first unassigned drive of the cage.
const std::function<bool(const OstrelSim::LogEntry &)> drive5 = identifyOf(",PD:", 5);

// The enclosure of WholeLibraryScene::sepAndTapeFleet, whose SEP and tape each reading identifies.
void sepAndTape()
{
    ModuleStateReset::restore();
    WholeLibraryScene::discover(WholeLibraryScene::sepAndTapeFleet());
}

// The occurrences among ctl0's requests of the opcode, in a run of the write without faults, of
// those the case is about.
std::vector<uint32_t> occurrencesOf(const Case &c)
{
    c.scene();
    EXPECT_TRUE(c.write().IsSuccess()) << "the scene does not show it";
    std::vector<uint32_t> chosen;
    const std::vector<OstrelSim::LogEntry> log = OstrelSim::requestLog();
    for (uint32_t occurrence = 0;; ++occurrence) {
        const std::optional<OstrelSim::LogEntry> entry = sweep::bmicRequestAt(log, "ctl0", c.opcode, occurrence);
        if (!entry)
            return chosen;
        if (c.about(*entry))
            chosen.push_back(occurrence);
    }
}

// A write reads the controller's identity and its logical drives a hundred times and more; the
// write sweeps fail each of those requests, so here every n-th of them is enough (the first and the
// last among them) to meet those of each stage.
std::vector<uint32_t> sampled(const std::vector<uint32_t> &occurrences, std::size_t most)
{
    if (occurrences.size() <= most)
        return occurrences;
    std::vector<uint32_t> kept;
    for (std::size_t at = 0; at < most; ++at)
        kept.push_back(occurrences[at * (occurrences.size() - 1) / (most - 1)]);
    return kept;
}

// Each request of the case refused in turn: an answer that names the refusal names the device whose
// read it was (the drive, the controller, the logical drive).
TEST(RefusedRead, NamesTheDeviceWhoseReadItWas)
{
    constexpr uint8_t kIdentifyController = 0x11;
    constexpr uint8_t kSenseConfiguration = 0x50;
    const Case cases[] = {
        {"automatic configuration of a cage, an identify of drive 5", cageReadOnce, autoConfigure,
         sweep::kIdentifyPhysicalDevice, drive5},
        {"configure unassigned drives of a cage, an identify of drive 5", cageReadOnce, configureUnassignedDrives,
         sweep::kIdentifyPhysicalDevice, drive5},
        {"automatic configuration of a cage, the controller's identify", cageReadOnce, autoConfigure,
         kIdentifyController, anyOfThem},
        {"automatic configuration of six drives, a logical drive's configuration read", sixDrives, autoConfigure,
         kSenseConfiguration, anyOfThem},
        // Each reading identifies the SEP and the tape alike: a few of those readings are enough.
        {"automatic configuration beside a SEP, an identify of the SEP", sepAndTape, autoConfigure,
         sweep::kIdentifyPhysicalDevice, identifyOf(",S:", 256), 3},
        {"automatic configuration beside a tape, an identify of the tape", sepAndTape, autoConfigure,
         sweep::kIdentifyPhysicalDevice, identifyOf(",TD:", 8), 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint32_t> occurrences = sampled(occurrencesOf(c), c.samples);
        ASSERT_FALSE(occurrences.empty()) << "the write sends no such request";
        std::size_t named = 0;
        for (std::size_t at = 0; at < occurrences.size(); ++at) {
            const sweep::FaultKind kind = sweep::kindByTurns(at);
            SCOPED_TRACE("request " + std::to_string(occurrences[at]) + ", " + sweep::kindName(kind));
            c.scene();
            sweep::injectAt({"ctl0", OSTREL_CONTROL_BMIC, c.opcode}, occurrences[at], kind);
            const Core::OperationReturn result = c.write();
            OstrelSim::clearFaults();
            if (text(result, ATTR_NAME_REFUSED_READ).rfind(refusalOf(c.opcode), 0) != 0)
                continue;
            ++named;
            const std::optional<OstrelSim::LogEntry> refused =
                sweep::bmicRequestAt(OstrelSim::requestLog(), "ctl0", c.opcode, occurrences[at]);
            ASSERT_TRUE(refused);
            const std::vector<std::string> names = sweep::namesOfRefused(*refused);
            const std::string device = text(result, ATTR_NAME_REFUSED_DEVICE);
            EXPECT_NE(std::find(names.begin(), names.end(), device), names.end()) << device;
        }
        EXPECT_GT(named, 0u) << "no answer names a refused read of the case";
    }
}

// The controller of 64/256 drives, configured with spares: its first pass plans an array on drives
// that no reading has identified since. The first identify of drive 130, refused in each of the
// three ways, stops the write naming that identify and the drive, not the array the write planned
// on it, which it takes back.
TEST(RefusedRead, OfADrivesIdentifyNamesTheDriveNotTheArrayPlannedOnIt)
{
    const auto scene = [] {
        ModuleStateReset::restore();
        ArrayCreationScene::discover(WholeLibraryScene::largeControllerFleet());
    };
    const auto write = [] {
        return perform(firstController(), new Operations::WriteConfigureUnassignedPhysicalDrive(),
                       {{ATTR_NAME_RAID, ATTR_VALUE_RAID_1}, {ATTR_NAME_ASSIGN_SPARE, ATTR_VALUE_ASSIGN_SPARE_TRUE}});
    };
    const std::vector<uint32_t> occurrences =
        occurrencesOf({"", scene, write, sweep::kIdentifyPhysicalDevice, identifyOf(",PD:", 130)});
    ASSERT_FALSE(occurrences.empty()) << "the write does not identify drive 130";
    for (const sweep::FaultKind kind :
         {sweep::FaultKind::LibraryError, sweep::FaultKind::CheckCondition, sweep::FaultKind::CommandStatus}) {
        SCOPED_TRACE(sweep::kindName(kind));
        scene();
        sweep::injectAt({"ctl0", OSTREL_CONTROL_BMIC, sweep::kIdentifyPhysicalDevice}, occurrences.front(), kind);

        const Core::OperationReturn result = write();

        OstrelSim::clearFaults();
        EXPECT_EQ(text(result, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_FAILURE);
        EXPECT_EQ(text(result, ATTR_NAME_REFUSED_READ).rfind(refusalOf(sweep::kIdentifyPhysicalDevice), 0), 0u)
            << text(result, ATTR_NAME_REFUSED_READ);
        EXPECT_EQ(text(result, ATTR_NAME_REFUSED_DEVICE),
                  attribute(firstController(), ATTR_NAME_UNIQUE_ID) + ",PD:130");
    }
}

// The volume signature step of each logical drive that automatic configuration makes reads the
// drive's first block and writes it back: each of those requests refused in turn, the write goes on
// and answers as the whole run does, having made the same logical drives.
TEST(RefusedRead, OfTheVolumeSignatureStepChangesNothingOfTheAnswer)
{
    constexpr uint8_t kReadBlock = 0x20;
    constexpr uint8_t kWriteBlock = 0x30;
    // The signature of a new logical drive is made from the time.
    Common::RecordingClock clock;
    const sweep::WriteCase write{"automatic configuration", sixDrives, autoConfigure};
    sixDrives();
    const sweep::Performed whole = sweep::performRecording(write);
    ASSERT_TRUE(whole.succeeded) << "the scene does not show it";
    reenumerate();
    const std::set<std::string> made = ControllerConfiguration::logicalDriveNumbers();
    for (const uint8_t opcode : {kReadBlock, kWriteBlock}) {
        const std::vector<uint32_t> occurrences = occurrencesOf({"", sixDrives, autoConfigure, opcode, anyOfThem});
        ASSERT_FALSE(occurrences.empty()) << "the write sends no opcode " << unsigned{opcode};
        for (std::size_t at = 0; at < occurrences.size(); ++at) {
            const sweep::FaultKind kind = sweep::kindByTurns(at);
            SCOPED_TRACE("opcode " + std::to_string(opcode) + ", request " + std::to_string(occurrences[at]) + ", " +
                         sweep::kindName(kind));
            sixDrives();
            sweep::injectAt({"ctl0", OSTREL_CONTROL_BMIC, opcode}, occurrences[at], kind);
            const sweep::Performed performed = sweep::performRecording(write);
            OstrelSim::clearFaults();
            EXPECT_TRUE(performed.succeeded) << text(performed.result, ATTR_NAME_REFUSED_READ);
            EXPECT_EQ(sweep::recordsButBlockWrites(performed.records), sweep::recordsButBlockWrites(whole.records));
            reenumerate();
            EXPECT_EQ(ControllerConfiguration::logicalDriveNumbers(), made);
        }
    }
}

} // namespace
