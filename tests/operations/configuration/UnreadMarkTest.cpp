// The marks of reads that failed, through the operations as a management program calls them: a
// storage system whose information read failed, and a mark that outlives the number its device had
// at the read. Each fault in the three ways a request fails, at the first discovery and at a
// reenumeration after a healthy one; the library's own refresh reads the tree after a refusal.
#include "tests/operations/configuration/ArrayCreationScene.h"
#include "tests/operations/configuration/ArrayResizeScene.h"
#include "tests/operations/configuration/ConfigurationScene.h"
#include "tests/operations/configuration/ControllerConfiguration.h"
#include "tests/operations/configuration/LogicalDriveFleet.h"
#include "tests/operations/configuration/WholeLibraryScene.h"
#include "tests/support/DiscoveryScene.h"
#include "tests/support/FaultSweep.h"
#include "tests/support/ModuleStateReset.h"

#include "operations/configuration/WriteAutoConfigureStorage.h"
#include "operations/configuration/WriteDeleteLogicalDrive.h"
#include "operations/configuration/WriteExpandArray.h"
#include "operations/configuration/WriteRenumberLogicalDrive.h"

#include "core/Vocabulary.h"
#include "operations/common/ControllerVocabulary.h"
#include "operations/common/StorageVocabulary.h"
#include "operations/configuration/ArrayResizeVocabulary.h"
#include "operations/configuration/AutoConfigurationVocabulary.h"
#include "operations/configuration/Vocabulary.h"
#include "platform/ostrel/include/ostrel.h"
#include "platform/ostrel/include/ostrel_sim.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace DiscoveryScene;
using namespace ConfigurationScene;
using ControllerConfiguration::configuration;
using ControllerConfiguration::writesSent;
using LogicalDriveFleet::logicalDrive;

constexpr uint8_t kIdentifyController = 0x11;
constexpr uint8_t kIdentifyPhysicalDrive = 0x15;
constexpr sweep::FaultKind kKinds[] = {sweep::FaultKind::LibraryError, sweep::FaultKind::CheckCondition,
                                       sweep::FaultKind::CommandStatus};

enum class When { FirstDiscovery, Reenumeration };

const char *whenName(When when)
{
    return when == When::FirstDiscovery ? "at the first discovery" : "at a reenumeration after a healthy one";
}

// A new process's discovery of the scene in which the fault meets the reads, at the first discovery
// or at a plain reenumeration after a healthy one; the faults are gone and the log empty after.
void discoverWith(const std::function<void()> &scene, const std::function<void()> &fault, When when)
{
    ModuleStateReset::restore();
    if (when == When::FirstDiscovery) {
        afterNextLoad(fault);
        scene();
    } else {
        scene();
        fault();
        reenumerate();
    }
    OstrelSim::clearFaults();
    OstrelSim::clearRequestLog();
}

void enclosureBoxScene()
{
    WholeLibraryScene::discover(WholeLibraryScene::enclosureBoxFleet());
}

void pairedBoxScene()
{
    WholeLibraryScene::discover(WholeLibraryScene::pairedBoxFleet());
}

Core::DevicePtr storageSystem()
{
    return deviceWith(ATTR_VALUE_TYPE_STORAGE_SYSTEM, ATTR_NAME_CHASSIS_SERIAL_NUMBER, "BOX1");
}

std::pair<const char *, std::string> driveNamed(int number)
{
    return {ATTR_NAME_UNIQUE_ID, ArrayResizeScene::physicalDriveId(number)};
}

Core::OperationReturn deleteLogicalDrive0()
{
    return perform(LogicalDriveFleet::logicalDriveDevice(0), new Operations::WriteDeleteLogicalDrive());
}

Core::OperationReturn expandArrayOfLogicalDrive0()
{
    return perform(ArrayResizeScene::arrayOf(0), new Operations::WriteExpandArray(),
                   {{ATTR_NAME_EXPAND_TYPE, ATTR_VALUE_EXPAND_TYPE_ORIGINAL}, driveNamed(2), driveNamed(3)});
}

// The data of the last 0x54 that either of the box's controllers took.
std::vector<uint8_t> changeSent()
{
    constexpr uint8_t kChangeConfiguration = 0x54;
    std::vector<uint8_t> sent = lastDataOut("box0", kChangeConfiguration);
    const std::vector<uint8_t> standby = lastDataOut("box1", kChangeConfiguration);
    sent.insert(sent.end(), standby.begin(), standby.end());
    return sent;
}

