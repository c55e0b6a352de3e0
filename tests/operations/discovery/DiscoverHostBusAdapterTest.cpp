/*
 * Checks that host bus adapter discovery publishes one kind of device from two sources: the
 * adapters the library lists and the array controllers of the host. A test loads a fleet, prepares
 * special replies or failures, attaches the discovery operations and then enumerates, which runs
 * them. The devices are looked up by port name, PCI bus or unique id, and their status, SAS
 * addresses and identity are compared. Later enumerations must find the same objects again and
 * invalidate those whose hardware was detached.
 */
#include "tests/support/DiscoveryScene.h"

#include "operations/common/ControllerVocabulary.h"

#include "commands/payloads/SubsystemParameters.h"
#include "core/DeviceOperation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace DiscoveryScene;

const char absent[] = "(absent)";

// Asks HasAttribute first, so that a missing attribute can be told from one that is present but
// empty.
std::string text(const Core::DevicePtr &device, const char *name)
{
    return device->HasAttribute(name) ? attribute(device, name) : absent;
}

// The SAS addresses of an adapter, joined by blanks.
std::string sasAddresses(const Core::DevicePtr &adapter)
{
    // The blank goes in front of the second and later addresses, so one address stands alone and
    // an empty list gives an empty string.
    std::string joined;
    for (const Core::AttributeValue &address : adapter->GetAttributeValue(ATTR_NAME_SAS_ADDRESS).asList())
        joined += (joined.empty() ? "" : " ") + std::string(address.toString().c_str());
    return joined;
}

TEST(DiscoverHostBusAdapter, LibraryAdaptersAndControllersBothBecomeAdapters)
{
    // The PCI buses 3 to 7 tell the five controllers apart in the lookups below. The two zero
    // addresses of "sas" are there to be left out.
    loadFleet(R"({"libraryVersion": "8.60.2.0",
      "hostBusAdapters": [{"name": "hba0", "bus": "SCSI", "wwnNode": "0011223344556677",
                           "wwnPort": "8899AABBCCDDEEFF"}],
      "controllers": [
        {"name": "sas", "board": "KOLVISH", "pci": {"bus": 3, "device": 0, "function": 0},
         "ports": [{"name": "1I", "sasAddress": "0000000000000000"}, {"name": "2I", "sasAddress": "0000000000000000"},
                   {"name": "1E", "external": true, "sasAddress": "500143800000ABCD"}]},
        {"name": "bare", "board": "KOLVISH", "pci": {"bus": 4, "device": 0, "function": 0}},
        {"name": "noid", "board": "VEXMOR", "sas": false, "pci": {"bus": 5, "device": 0, "function": 0}},
        {"name": "withid", "board": "VEXMOR", "sas": false, "accessId": "HOSTA",
         "pci": {"bus": 6, "device": 0, "function": 0}},
        {"name": "unnamed", "boardId": 1, "pci": {"bus": 7, "device": 0, "function": 0}}]})");
    attachDiscovery();
    reenumerate();

    // Found by its port name, because an adapter from the library publishes no PCI bus, as checked
    // below.
    const Core::DevicePtr adapter = deviceWith(ATTR_VALUE_TYPE_HBA, ATTR_NAME_WWN_PORT, "8899AABBCCDDEEFF");
    ASSERT_TRUE(adapter.get() != nullptr);
    EXPECT_EQ(text(adapter, ATTR_NAME_WWN_NODE), "0011223344556677");
    EXPECT_EQ(text(adapter, ATTR_NAME_BUS_TYPE), absent);
    EXPECT_EQ(text(adapter, ATTR_NAME_PCI_BUS), absent);
    EXPECT_EQ(text(adapter, ATTR_NAME_SUBSYSTEM_ID), "0");
    EXPECT_EQ(text(adapter, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_OK);

    struct Case {
        const char *pciBus;
        std::string status;
        std::string addresses;
    };
    // Bus 3 keeps its one non-zero address and is OK, while bus 4 has no ports and gets the SAS
    // warning. Buses 5 and 6 are not SAS, so the access id decides instead: missing on 5, present
    // on 6.
    const Case controllers[] = {
        {"3", ATTR_VALUE_STATUS_OK, "500143800000ABCD"},
        {"4", ATTR_VALUE_STATUS_WARNING_NO_SAS_ADDRESS, ""},
        {"5", ATTR_VALUE_STATUS_WARNING_NO_ACCESS_ID, ""},
        {"6", ATTR_VALUE_STATUS_OK, ""},
    };
    for (const Case &c : controllers) {
        SCOPED_TRACE(std::string("PCI bus ") + c.pciBus);
        const Core::DevicePtr seen = deviceWith(ATTR_VALUE_TYPE_HBA, ATTR_NAME_PCI_BUS, c.pciBus);
        ASSERT_TRUE(seen.get() != nullptr);
        EXPECT_EQ(text(seen, ATTR_NAME_STATUS), c.status);
        EXPECT_EQ(sasAddresses(seen), c.addresses);
        EXPECT_EQ(text(seen, ATTR_NAME_BUS_TYPE), ATTR_VALUE_BUS_TYPE_PCI);
        // The access id is the controller's secret: only its absence shows.
        EXPECT_EQ(text(seen, ATTR_NAME_ACCESS_ID), absent);
    }
    // One library adapter and five controllers.
    EXPECT_EQ(devicesOfType(ATTR_VALUE_TYPE_HBA).size(), 6u);
    // A controller that array-controller discovery leaves out is still the host's adapter.
    EXPECT_TRUE(deviceWith(ATTR_VALUE_TYPE_HBA, ATTR_NAME_PCI_BUS, "7").get() != nullptr);
    EXPECT_TRUE(deviceWith(ATTR_VALUE_TYPE_ARRAY_CONTROLLER, ATTR_NAME_PCI_BUS, "7").get() == nullptr);
}

