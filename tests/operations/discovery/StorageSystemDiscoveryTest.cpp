/*
 * Checks how remote paths are gathered into storage systems, using a simulated fleet and counts of
 * the requests sent to each device. A path must first yield a storage system name that the mask
 * admits, then its subsystem information gives the chassis serial number under which it is filed.
 * The first path of a serial number identifies the box, and later ones only add their record.
 * Tests load a fleet, inject faults if needed, and then either build a Collected, whose
 * constructor runs the search, or perform the whole operation on a new root.
 */
#include "FleetScene.h"

#include "operations/common/ControllerVocabulary.h"
#include "operations/discovery/DiscoverStorageSystem.h"
#include "operations/discovery/switches/DiscoveryMask.h"
#include "operations/discovery/switches/SwitchVocabulary.h"

#include "schema/ModRoot.h"
#include "schema/StorageSystem.h"
#include "schema/Vocabulary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// Opcodes that the tests count or make fail. Which device received IDENTIFY_CONTROLLER tells
// through which path a box was identified.
constexpr uint8_t IDENTIFY_CONTROLLER = 0x11;
constexpr uint8_t SENSE_SUBSYSTEM_INFORMATION = 0x66;
constexpr uint8_t SENSE_EXTERNAL_BOX_PARAMETERS = 0x67;

// The next request of the opcode to the named device ends in CHECK CONDITION, ILLEGAL REQUEST.
void failOnce(const char *device, uint8_t opcode)
{
    OstrelSim::Fault fault;
    fault.match.device = device;
    // Device and opcode must both match, so the same request to another path still succeeds.
    fault.match.code = opcode;
    fault.scsiStatus = 2;
    fault.sense = {5, 0x20, 0};
    OstrelSim::injectFault(fault);
}

// The systems that one collection found, owned by the test.
class Collected {
public:
    Collected() { Operations::DiscoverStorageSystem::CollectStorageSystems(systems_); }
    // The map holds plain pointers to systems that the collection allocated, so they are deleted
    // here; pointers taken from operator[] end with this object.
    ~Collected()
    {
        for (auto it = systems_.begin(); it != systems_.end(); ++it)
            delete it->second;
    }

    unsigned count() const { return systems_.size(); }
    Schema::StorageSystem *operator[](const char *chassisSerialNumber)
    {
        // Uses find because the map's own operator[] would insert a null entry for an unknown
        // serial number and so change count().
        auto found = systems_.find(chassisSerialNumber);
        return found == systems_.end() ? nullptr : found->second;
    }

private:
    Schema::StorageSystemMap systems_;
};

// Names come in the order in which the system stores its records; a test that does not care about
// that order sorts them.
std::vector<std::string> recordNames(Schema::StorageSystem &system)
{
    std::vector<std::string> names;
    for (auto it = system.GetDeviceRecords().begin(); it != system.GetDeviceRecords().end(); ++it)
        names.push_back(it->name.c_str());
    return names;
}

// The systems become children of the root here, so the caller only has to hold on to the returned
// pointer and deletes nothing.
Core::DevicePtr discoverUnderNewRoot()
{
    Core::DevicePtr root = (new Schema::ModRoot())->GetSharedThis();
    Core::OperationReturn result = root->Perform(Core::DeviceOperationPtr(new Operations::DiscoverStorageSystem()));
    EXPECT_TRUE(result.IsSuccess());
    return root;
}

using StorageSystemDiscovery = FleetScene;

