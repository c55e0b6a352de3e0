#include "bench/support/LibraryBringUp.h"

#include "module/DeviceFactory.h"
#include "operations/common/ControllerVocabulary.h"
#include "operations/common/InitiatorVocabulary.h"
#include "operations/common/OperationVocabulary.h"
#include "operations/common/StorageVocabulary.h"
#include "operations/common/SEPVocabulary.h"
#include "operations/common/Vocabulary.h"

#include "core/DeviceFinder.h"
#include "core/DeviceOperationRegistry.h"
#include "core/Vocabulary.h"
#include "platform/ostrel/include/ostrel_sim.h"
#include "schema/ArrayController.h"
#include "schema/ModRoot.h"
#include "schema/SEP.h"
#include "schema/StorageEnclosure.h"
#include "schema/StorageSystem.h"
#include "schema/Vocabulary.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

struct Expected {
    const char *uniqueId;
    const char *type;
    const char *parentId;
    std::vector<std::pair<const char *, const char *>> attributes;
};

// The tree that the built-in fleet gives: one local controller with its two enclosures, one
// adapter and the storage system behind it, whose own controller, enclosure and initiators hang
// below it;
// each enclosure holds its processor, with the firmware revision a flash compares.
// Every array controller is also seen as an adapter of the host, named by its first SAS address.
const Expected fleetTree[] = {
    {"HBA:50014380029A1B21",
     ATTR_VALUE_TYPE_HBA,
     "MR:0",
     {{ATTR_NAME_WWN_PORT, "50014380029A1B21"}, {ATTR_NAME_SLOT, "4"}, {ATTR_NAME_STATUS, ATTR_VALUE_STATUS_OK}}},
    {"HBA:50014380029A1C00",
     ATTR_VALUE_TYPE_HBA,
     "MR:0",
     {{ATTR_NAME_SLOT, "1"}, {ATTR_NAME_SUBSYSTEM_ID, "2047950898"}, {ATTR_NAME_STATUS, ATTR_VALUE_STATUS_OK}}},
    {"SS:SIMBOX0001",
     ATTR_VALUE_TYPE_STORAGE_SYSTEM,
     "MR:0",
     {{ATTR_NAME_CHASSIS_SERIAL_NUMBER, "SIMBOX0001"},
      {ATTR_NAME_STORAGE_SYSTEM_NAME, ATTR_VALUE_STORAGE_SYSTEM_NAME_HARROW_SAS_LFF}}},
    {"SS:SIMBOX0001,I:50014380029A1B21",
     ATTR_VALUE_TYPE_INITIATOR,
     "SS:SIMBOX0001",
     {{ATTR_NAME_CONNECTION_NAME, "SIMHOST"}}},
    {"SS:SIMBOX0001,I:50014380029A1D41",
     ATTR_VALUE_TYPE_INITIATOR,
     "SS:SIMBOX0001",
     {{ATTR_NAME_CONNECTION_NAME, "REMOTEHOST"}}},
    {"AC:SIMCTL0001",
     ATTR_VALUE_TYPE_ARRAY_CONTROLLER,
     "MR:0",
     {{ATTR_NAME_CONTROLLER_NAME, ATTR_VALUE_CONTROLLER_NAME_KOLVISH},
      {ATTR_NAME_LOCATION, ATTR_VALUE_LOCATION_LOCAL},
      {ATTR_NAME_SLOT, "1"},
      {ATTR_NAME_FIRMWARE_VERSION, "2.50"},
      {ATTR_NAME_CONTROLLER_SERIAL_NUMBER, "SIMCTL0001"},
      {ATTR_NAME_STATUS, ATTR_VALUE_STATUS_OK}}},
    {"AC:SIMBOXCTL01",
     ATTR_VALUE_TYPE_ARRAY_CONTROLLER,
     "SS:SIMBOX0001",
     {{ATTR_NAME_CONTROLLER_NAME, ATTR_VALUE_CONTROLLER_NAME_HARROW_SAS},
      {ATTR_NAME_LOCATION, ATTR_VALUE_LOCATION_REMOTE},
      {ATTR_NAME_FIRMWARE_VERSION, "3.00"},
      {ATTR_NAME_CONTROLLER_SERIAL_NUMBER, "SIMBOXCTL01"},
      {ATTR_NAME_STATUS, ATTR_VALUE_STATUS_OK}}},
    {"AC:SIMCTL0001,SE:SIMENC000100",
     ATTR_VALUE_TYPE_STORAGE_ENCLOSURE,
     "AC:SIMCTL0001",
     {{ATTR_NAME_BOX, "1"},
      {ATTR_NAME_PORT, "1I"},
      {ATTR_NAME_LOCATION, ATTR_VALUE_LOCATION_INTERNAL},
      {ATTR_NAME_PRODUCT_ID, "Qev26           "},
      {ATTR_NAME_FIRMWARE_REVISION, "2.10"},
      {ATTR_NAME_STATUS, ATTR_VALUE_STATUS_OK}}},
    {"AC:SIMCTL0001,SE:SIMENC000210",
     ATTR_VALUE_TYPE_STORAGE_ENCLOSURE,
     "AC:SIMCTL0001",
     {{ATTR_NAME_BOX, "2"}, {ATTR_NAME_PORT, "1E"}, {ATTR_NAME_LOCATION, ATTR_VALUE_LOCATION_EXTERNAL}}},
    {"SS:SIMBOX0001,SE:SIMBOXENC0100",
     ATTR_VALUE_TYPE_STORAGE_ENCLOSURE,
     "SS:SIMBOX0001",
     {{ATTR_NAME_SERIAL_NUMBER, "SIMBOXENC01"}, {ATTR_NAME_PRODUCT_ID, "QEV2410s        "}}},
    {"AC:SIMCTL0001,S:256",
     ATTR_VALUE_TYPE_SEP,
     "AC:SIMCTL0001,SE:SIMENC000100",
     {{ATTR_NAME_PRODUCT_ID, "Qev26           "},
      {ATTR_NAME_FIRMWARE_REVISION, "2.10"},
      {ATTR_NAME_WWID, "5001438011A1B200"},
      {ATTR_NAME_SEP_VERSION, "(1) 2.10"},
      {ATTR_NAME_POWER_SUPPLY_VERSION, "(1) 2.10"}}},
    {"AC:SIMCTL0001,S:257",
     ATTR_VALUE_TYPE_SEP,
     "AC:SIMCTL0001,SE:SIMENC000210",
     {{ATTR_NAME_PRODUCT_ID, "Qev26           "}, {ATTR_NAME_FIRMWARE_REVISION, "2.10"}}},
    {"SS:SIMBOX0001,S:256",
     ATTR_VALUE_TYPE_SEP,
     "SS:SIMBOX0001,SE:SIMBOXENC0100",
     {{ATTR_NAME_PRODUCT_ID, "QEV2410s SEP    "}, {ATTR_NAME_FIRMWARE_REVISION, "3.00"}}},
};

