/*
 * Discovers and reads array controllers that hang below a storage system, against a simulated
 * fleet described in JSON. A test loads the fleet, takes raw handles from the iterators, wraps
 * them in path records, puts a storage system built from those paths under the factory's root and
 * performs an operation on it or on a controller below it. The outcome is judged by the published
 * attributes and by the simulator's request log. Handles exist only after loadFleet, and the log
 * is shared, so tests that check requests clear it just before the operation they measure.
 */
#include "tests/support/DiscoveryScene.h"

#include "operations/common/ControllerVocabulary.h"
#include "operations/discovery/DiscoverArrayController.h"
#include "operations/discovery/ReadArrayControllerInfo.h"
#include "operations/discovery/switches/DiscoveryMask.h"
#include "operations/discovery/switches/SwitchVocabulary.h"

#include "commands/payloads/CacheConfigStatus.h"
#include "module/DeviceFactory.h"
#include "schema/ArrayController.h"
#include "schema/StorageSystem.h"
#include "transport/enumerators/ArrayControllerIterator.h"
#include "transport/enumerators/HostBusAdapterIterator.h"
#include "transport/enumerators/RemoteArrayControllerIterator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace DiscoveryScene;

// Reads differently from an empty string, so a comparison can tell a missing attribute from one
// that was published without text.
const char absent[] = "(absent)";

// One storage system controller ("box0") reached through an adapter, and three local controllers
// whose handles stand for the paths of a storage system on the SCSI bus.
const char *const fleet = R"({
  "hostBusAdapters": [{"name": "hba0", "wwnPort": "8899AABBCCDDEEFF",
    "remoteDevices": [{"name": "box0", "productId": "QEV2410s", "firmwareRevision": "0150", "sas": false,
                       "redundancy": {"supportedModes": 4, "mode": 9, "status": 4, "slotFlags": 1}}]}],
  "controllers": [
    {"name": "ctlA", "board": "KOLVISH", "accessId": "HOSTA", "pci": {"bus": 3, "device": 0, "function": 0}},
    {"name": "ctlB", "board": "KOLVISH", "pci": {"bus": 4, "device": 0, "function": 0}},
    {"name": "ctlC", "board": "KOLVISH", "accessId": "HOSTC", "pci": {"bus": 5, "device": 0, "function": 0}}]})";

std::string text(const Core::DevicePtr &device, const char *name)
{
    return device->HasAttribute(name) ? attribute(device, name) : absent;
}

void *storageSystemController()
{
    // Both begins are dereferenced without a check against the end, so the loaded fleet must hold
    // an adapter with at least one remote device.
    const HostBusAdapterIterator adapters;
    const RemoteArrayControllerIterator remotes(*adapters.begin());
    return *remotes.begin();
}

std::vector<void *> localControllers()
{
    // The handles are copied out because the iterator object ends with this function; their order
    // is the enumeration order, which callers index into.
    const ArrayControllerIterator controllers;
    return std::vector<void *>(controllers.begin(), controllers.end());
}

// Sets four fields and leaves the others as the record's constructor made them. The port shows up
// in what discovery publishes: 255 gives a controller without an HBA port and with the plain id
// AC:PATH1, while port 2 gives AC:PATH2_P2.
OstrelDeviceRecord path(void *handle, const char *name, uint8_t hbaPort, uint8_t slot)
{
    OstrelDeviceRecord record;
    record.handle = handle;
    record.name = name;
    record.hbaPort = hbaPort;
    record.slot = slot;
    return record;
}

// A storage system in the tree with the given paths, the first of which it is built from.
Common::shared_ptr<Schema::StorageSystem> storageSystem(const char *busType,
                                                        const std::vector<OstrelDeviceRecord> &paths)
{
    // front() requires a non-empty list, so callers must pass at least one path.
    Common::shared_ptr<Schema::StorageSystem> system(
        new Schema::StorageSystem(paths.front(), 32, 128, "BOX1", "QEV2410s        ", busType));
    // Starts at 1 because the constructor has already taken paths[0]; starting at 0 would hand the
    // first path over twice.
    for (std::size_t index = 1; index < paths.size(); ++index)
        system->AddDeviceRecord(paths[index]);
    // The tree and the returned pointer share the system, so a test can go on using it as the
    // parent of whatever discovery adds.
    Core::DeviceFactory().GetRoot()->AddChildDevice(system);
    return system;
}

// The raw operation is handed to a smart pointer here, so callers pass a fresh new each time and
// neither delete nor reuse it.
Core::OperationReturn perform(Core::Device &device, Core::DeviceOperation *operation)
{
    return device.Perform(Core::DeviceOperationPtr(operation));
}