struct Written {
    Core::OperationReturn result;
    std::vector<std::string> writes;
    std::vector<uint8_t> change;
};

Written write(const std::function<Core::OperationReturn()> &operation)
{
    OstrelSim::clearRequestLog();
    Written written;
    written.result = operation();
    written.writes = writesSent();
    written.change = changeSent();
    return written;
}

// The position among box0's IDENTIFY CONTROLLER requests of the one that the box's own information
// read sends (its cache read follows it) in a fault-free discovery, or reenumeration after one.
std::optional<uint32_t> boxReadIdentify(const std::function<void()> &scene, When when)
{
    constexpr uint8_t kSenseCache = 0xC1;
    std::vector<uint8_t> sent;
    const auto tap = [&sent] {
        OstrelSim::setRequestTap([&sent](const OstrelSim::LogEntry &entry) {
            if (entry.function == OstrelSim::Function::ControlObject && entry.device == "box0" &&
                entry.code == OSTREL_CONTROL_BMIC)
                sent.push_back(entry.opcode);
        });
    };
    discoverWith(scene, tap, when);
    OstrelSim::setRequestTap({});
    uint32_t identifies = 0;
    for (std::size_t at = 0; at + 1 < sent.size(); ++at) {
        if (sent[at] != kIdentifyController)
            continue;
        if (sent[at + 1] == kSenseCache)
            return identifies;
        ++identifies;
    }
    return std::nullopt;
}

struct BoxCase {
    const char *name;
    std::function<void()> scene;
    std::function<Core::OperationReturn()> write;
};