std::vector<std::string> uniqueIdsBelow(const Core::DevicePtr &device)
{
    Core::DeviceList found;
    Core::DeviceFinder(device).FindAll(found, Core::DeviceFinder::SCOPE_DESCENDANTS);
    std::vector<std::string> ids;
    for (const Core::DevicePtr &each : found) {
        if (each.get() != device.get())
            ids.push_back(each->GetUniqueId().c_str());
    }
    return ids;
}

std::vector<std::string> childIds(const Core::DevicePtr &device)
{
    std::vector<std::string> ids;
    for (auto child = device->BeginChildren(); child != device->EndChildren(); ++child)
        ids.push_back((*child)->GetUniqueId().c_str());
    return ids;
}

template <class T>
std::size_t attached()
{
    return DeviceOperationRegistry<T>::GetOperationList()->size();
}

// The library brought up as the flash engine brings it up, over the built-in fleet, and the root
// reenumerated once after the factory has built and refreshed it.
class WholeDiscovery : public ::testing::Test {
protected:
    void SetUp() override
    {
        OstrelSim::reset();
        bringUpLibrary();
        root = Core::DeviceFactory().GetRoot();
        results = root->Reenumerate(Core::Device::ReenumeratePredicate());
    }
    void TearDown() override { OstrelSim::reset(); }

    Core::DevicePtr root;
    Core::OperationReturnList results;
};

TEST_F(WholeDiscovery, BuildsTheControllersAdaptersStorageSystemsEnclosuresAndSEPsOfTheFleet)
{
    for (auto result = results.begin(); result != results.end(); ++result)
        EXPECT_TRUE(result->IsSuccess()) << result->GetAttribute(ATTR_NAME_STATUS).c_str();
    EXPECT_STREQ(root->GetAttribute(ATTR_NAME_OSTREL_VERSION).c_str(), "8.60.2.0");
    // The root's passes run in the order of the allow-list: adapters, storage systems, controllers.
    EXPECT_EQ(childIds(root), (std::vector<std::string>{"HBA:50014380029A1B21", "HBA:50014380029A1C00", "SS:SIMBOX0001",
                                                        "AC:SIMCTL0001"}));

    const std::vector<std::string> ids = uniqueIdsBelow(root);
    EXPECT_EQ(ids.size(), std::size(fleetTree));
    EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), ids.size()) << "unique ids repeat";
    for (const Expected &expected : fleetTree) {
        SCOPED_TRACE(expected.uniqueId);
        Core::DeviceFinder finder(root);
        finder.AddAttribute(Core::Attribute(ATTR_NAME_UNIQUE_ID, expected.uniqueId));
        Core::DevicePtr device = finder.FindFirst(Core::DeviceFinder::SCOPE_DESCENDANTS);
        ASSERT_TRUE(device.get() != nullptr);
        EXPECT_STREQ(device->GetAttribute(ATTR_NAME_TYPE).c_str(), expected.type);
        EXPECT_STREQ(device->GetParent()->GetUniqueId().c_str(), expected.parentId);
        for (const auto &[name, value] : expected.attributes)
            EXPECT_STREQ(device->GetAttribute(name).c_str(), value) << name;
    }
}