// Two adapters each lead to a device with serial number BOX1. One system with two records must
// result, and the identify requests to both devices must add up to one, whichever path came first.
TEST_F(StorageSystemDiscovery, PathsToOneBoxMergeIntoOneSystemIdentifiedOnce)
{
    load(R"({"hostBusAdapters": [
        {"name": "hba0", "remoteDevices": [)" +
         remote("pathA", "QEV2410s", "BOX1") + R"(]},
        {"name": "hba1", "remoteDevices": [)" +
         remote("pathB", "QEV2410s", "BOX1") + R"(]}]})");

    Collected systems;

    ASSERT_EQ(systems.count(), 1u);
    Schema::StorageSystem *box = systems["BOX1"];
    ASSERT_NE(box, nullptr);
    std::vector<std::string> names = recordNames(*box);
    // Sorted so that the test does not depend on which path was found first.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"SN-pathA", "SN-pathB"}));
    EXPECT_STREQ(box->GetAttribute(ATTR_NAME_CHASSIS_SERIAL_NUMBER).c_str(), "BOX1");
    EXPECT_STREQ(box->GetAttribute(ATTR_NAME_STORAGE_SYSTEM_NAME).c_str(),
                 ATTR_VALUE_STORAGE_SYSTEM_NAME_HARROW_SAS_LFF);
    // The second path only adds its record.
    EXPECT_EQ(bmicRequests("pathA", IDENTIFY_CONTROLLER) + bmicRequests("pathB", IDENTIFY_CONTROLLER), 1);
}

// Adapters are walked before array controllers: the first path found is the one that identifies
// the box.
TEST_F(StorageSystemDiscovery, ABoxBehindAnAdapterAndAControllerIsIdentifiedThroughTheAdapter)
{
    // The controller stands before the adapter in the JSON, so input order cannot be what makes
    // the adapter's path the identifying one.
    load(R"({"controllers": [{"name": "ctl0", "board": "KOLVISH", "remoteDevices": [)" +
         remote("behindController", "QEV2410s", "BOX1") + R"(]}],
        "hostBusAdapters": [{"name": "hba0", "remoteDevices": [)" +
         remote("behindAdapter", "QEV2410s", "BOX1") + "]}]}");

    Collected systems;

    ASSERT_EQ(systems.count(), 1u);
    EXPECT_EQ(systems["BOX1"]->GetDeviceRecords().size(), 2u);
    EXPECT_EQ(bmicRequests("behindAdapter", IDENTIFY_CONTROLLER), 1);
    EXPECT_EQ(bmicRequests("behindController", IDENTIFY_CONTROLLER), 0);
}

// A path whose subsystem information cannot be read names no box; the walk goes on with the other
// paths, so the box is still found through them.
TEST_F(StorageSystemDiscovery, AnUnreadablePathLeavesTheBoxToItsOtherPaths)
{
    load(R"({"hostBusAdapters": [
        {"name": "hba0", "remoteDevices": [)" +
         remote("pathA", "QEV2410s", "BOX1") + R"(]},
        {"name": "hba1", "remoteDevices": [)" +
         remote("pathB", "QEV2410s", "BOX1") + R"(]}]})");
    // The request fails before pathA has given a serial number, so pathA leaves no record and
    // pathB becomes the first path of BOX1, the one that identifies it.
    failOnce("pathA", SENSE_SUBSYSTEM_INFORMATION);

    Collected systems;

    ASSERT_EQ(systems.count(), 1u);
    EXPECT_EQ(recordNames(*systems["BOX1"]), (std::vector<std::string>{"SN-pathB"}));
    EXPECT_EQ(bmicRequests("pathB", IDENTIFY_CONTROLLER), 1);
}

TEST_F(StorageSystemDiscovery, TheRootReceivesTheSystemsInSerialNumberOrderAndTheLibraryVersion)
{
    // The fleet lists serial number B before A, while the root must hold A before B: the children
    // follow the serial numbers and not the order of discovery.
    load(adapterWith(remote("second", "QEV2410s", "B") + ", " + remote("first", "QEV2470s", "A")));

    Core::DevicePtr root = discoverUnderNewRoot();

    std::vector<std::string> serials;
    for (auto child = root->BeginChildren(); child != root->EndChildren(); ++child)
        serials.push_back((*child)->GetAttribute(ATTR_NAME_CHASSIS_SERIAL_NUMBER).c_str());
    EXPECT_EQ(serials, (std::vector<std::string>{"A", "B"}));
    EXPECT_STREQ(root->GetAttribute(ATTR_NAME_OSTREL_VERSION).c_str(), "8.60.2.0");
}

TEST_F(StorageSystemDiscovery, ALibraryWithoutVersionLeavesTheRootWithout)
{
    // The fleet is spelled out here instead of coming from adapterWith, as it does in the test
    // above that expects a library version.
    load(R"({"hostBusAdapters": [{"name": "hba0", "remoteDevices": [)" + remote("box", "QEV2410s", "A") + "]}]}");

    Core::DevicePtr root = discoverUnderNewRoot();

    EXPECT_FALSE(root->HasAttribute(ATTR_NAME_OSTREL_VERSION));
    // A child under the root shows that discovery did its work, so the missing version is not the
    // result of a search that found nothing.
    EXPECT_NE(root->BeginChildren(), root->EndChildren());
}

// A path that cannot be named, is masked out, or cannot say which box it leads to adds nothing.
TEST_F(StorageSystemDiscovery, PathsWithoutANameOrABoxAreLeftOut)
{
    struct Case {
        const char *name;
        std::string remote;
        bool maskEverything;
        bool failSubsystemInformation;
        // Tells how far the path got: 0 when it is dropped before the box is asked anything about
        // its subsystem, 1 when that request was sent and failed.
        int subsystemReads;
    };
    const Case cases[] = {
        {"product id of no storage system", remote("box", "UNKNOWN PRODUCT ", "A"), false, false, 0},
        {"external box of no storage system", remote("box", "QEV2410s", "A", R"("boxProductId": "UNKNOWN BOX")"), false,
         false, 0},
        {"name the discovery mask excludes", remote("box", "QEV2410s", "A"), true, false, 0},
        {"subsystem information fails", remote("box", "QEV2410s", "A"), false, true, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        load(adapterWith(c.remote));
        // Set on every pass, so no row depends on the mask of the row before. An enabled mask
        // without any names added admits no storage system.
        DiscoveryMask::Replace(c.maskEverything ? ATTR_VALUE_MASK_TYPE_ENABLED : ATTR_VALUE_MASK_TYPE_DISABLED);
        if (c.failSubsystemInformation)
            failOnce("box", SENSE_SUBSYSTEM_INFORMATION);

        Collected systems;

        EXPECT_EQ(systems.count(), 0u);
        EXPECT_EQ(bmicRequests("box", SENSE_SUBSYSTEM_INFORMATION), c.subsystemReads);
        EXPECT_EQ(bmicRequests("box", IDENTIFY_CONTROLLER), 0);
        // Keeps a fault left over from this row from hitting the next one.
        OstrelSim::clearFaults();
    }
}

// Two box models name the storage system by the product in their external-box reply.
TEST_F(StorageSystemDiscovery, TwoBoxModelsAreNamedByTheirExternalBox)
{
    struct Case {
        const char *name;
        const char *productId;
        const char *boxProductId;
        bool failExternalBox;
        const char *expected;
        int externalBoxReads;
    };
    // QEV345 is not one of the two models, so its box is never asked. QEV1240 is asked once and
    // takes the name that belongs to the QEV345 in the reply; if the request fails, it falls back
    // to its own name, DOLVANE_EL, and the failed request still counts as one. QEV2410s,
    // HARROW_SAS_LFF in the merge test, becomes NESK_ORRA when its box reports QEV1275.
    const Case cases[] = {
        {"another model", "QEV345", "QEV1240", false, ATTR_VALUE_STORAGE_SYSTEM_NAME_HARROW_SAS_SFF, 0},
        {"named by its box", "QEV1240", "QEV345", false, ATTR_VALUE_STORAGE_SYSTEM_NAME_HARROW_SAS_SFF, 1},
        {"box unreadable", "QEV1240", "QEV345", true, ATTR_VALUE_STORAGE_SYSTEM_NAME_DOLVANE_EL, 1},
        {"the other model", "QEV2410s", "QEV1275", false, ATTR_VALUE_STORAGE_SYSTEM_NAME_NESK_ORRA, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        load(adapterWith(remote("box", c.productId, "A", std::string(R"("boxProductId": ")") + c.boxProductId + "\"")));
        if (c.failExternalBox)
            failOnce("box", SENSE_EXTERNAL_BOX_PARAMETERS);

        Collected systems;

        // Stops the test if the system is missing, since the next line would dereference a null
        // pointer.
        ASSERT_NE(systems["A"], nullptr);
        EXPECT_STREQ(systems["A"]->GetAttribute(ATTR_NAME_STORAGE_SYSTEM_NAME).c_str(), c.expected);
        EXPECT_EQ(bmicRequests("box", SENSE_EXTERNAL_BOX_PARAMETERS), c.externalBoxReads);
        OstrelSim::clearFaults();
    }
}

TEST_F(StorageSystemDiscovery, ABoxWithoutDriveLimitsGetsTheDefaults)
{
    // A reported 0 means no limit was given and is replaced by 32 logical and 128 physical drives.
    // Box B shows that other values are kept, and its 256 would not fit into eight bits.
    load(adapterWith(remote("none", "QEV2410s", "A", R"("maxLogicalDrives": 0, "maxPhysicalDrives": 0)") + ", " +
                     remote("large", "QEV2410s", "B", R"("maxLogicalDrives": 64, "maxPhysicalDrives": 256)")));

    Collected systems;

    ASSERT_NE(systems["A"], nullptr);
    ASSERT_NE(systems["B"], nullptr);
    EXPECT_EQ(systems["A"]->getMaxLogicalDrives(), 32);
    EXPECT_EQ(systems["A"]->getMaxPhysicalDrives(), 128);
    EXPECT_EQ(systems["B"]->getMaxLogicalDrives(), 64);
    EXPECT_EQ(systems["B"]->getMaxPhysicalDrives(), 256);
}

// The path probe: which path leads to the controller that the box prefers.
TEST_F(StorageSystemDiscovery, EachPathRecordsItsPreferenceAndSlotControl)
{
    struct Case {
        const char *name;
        int mode;
        int status;
        int slotFlags;
        uint8_t preferred;
        uint8_t slot;
    };
    // The slot equals the lowest bit of slotFlags in these rows: 0x03 gives 1 and 0x02 gives 0. A
    // path is preferred without redundancy, in active-active mode and on the active side of
    // active-standby; an unknown mode is not preferred, even with the status 0x04 of the active
    // row.
    const Case cases[] = {
        {"no redundancy", 0x00, 0x00, 0x00, 1, 0},          {"active-active", 0x08, 0x00, 0x01, 1, 1},
        {"active-standby, active", 0x01, 0x04, 0x03, 1, 1}, {"active-standby, standby", 0x02, 0x00, 0x02, 0, 0},
        {"unknown mode", 0x20, 0x04, 0x00, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // to_string writes the numbers in decimal, as JSON has no hexadecimal form; mode 0x20 goes
        // in as 32.
        load(adapterWith(remote("box", "QEV2410s", "A",
                                R"("redundancy": {"mode": )" + std::to_string(c.mode) + R"(, "status": )" +
                                    std::to_string(c.status) + R"(, "slotFlags": )" + std::to_string(c.slotFlags) +
                                    "}")));

        Collected systems;

        ASSERT_NE(systems["A"], nullptr);
        const OstrelDeviceRecord &record = *systems["A"]->GetDeviceRecords().begin();
        EXPECT_EQ(record.preferred, c.preferred);
        EXPECT_EQ(record.slot, c.slot);
        // Bus type and port are the same in every row: they do not depend on the redundancy reply.
        EXPECT_EQ(record.busType, 4);
        EXPECT_EQ(record.hbaPort, 255);
    }
}

} // namespace