// Both paths carry the same handle and differ only in name, port and slot, yet two controllers are
// expected: it is the path that makes a controller, not the device behind it. The fleet's firmware
// revision 0150 is expected back as 1.50.
TEST(RemoteController, OnePerPathOfAStorageSystemNamedByItsProductId)
{
    loadFleet(fleet);
    void *box = storageSystemController();
    Common::shared_ptr<Schema::StorageSystem> system =
        storageSystem(ATTR_VALUE_BUS_TYPE_FIBRE, {path(box, "PATH1", 255, 0), path(box, "PATH2", 2, 1)});

    const Core::OperationReturn result = perform(*system, new Operations::DiscoverArrayController());

    EXPECT_STREQ(result.GetAttribute(ATTR_NAME_STATUS).c_str(), ATTR_VALUE_STATUS_SUCCESS);
    const Core::DeviceList controllers = devicesOfType(ATTR_VALUE_TYPE_ARRAY_CONTROLLER);
    ASSERT_EQ(controllers.size(), 2u);
    struct Expected {
        const char *uniqueId;
        std::string hbaPort;
    };
    for (const Expected &e : {Expected{"AC:PATH1", absent}, Expected{"AC:PATH2_P2", "2"}}) {
        SCOPED_TRACE(e.uniqueId);
        const Core::DevicePtr controller =
            deviceWith(ATTR_VALUE_TYPE_ARRAY_CONTROLLER, ATTR_NAME_UNIQUE_ID, e.uniqueId);
        // An assertion rather than an expectation, because the checks below dereference the
        // controller.
        ASSERT_TRUE(controller.get() != nullptr);
        EXPECT_TRUE(controller->GetParent() == Core::DevicePtr(system));
        EXPECT_EQ(text(controller, ATTR_NAME_LOCATION), ATTR_VALUE_LOCATION_REMOTE);
        EXPECT_EQ(text(controller, ATTR_NAME_BUS_TYPE), ATTR_VALUE_BUS_TYPE_FIBRE);
        EXPECT_EQ(text(controller, ATTR_NAME_CONTROLLER_NAME), ATTR_VALUE_CONTROLLER_NAME_HARROW_SAS);
        EXPECT_EQ(text(controller, ATTR_NAME_FIRMWARE_VERSION), "1.50");
        EXPECT_EQ(text(controller, ATTR_NAME_HBA_PORT), e.hbaPort);
    }
}

// Holds the two controllers from the first pass and compares pointers after the second. Equal
// counts alone would also pass if discovery had thrown the old objects away and built new ones
// with the same ids.
TEST(RemoteController, ASecondDiscoveryKeepsThePathControllers)
{
    loadFleet(fleet);
    void *box = storageSystemController();
    Common::shared_ptr<Schema::StorageSystem> system =
        storageSystem(ATTR_VALUE_BUS_TYPE_FIBRE, {path(box, "PATH1", 255, 0), path(box, "PATH2", 2, 1)});
    perform(*system, new Operations::DiscoverArrayController());
    const Core::DevicePtr first = deviceWith(ATTR_VALUE_TYPE_ARRAY_CONTROLLER, ATTR_NAME_UNIQUE_ID, "AC:PATH1");
    const Core::DevicePtr second = deviceWith(ATTR_VALUE_TYPE_ARRAY_CONTROLLER, ATTR_NAME_UNIQUE_ID, "AC:PATH2_P2");
    ASSERT_TRUE(first.get() != nullptr && second.get() != nullptr);

    perform(*system, new Operations::DiscoverArrayController());

    EXPECT_EQ(devicesOfType(ATTR_VALUE_TYPE_ARRAY_CONTROLLER).size(), 2u);
    EXPECT_TRUE(deviceWith(ATTR_VALUE_TYPE_ARRAY_CONTROLLER, ATTR_NAME_UNIQUE_ID, "AC:PATH1") == first);
    EXPECT_TRUE(deviceWith(ATTR_VALUE_TYPE_ARRAY_CONTROLLER, ATTR_NAME_UNIQUE_ID, "AC:PATH2_P2") == second);
}