// Rediscovery matches every device with the one already in the tree: nothing doubles, nothing
// moves. A storage system reenumerated on its own finds its paths again through the collector
// that module init installed, so its controller stays.
TEST_F(WholeDiscovery, AnotherReenumerationKeepsTheSameTree)
{
    const std::vector<std::string> first = uniqueIdsBelow(root);
    Core::DeviceFinder finder(root);
    finder.AddAttribute(Core::Attribute(ATTR_NAME_TYPE, ATTR_VALUE_TYPE_STORAGE_SYSTEM));
    Core::DevicePtr system = finder.FindFirst(Core::DeviceFinder::SCOPE_DESCENDANTS);
    ASSERT_TRUE(system.get() != nullptr);

    root->Reenumerate(Core::Device::ReenumeratePredicate());
    EXPECT_EQ(uniqueIdsBelow(root), first);
    system->Reenumerate(Core::Device::ReenumeratePredicate());
    EXPECT_EQ(uniqueIdsBelow(root), first);
}

// Initiator discovery stands before controller discovery on the box, and gets its second chance
// once the controllers are found: the reenumeration itself finds this server's adapter, logged in
// and granted every logical drive, and the remote host that the access list grants logical drive 0.
TEST_F(WholeDiscovery, ShowsTheInitiatorsThatTheBoxKnows)
{
    Core::DeviceFinder finder(root);
    finder.AddAttribute(Core::Attribute(ATTR_NAME_TYPE, ATTR_VALUE_TYPE_STORAGE_SYSTEM));
    Core::DevicePtr system = finder.FindFirst(Core::DeviceFinder::SCOPE_DESCENDANTS);
    ASSERT_TRUE(system.get() != nullptr);
    EXPECT_FALSE(system->HasUnavailableOperation(OPERATION_DISCOVER_INITIATORS));
    EXPECT_STREQ(system->GetAttribute(ATTR_NAME_KVZ_STATE).c_str(), ATTR_VALUE_KVZ_STATE_ENABLED);
    struct Initiator {
        const char *uniqueId;
        const char *connectionName;
        const char *location;
        const char *status;
        const char *hostMode;
    };
    const Initiator initiators[] = {
        {"SS:SIMBOX0001,I:50014380029A1B21", "SIMHOST", ATTR_VALUE_LOCATION_LOCAL, ATTR_VALUE_STATUS_ONLINE,
         "Clustered"},
        {"SS:SIMBOX0001,I:50014380029A1D41", "REMOTEHOST", ATTR_VALUE_LOCATION_REMOTE, ATTR_VALUE_STATUS_OFFLINE,
         "Standard"},
    };
    for (const Initiator &expected : initiators) {
        SCOPED_TRACE(expected.uniqueId);
        Core::DeviceFinder byId(system);
        byId.AddAttribute(Core::Attribute(ATTR_NAME_UNIQUE_ID, expected.uniqueId));
        Core::DevicePtr initiator = byId.FindFirst(Core::DeviceFinder::SCOPE_DESCENDANTS);
        ASSERT_TRUE(initiator.get() != nullptr);
        EXPECT_STREQ(initiator->GetAttribute(ATTR_NAME_CONNECTION_NAME).c_str(), expected.connectionName);
        EXPECT_STREQ(initiator->GetAttribute(ATTR_NAME_LOCATION).c_str(), expected.location);
        EXPECT_STREQ(initiator->GetAttribute(ATTR_NAME_STATUS).c_str(), expected.status);
        EXPECT_STREQ(initiator->GetAttribute(ATTR_NAME_HOST_MODE).c_str(), expected.hostMode);
    }
    const auto &entries = static_cast<Schema::StorageSystem &>(*system).GetNumberedNames();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries.begin()->first, 65535);
    EXPECT_STREQ(entries.begin()->second.c_str(), "50014380029A1B21");
}

// Every pair of the allow-list is registered and attaches once: a second bring-up does not attach
// again.
TEST_F(WholeDiscovery, AttachesTheRegisteredPairsOfTheAllowListOnce)
{
    bringUpLibrary();

    EXPECT_EQ(attached<Schema::ModRoot>(), 4u);
    EXPECT_EQ(attached<Schema::StorageSystem>(), 4u);
    EXPECT_EQ(attached<Schema::ArrayController>(), 7u);
    EXPECT_EQ(attached<Schema::StorageEnclosure>(), 1u);
    EXPECT_EQ(attached<Schema::SEP>(), 2u);
}

} // namespace