TEST(DiscoverHostBusAdapter, ReadsNoMoreThanTheEightEntriesOfAPortTable)
{
    loadFleet(
        R"({"controllers": [{"name": "sas", "board": "KOLVISH", "pci": {"bus": 3, "device": 0, "function": 0}}]})");
    // The counts claim 200 and 255 ports, far beyond the two tables of eight. Each entry gets its
    // own non-zero address, since zero addresses are left out: internal ones end in 01 to 08,
    // external ones begin with E0 to E7. So 8 + 8 = 16 addresses are expected, the internal ones
    // first.
    _SUBSYSTEM_PARAMETERS reply{};
    reply.bInternalPortCount = 200;
    reply.bExternalPortCount = 255;
    for (uint8_t port = 0; port < 8; ++port) {
        reply.additionalInternalPortInfo[port].bSASAddress[7] = static_cast<uint8_t>(port + 1);
        reply.additionalExternalPortInfo[port].bSASAddress[0] = static_cast<uint8_t>(0xE0 + port);
    }
    // Must be in place before the enumeration, which is when the port table is read.
    answerBmic("sas", 0x66, reply);
    attachDiscovery();
    reenumerate();

    const Core::DevicePtr adapter = deviceWith(ATTR_VALUE_TYPE_HBA, ATTR_NAME_PCI_BUS, "3");
    ASSERT_TRUE(adapter.get() != nullptr);
    const Common::list<Core::AttributeValue> addresses = adapter->GetAttributeValue(ATTR_NAME_SAS_ADDRESS).asList();
    ASSERT_EQ(addresses.size(), 16u);
    EXPECT_STREQ(addresses.begin()->toString().c_str(), "0000000000000001");
}

