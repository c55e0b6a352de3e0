// The marks of reads that failed, through the operations as a management program calls them: a
// storage system whose information read failed, and a mark that outlives the number its device had
// at the read. Each fault in the three ways a request fails, at the first discovery and at a
// reenumeration after a healthy one; the library's own refresh reads the tree after a refusal.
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

// The physical drives 0 to count - 1 of an enclosure at box index 0, each in the bay after its number.
std::string drivesInBays(int count)
{
    std::string drives;
    for (int number = 0; number < count; ++number)
        drives += std::string(drives.empty() ? "" : ", ") + R"({"number": )" + std::to_string(number) +
                  R"(, "blocks": 1000000, "boxIndex": 0, "bay": )" + std::to_string(number + 1) + "}";
    return drives;
}

// Logical drives 0 and 1 on the box's drives 0 and 1, 2 on drives 4 and 5.
std::string boxLogicalDrives()
{
    return logicalDrive(0, "[0, 1]", 2, 0) + ", " + logicalDrive(1, "[0, 1]", 2, 8160) + ", " +
           logicalDrive(2, "[4, 5]", 2, 0);
}

// BOX1 behind hba0, its eight drives in the bays of an enclosure.
void enclosureBoxScene()
{
    WholeLibraryScene::discover(R"({"hostBusAdapters": [{"name": "hba0", "remoteDevices": [{"name": "box0",
        "serialNumber": "CTL1", "productId": "QEV2410s", "chassisSerialNumber": "BOX1",
        "enclosures": [{"boxIndex": 0, "bays": 12, "serialNumber": "E0"}], "logicalDrives": [)" +
                                boxLogicalDrives() + R"(], "physicalDrives": [)" + drivesInBays(8) + "]}]}]}");
}

// BOX1 reached through hba0 on the path it prefers and through hba1 on its standby controller, six
// drives.
void pairedBoxScene()
{
    const std::string box = R"("productId": "QEV2410s", "chassisSerialNumber": "BOX1", "logicalDrives": [)" +
                            boxLogicalDrives() + R"(], "physicalDrives": [)" + LogicalDriveFleet::physicalDrives(6) +
                            "]";
    WholeLibraryScene::discover(
        R"({"hostBusAdapters": [{"name": "hba0", "remoteDevices": [{"name": "box0", "serialNumber": "CTL1", )" + box +
        R"(}]}, {"name": "hba1", "remoteDevices": [{"name": "box1", "serialNumber": "CTL2", )" +
        R"("redundancy": {"supportedModes": 3, "mode": 1, "status": 0}, )" + box + "}]}]}");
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

bool isControlOf(const OstrelSim::LogEntry &entry, uint8_t opcode)
{
    return entry.function == OstrelSim::Function::ControlObject && entry.device == "ctl0" &&
           entry.code == OSTREL_CONTROL_BMIC && entry.opcode == opcode;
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