// A box whose information read's IDENTIFY CONTROLLER failed shows no count of its drives: a write
// that plans from them (the 0x54 carries the box's physical-drive count) does what it does on the
// whole box, record for record, or sends nothing and names the read and the box. Asked again, with
// the tree read by the library's own refresh only, it does the whole job. The three ways a request
// fails take turns.
TEST(UnreadMark, AWriteOnAStorageSystemWhoseInformationReadFailedSendsTheWholeTreesRecordOrNothing)
{
    const BoxCase cases[] = {
        {"delete logical drive 0 of a box with an enclosure", enclosureBoxScene, deleteLogicalDrive0},
        {"expand the array of logical drive 0 of a box with an enclosure", enclosureBoxScene,
         expandArrayOfLogicalDrive0},
        {"delete logical drive 0 of a box of two controllers", pairedBoxScene, deleteLogicalDrive0},
        {"expand the array of logical drive 0 of a box of two controllers", pairedBoxScene, expandArrayOfLogicalDrive0},
    };
    std::size_t turn = 0;
    for (const BoxCase &c : cases) {
        SCOPED_TRACE(c.name);
        ModuleStateReset::restore();
        c.scene();
        const Written whole = write(c.write);
        ASSERT_EQ(text(whole.result, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS) << "the scene does not show it";
        ASSERT_FALSE(whole.change.empty()) << "the write sends no 0x54";
        for (const When when : {When::FirstDiscovery, When::Reenumeration}) {
            const std::optional<uint32_t> identify = boxReadIdentify(c.scene, when);
            ASSERT_TRUE(identify) << "the box's information read sends no identify";
            const sweep::FaultKind kind = kKinds[turn++ % std::size(kKinds)];
            SCOPED_TRACE(std::string(whenName(when)) + ", " + sweep::kindName(kind));
            discoverWith(
                c.scene,
                [&] {
                    sweep::injectAt({"box0", OSTREL_CONTROL_BMIC, kIdentifyController}, *identify, kind);
                },
                when);
            ASSERT_NE(storageSystem().get(), nullptr);
            // The counts read by a healthy discovery before stay published.
            if (when == When::FirstDiscovery)
                EXPECT_FALSE(storageSystem()->HasAttribute(ATTR_NAME_PHYSICAL_DRIVE_COUNT));
            const Written partial = write(c.write);
            if (text(partial.result, ATTR_NAME_STATUS) == ATTR_VALUE_STATUS_SUCCESS) {
                EXPECT_EQ(partial.change, whole.change);
                continue;
            }
            EXPECT_EQ(partial.writes, std::vector<std::string>{});
            EXPECT_EQ(text(partial.result, ATTR_NAME_REFUSED_READ), "storage system: read failed");
            EXPECT_EQ(text(partial.result, ATTR_NAME_REFUSED_DEVICE), attribute(storageSystem(), ATTR_NAME_UNIQUE_ID));
            const Written again = write(c.write);
            EXPECT_EQ(text(again.result, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS) << "asked again";
            EXPECT_EQ(again.change, whole.change) << "asked again";
        }
    }
}

// ctl0 with logical drive 0 on drives 0 and 1 (array 0), 5 on drives 2 and 3 (array 1), and drives 4
// and 5 unassigned.
void twoArraysScene()
{
    WholeLibraryScene::discover(simctl001With(R"(, "logicalDrives": [)" + logicalDrive(0, "[0, 1]", 2, 0) + ", " +
                                              logicalDrive(5, "[2, 3]", 2, 0) + R"(], "physicalDrives": [)" +
                                              LogicalDriveFleet::physicalDrives(6) + "]"));
}

Core::OperationReturn renumberLogicalDrive0To9()
{
    return perform(LogicalDriveFleet::logicalDriveDevice(0), new Operations::WriteRenumberLogicalDrive(),
                   {{ATTR_NAME_DRIVE_NUMBER, "9"}});
}

struct RenumberedCase {
    const char *name;
    uint8_t opcode;
    std::optional<uint32_t> index;
    std::optional<uint32_t> parameter;
};

// Every request of the case that ctl0 is sent, failed the same way.
std::function<void()> everyRequest(const RenumberedCase &c, sweep::FaultKind kind)
{
    return [=] {
        OstrelSim::Fault fault = sweep::faultOf({"ctl0", OSTREL_CONTROL_BMIC, c.opcode}, kind);
        fault.match.index = c.index;
        fault.match.parameter = c.parameter;
        fault.times = OstrelSim::kAlways;
        OstrelSim::injectFault(fault);
    };
}

struct RenumberedWrite {
    const char *name;
    std::function<Core::OperationReturn()> write;
};

// A read that failed marks the device it read by the number the device had then. Logical drive 0
// renumbered to 9 puts its array after the other, and a healthy reenumeration reads both arrays
// under their new numbers: the mark went with its device and its answered read, so every write
// does what it does on the whole tree. The three ways a request
// fails take turns.
TEST(UnreadMark, AMarkGoesWithItsDeviceWhenTheDeviceIsNumberedAnew)
{
    // The identify carries the drive's number in the top byte of its parameter.
    const RenumberedCase cases[] = {
        {"every identify of drive 2 of array 1", kIdentifyPhysicalDrive, std::nullopt, 2U << 24},
    };
    const RenumberedWrite writes[] = {
        {"delete logical drive 5",
         [] { return perform(LogicalDriveFleet::logicalDriveDevice(5), new Operations::WriteDeleteLogicalDrive()); }},
        {"automatic configuration",
         [] {
             return perform(firstController(), new Operations::WriteAutoConfigureStorage(),
                            {{ATTR_NAME_RAID, ATTR_VALUE_RAID_1}});
         }},
    };
    std::size_t turn = 0;
    for (const RenumberedWrite &w : writes) {
        SCOPED_TRACE(w.name);
        ModuleStateReset::restore();
        twoArraysScene();
        ASSERT_EQ(text(renumberLogicalDrive0To9(), ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);
        reenumerate();
        const Written whole = write(w.write);
        ASSERT_EQ(text(whole.result, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS) << "the scene does not show it";
        for (const RenumberedCase &c : cases) {
            for (const When when : {When::FirstDiscovery, When::Reenumeration}) {
                const sweep::FaultKind kind = kKinds[turn++ % std::size(kKinds)];
                SCOPED_TRACE(std::string(c.name) + ", " + whenName(when) + ", " + sweep::kindName(kind));
                discoverWith(twoArraysScene, everyRequest(c, kind), when);
                ASSERT_EQ(text(renumberLogicalDrive0To9(), ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);
                reenumerate();
                const Written partial = write(w.write);
                EXPECT_EQ(text(partial.result, ATTR_NAME_REFUSED_READ), "(absent)");
                EXPECT_EQ(partial.writes, whole.writes);
            }
        }
    }
}

// ctl0 of 64 logical and 256 physical drives: logical drive 0 on drives 0 and 1 with spare 4, 5 on
// drives 2 and 3, and drives 5 to 7, 130 and 131 unassigned; the writes that lay out unassigned
// drives and fill arrays offered.
void manyDrivesScene()
{
    std::vector<ArrayCreationScene::Drive> drives = ArrayCreationScene::equalDrives(8);
    for (int number : {130, 131})
        drives.push_back({number, "SAS", 1000000});
    ArrayCreationScene::discover(ArrayCreationScene::fleetWith(
        drives, logicalDrive(0, "[0, 1]", 2, 0, 1, R"(, "spares": [4])") + ", " + logicalDrive(5, "[2, 3]", 2, 0),
        R"(, "maxLogicalDrives": 64, "maxPhysicalDrives": 256)"));
}

Core::OperationReturn autoConfigure()
{
    return perform(firstController(), new Operations::WriteAutoConfigureStorage(),
                   {{ATTR_NAME_RAID, ATTR_VALUE_RAID_1}});
}

bool isControlOf(const OstrelSim::LogEntry &entry, uint8_t opcode)
{
    return entry.function == OstrelSim::Function::ControlObject && entry.device == "ctl0" &&
           entry.code == OSTREL_CONTROL_BMIC && entry.opcode == opcode;
}

// The positions among ctl0's IDENTIFY CONTROLLER requests of the log of those that creating the
// logical drive sends: after the reading of the tree before it (whose last requests identify
// physical drives), up to its own set.
std::vector<uint32_t> identifiesCreating(const std::vector<OstrelSim::LogEntry> &log, uint16_t number)
{
    constexpr uint8_t kSetConfiguration = 0x51;
    std::vector<uint32_t> creating;
    uint32_t identifies = 0;
    for (const OstrelSim::LogEntry &entry : log) {
        if (isControlOf(entry, kIdentifyPhysicalDrive))
            creating.clear();
        if (isControlOf(entry, kSetConfiguration) && entry.bmicIndex == number)
            return creating;
        if (isControlOf(entry, kIdentifyController))
            creating.push_back(identifies++);
    }
    return {};
}

// The requests of the log after ctl0's occurrence-th IDENTIFY CONTROLLER that change a device.
std::vector<std::string> writesAfterIdentify(uint32_t occurrence)
{
    std::vector<OstrelSim::LogEntry> log = OstrelSim::requestLog();
    uint32_t identifies = 0;
    auto after = log.begin();
    while (after != log.end() && !(isControlOf(*after, kIdentifyController) && identifies++ == occurrence))
        ++after;
    std::vector<std::string> writes;
    for (auto entry = after; entry != log.end(); ++entry)
        if (entry->function == OstrelSim::Function::ControlObject && entry->direction != 1 && entry->opcode != 0x02)
            writes.push_back(std::to_string(entry->opcode) + " index " + std::to_string(entry->bmicIndex));
    return writes;
}

std::string joined(const std::vector<std::string> &numbers)
{
    std::string text;
    for (const std::string &number : numbers)
        text += (text.empty() ? "" : ", ") + number;
    return text;
}

// Automatic configuration creates a logical drive on each array it lays out; the create reads the
// controller's count of configured drives for itself. Refused, that read ends the write before its
// next request: nothing is planned from a count taken for 0, and the answer names the read, the
// controller, and every logical drive the write made before it.
TEST(UnreadMark, AWritesOwnReadThatFailsStopsItAndTheAnswerNamesWhatItMade)
{
    ModuleStateReset::restore();
    manyDrivesScene();
    const std::set<std::string> before = ControllerConfiguration::logicalDriveNumbers();
    OstrelSim::clearRequestLog();
    ASSERT_EQ(text(autoConfigure(), ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);
    const std::vector<uint32_t> creating = identifiesCreating(OstrelSim::requestLog(), 4);
    ASSERT_GE(creating.size(), 2u) << "the write creates no logical drive 4";
    // The reads of the create's offer and arguments come first, its own last.
    struct Failed {
        uint32_t occurrence;
        When when;
        sweep::FaultKind kind;
    };
    const Failed rows[] = {
        {creating.front(), When::FirstDiscovery, sweep::FaultKind::LibraryError},
        {creating[creating.size() - 2], When::Reenumeration, sweep::FaultKind::CheckCondition},
        {creating.back(), When::FirstDiscovery, sweep::FaultKind::CommandStatus},
    };
    for (const Failed &row : rows) {
        SCOPED_TRACE("identify " + std::to_string(row.occurrence) + ", " + whenName(row.when) + ", " +
                     sweep::kindName(row.kind));
        discoverWith(
            manyDrivesScene, [] {}, row.when);
        sweep::injectAt({"ctl0", OSTREL_CONTROL_BMIC, kIdentifyController}, row.occurrence, row.kind);
        const Core::OperationReturn result = autoConfigure();
        EXPECT_EQ(writesAfterIdentify(row.occurrence), std::vector<std::string>{});
        EXPECT_EQ(text(result, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_FAILURE);
        EXPECT_NE(text(result, ATTR_NAME_REFUSED_READ), "(absent)");
        // The controller's own identify names the controller, whichever device the create went through.
        EXPECT_EQ(text(result, ATTR_NAME_REFUSED_DEVICE), attribute(firstController(), ATTR_NAME_UNIQUE_ID));
        OstrelSim::clearFaults();
        ArrayResizeScene::rediscover();
        std::vector<std::string> made;
        for (const std::string &number : ControllerConfiguration::logicalDriveNumbers())
            if (!before.contains(number))
                made.push_back(number);
        EXPECT_FALSE(made.empty());
        EXPECT_EQ(text(result, ATTR_NAME_DRIVE_NUMBER), joined(made));
    }
}

// The positions, among ctl0's requests of the opcode in a fault-free discovery of the scene, of
// those at the index.
std::vector<uint32_t> occurrencesAt(const std::function<void()> &scene, uint8_t opcode, uint16_t index)
{
    std::vector<uint32_t> occurrences;
    uint32_t seen = 0;
    afterNextLoad([&] {
        OstrelSim::setRequestTap([&](const OstrelSim::LogEntry &entry) {
            if (!isControlOf(entry, opcode))
                return;
            if (entry.bmicIndex == index)
                occurrences.push_back(seen);
            ++seen;
        });
    });
    ModuleStateReset::restore();
    scene();
    OstrelSim::setRequestTap({});
    return occurrences;
}

// A logical drive's own status read that fails leaves the drive without its status, and its mark:
// each status read of logical drive 0 in the discovery fails in turn, and deleting logical drive 5
// does what it does on the whole tree or sends nothing and names a read; the drive's own read is
// among those named.
TEST(UnreadMark, ALogicalDrivesOwnStatusReadThatFailsLeavesItsMark)
{
    const auto deleteLogicalDrive5 = [] {
        return perform(LogicalDriveFleet::logicalDriveDevice(5), new Operations::WriteDeleteLogicalDrive());
    };
    ModuleStateReset::restore();
    twoArraysScene();
    const Written whole = write(deleteLogicalDrive5);
    ASSERT_EQ(text(whole.result, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS) << "the scene does not show it";
    const std::vector<uint32_t> occurrences = occurrencesAt(twoArraysScene, LogicalDriveFleet::kSenseStatus, 0);
    ASSERT_FALSE(occurrences.empty());
    std::set<std::string> named;
    for (std::size_t at = 0; at < occurrences.size(); ++at) {
        const sweep::FaultKind kind = kKinds[at % std::size(kKinds)];
        SCOPED_TRACE("status read " + std::to_string(at) + ", " + sweep::kindName(kind));
        discoverWith(
            twoArraysScene,
            [&] {
                sweep::injectAt({"ctl0", OSTREL_CONTROL_BMIC, LogicalDriveFleet::kSenseStatus}, occurrences[at], kind);
            },
            When::FirstDiscovery);
        const Written partial = write(deleteLogicalDrive5);
        if (text(partial.result, ATTR_NAME_STATUS) == ATTR_VALUE_STATUS_SUCCESS) {
            EXPECT_EQ(partial.writes, whole.writes);
            continue;
        }
        EXPECT_EQ(partial.writes, std::vector<std::string>{});
        named.insert(text(partial.result, ATTR_NAME_REFUSED_READ));
    }
    EXPECT_TRUE(named.contains("logical drive 0: read failed")) << "no refusal names the drive's own read";
}

} // namespace