TEST(DiscoverHostBusAdapter, FindsAdaptersWhenTheLibraryHasNoVersionOrTheAddressesFail)
{
    // Leaves out libraryVersion, so the root must end up without a version attribute while both
    // devices are still found.
    loadFleet(R"({"hostBusAdapters": [{"name": "hba0", "wwnPort": "8899AABBCCDDEEFF"}],
      "controllers": [{"name": "sas", "board": "KOLVISH", "pci": {"bus": 3, "device": 0, "function": 0},
                       "ports": [{"name": "1E", "external": true, "sasAddress": "500143800000ABCD"}]}]})");
    // The port has a valid address, but the command that reads it fails. The controller is
    // therefore published with the warning for a missing SAS address.
    failBmic("sas", 0x66);
    attachDiscovery();
    const Core::DevicePtr root = reenumerate();

    EXPECT_FALSE(root->HasAttribute(ATTR_NAME_OSTREL_VERSION));
    EXPECT_EQ(devicesOfType(ATTR_VALUE_TYPE_HBA).size(), 2u);
    const Core::DevicePtr controller = deviceWith(ATTR_VALUE_TYPE_HBA, ATTR_NAME_PCI_BUS, "3");
    ASSERT_TRUE(controller.get() != nullptr);
    EXPECT_EQ(text(controller, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_WARNING_NO_SAS_ADDRESS);
    // Runs the attached operation once more by itself, because its own result is not visible
    // through reenumerate.
    const Core::OperationReturn result = root->Perform(root->GetOperation(OPERATION_DISCOVER_HOST_BUS_ADAPTERS));
    EXPECT_STREQ(result.GetAttribute(ATTR_NAME_STATUS).c_str(), ATTR_VALUE_STATUS_SUCCESS);
}

TEST(DiscoverHostBusAdapter, AgainFindsTheSameAdaptersAndDeletesRemovedOnes)
{
    loadFleet(R"({"hostBusAdapters": [{"name": "hba0", "wwnPort": "8899AABBCCDDEEFF"}],
      "controllers": [
        {"name": "sas", "board": "KOLVISH", "pci": {"bus": 3, "device": 0, "function": 0},
         "ports": [{"name": "1E", "external": true, "sasAddress": "500143800000ABCD"}]},
        {"name": "noid", "board": "VEXMOR", "sas": false, "pci": {"bus": 5, "device": 0, "function": 0}}]})");
    attachDiscovery();
    reenumerate();
    // The three forms of the id: the port name of a library adapter, the SAS address of a
    // controller, and the PCI location when there is no address, here ending in bus 5, device 0,
    // function 0. The order fixes the indexes used in `found`.
    const char *const uniqueIds[] = {"HBA:8899AABBCCDDEEFF", "HBA:500143800000ABCD", "HBA:0_5_0_0"};
    std::vector<Core::DevicePtr> found;
    for (const char *uniqueId : uniqueIds) {
        found.push_back(deviceWith(ATTR_VALUE_TYPE_HBA, ATTR_NAME_UNIQUE_ID, uniqueId));
        ASSERT_TRUE(found.back().get() != nullptr) << uniqueId;
    }

    reenumerate();
    EXPECT_EQ(devicesOfType(ATTR_VALUE_TYPE_HBA).size(), 3u);
    // Compares the device pointers, so an equal device created anew under the same id would fail.
    for (std::size_t i = 0; i < found.size(); ++i)
        EXPECT_TRUE(deviceWith(ATTR_VALUE_TYPE_HBA, ATTR_NAME_UNIQUE_ID, uniqueIds[i]) == found[i]) << uniqueIds[i];

    // Detaching two of the three leaves the controller on bus 5, which is found[2].
    ASSERT_TRUE(OstrelSim::setAttached("hba0", false));
    ASSERT_TRUE(OstrelSim::setAttached("sas", false));
    reenumerate();
    const Core::DeviceList left = devicesOfType(ATTR_VALUE_TYPE_HBA);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_TRUE(*left.begin() == found[2]);
    // The kept pointers still reach the removed devices, which must now say that they are no
    // longer valid.
    EXPECT_FALSE(found[0]->IsValid());
    EXPECT_FALSE(found[1]->IsValid());
}

} // namespace