TEST(RemoteController, TheMaskKeepsOutAStorageSystemControllerItDoesNotList)
{
    loadFleet(fleet);
    void *box = storageSystemController();
    Common::shared_ptr<Schema::StorageSystem> system =
        storageSystem(ATTR_VALUE_BUS_TYPE_FIBRE, {path(box, "P", 255, 0)});
    // The mask is switched on with KOLVISH as its one added name, while the box's controller is
    // called HARROW_SAS, as the first test shows. The path is therefore skipped, and skipping
    // still counts as success.
    DiscoveryMask::Replace(ATTR_VALUE_MASK_TYPE_ENABLED);
    DiscoveryMask::AddControllerName(ATTR_VALUE_CONTROLLER_NAME_KOLVISH);

    const Core::OperationReturn result = perform(*system, new Operations::DiscoverArrayController());

    EXPECT_STREQ(result.GetAttribute(ATTR_NAME_STATUS).c_str(), ATTR_VALUE_STATUS_SUCCESS);
    EXPECT_TRUE(devicesOfType(ATTR_VALUE_TYPE_ARRAY_CONTROLLER).empty());
}

TEST(RemoteController, ReadGivesTheRedundancyGroupButNoLocalGroups)
{
    loadFleet(fleet);
    void *box = storageSystemController();
    Common::shared_ptr<Schema::StorageSystem> system =
        storageSystem(ATTR_VALUE_BUS_TYPE_FIBRE, {path(box, "P", 255, 0)});
    perform(*system, new Operations::DiscoverArrayController());
    // begin() is dereferenced unchecked, so this relies on the discovery above having added a
    // controller.
    const Core::DevicePtr controller = *devicesOfType(ATTR_VALUE_TYPE_ARRAY_CONTROLLER).begin();
    // Drops the requests made by discovery; the exact opcode list below must hold the read's
    // requests alone.
    OstrelSim::clearRequestLog();

    const Core::OperationReturn result = perform(*controller, new Operations::ReadArrayControllerInfo());

    EXPECT_STREQ(result.GetAttribute(ATTR_NAME_STATUS).c_str(), ATTR_VALUE_STATUS_SUCCESS);
    EXPECT_EQ(text(controller, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_OK);
    EXPECT_EQ(text(controller, ATTR_NAME_REDUNDANT_STATE), ATTR_VALUE_REDUNDANT_STATE_ACTIVE);
    EXPECT_EQ(text(controller, ATTR_NAME_REDUNDANCY_STATUS), ATTR_VALUE_REDUNDANCY_STATUS_OK);
    // The path was given slot 0, whereas the fleet's redundancy entry has slotFlags 1; the
    // expected value follows the latter.
    EXPECT_EQ(text(controller, ATTR_NAME_IO_SLOT), "1");
    EXPECT_EQ(text(controller, ATTR_NAME_SUPPORTS_DISABLE_OTHER_CONTROLLER),
              ATTR_VALUE_SUPPORTS_DISABLE_OTHER_CONTROLLER_TRUE);
    EXPECT_EQ(privateText(controller, ATTR_NAME_CONTROLLER_FIRMWARE_FAMILY),
              ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_QEV_MOVRICK);
    // The whole sequence is compared, so an extra, missing or reordered request fails. The 0x82
    // and 0xC1 pair appears once here; the battery test below, whose controller reports a battery,
    // sees it twice.
    EXPECT_EQ(bmicOpcodesTo("box0"), (std::vector<uint8_t>{0x11, 0x66, 0x82, 0xC1}));
    EXPECT_EQ(text(controller, ATTR_NAME_LOGICAL_DRIVE_COUNT), absent);
}

// Runs the same read twice and changes nothing but the partner's failed-battery field. The
// controller's own battery status stays OK in both passes, while the transformation cache size
// goes from 1024 to 0 when the partner's battery has failed.
TEST(RemoteController, TheRedundantPartnersBatteriesDecideTheTransformationMemory)
{
    attachDiscovery();
    for (bool partnerFailed : {false, true}) {
        SCOPED_TRACE(partnerFailed ? "partner's battery failed" : "partner's battery charged");
        loadFleet(fleet);
        void *box = storageSystemController();
        Common::shared_ptr<Schema::StorageSystem> system =
            storageSystem(ATTR_VALUE_BUS_TYPE_FIBRE, {path(box, "P", 255, 0)});
        perform(*system, new Operations::DiscoverArrayController());
        const Core::DevicePtr controller = *devicesOfType(ATTR_VALUE_TYPE_ARRAY_CONTROLLER).begin();
        // The empty braces zero every field, so whatever is not set below, wFailedBatteries
        // included, is reported as 0.
        _CACHE_CONFIG_STATUS own{};
        own.dwCacheFlags = 0x01;
        own.bBoardPresent = 1;
        own.wTotalMemorySize = 512;
        own.wBatteryCount = 1;
        own.wBatteryStatus = 0x01;
        // Copied after the own reply is complete, so the two replies can differ only in the field
        // set next.
        _CACHE_CONFIG_STATUS partner = own;
        partner.wFailedBatteries = partnerFailed ? 0x01 : 0x00;
        // The controller's own cache is asked first, its partner's second.
        answerBmic("box0", 0xC1, own, 1);
        answerBmic("box0", 0xC1, partner, 1);
        OstrelSim::clearRequestLog();

        const Core::OperationReturn result = perform(*controller, new Operations::ReadArrayControllerInfo());

        EXPECT_STREQ(result.GetAttribute(ATTR_NAME_STATUS).c_str(), ATTR_VALUE_STATUS_SUCCESS);
        EXPECT_EQ(text(controller, ATTR_NAME_BATTERY_STATUS), ATTR_VALUE_BATTERY_STATUS_OK);
        EXPECT_EQ(text(controller, ATTR_NAME_TRANSFORMATION_CACHE_SIZE), partnerFailed ? "0" : "1024");
        // The 0x82 and 0xC1 pair comes a second time for the partner, after the controller's own.
        EXPECT_EQ(bmicOpcodesTo("box0"), (std::vector<uint8_t>{0x11, 0x66, 0x82, 0xC1, 0x82, 0xC1}));
        std::vector<uint32_t> cacheParameters;
        // The opcode list cannot tell the two 0xC1 requests apart, so their parameters are
        // collected as well: 0 goes with the own cache and 1 with the partner's, in that order.
        for (const OstrelSim::LogEntry &entry : OstrelSim::requestLog()) {
            if (entry.device == "box0" && entry.code == 0x8001 && entry.opcode == 0xC1)
                cacheParameters.push_back(entry.parameter);
        }
        EXPECT_EQ(cacheParameters, (std::vector<uint32_t>{0, 1}));
    }
}

// Of the three local controllers only ctlB has no accessId in the fleet. The read asks ctlA, then
// ctlB, records the missing id as the controller state and stops, and the operation as a whole
// still succeeds.
TEST(RemoteController, APathWithoutAnAccessIdIsReportedAndEndsTheWalk)
{
    loadFleet(fleet);
    const std::vector<void *> paths = localControllers();
    // Guards the indexing of paths[0] to paths[2] below.
    ASSERT_EQ(paths.size(), 3u);
    Common::shared_ptr<Schema::StorageSystem> system =
        storageSystem(ATTR_VALUE_BUS_TYPE_SCSI,
                      {path(paths[0], "A", 255, 0), path(paths[1], "B", 255, 1), path(paths[2], "C", 255, 2)});
    // The controller is built by hand on the box's handle instead of being discovered, since the
    // system's own paths here are the local controllers.
    OstrelDeviceRecord boxPath;
    boxPath.handle = storageSystemController();
    Common::shared_ptr<Schema::ArrayController> controller(new Schema::ArrayController(boxPath, 1, 32, 128, "R"));
    system->AddChildDevice(controller);
    // Publishes by hand the location, bus type and controller name that discovery would otherwise
    // have put on a remote controller.
    for (const Core::Attribute &attribute :
         {Core::Attribute(ATTR_NAME_LOCATION, ATTR_VALUE_LOCATION_REMOTE),
          Core::Attribute(ATTR_NAME_BUS_TYPE, ATTR_VALUE_BUS_TYPE_SCSI),
          Core::Attribute(ATTR_NAME_CONTROLLER_NAME, ATTR_VALUE_CONTROLLER_NAME_HARROW_SAS)})
        Core::AttributePublisher::Publish(*controller, attribute);
    OstrelSim::clearRequestLog();

    const Core::OperationReturn result = perform(*controller, new Operations::ReadArrayControllerInfo());

    EXPECT_STREQ(result.GetAttribute(ATTR_NAME_STATUS).c_str(), ATTR_VALUE_STATUS_SUCCESS);
    EXPECT_STREQ(controller->GetAttribute(ATTR_NAME_CONTROLLER_STATE).c_str(),
                 ATTR_VALUE_CONTROLLER_STATE_HBA_HAS_NO_ACCESS_ID);
    EXPECT_TRUE(sentTo("ctlA", 0x64));
    EXPECT_TRUE(sentTo("ctlB", 0x64));
    // ctlC does have an accessId, so the absence of a request to it shows that the walk ended at
    // ctlB.
    EXPECT_FALSE(sentTo("ctlC", 0x64));
}

} // namespace
