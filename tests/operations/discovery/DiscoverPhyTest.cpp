/*
 * Checks phy discovery on a simulated fleet: a fleet description is loaded, a re-enumeration runs
 * the operations attached per device type, and the phys that end up as children are compared as
 * one text line each. The operations have to be attached before the re-enumeration, since phys
 * come at the end of a chain from controller to drive, or from controller over enclosure to SEP or
 * expander. Later tests run the operation directly on an expander, with a forged reply, with a
 * refused identify, and with no controller above it.
 */
#include "tests/support/DiscoveryScene.h"

#include "operations/common/DriveVocabulary.h"
#include "operations/discovery/DiscoverPhy.h"

#include "operations/common/OperationVocabulary.h"
#include "operations/discovery/DiscoverExpander.h"
#include "operations/discovery/DiscoverPhysicalDrive.h"
#include "operations/discovery/DiscoverSEP.h"
#include "operations/discovery/DiscoverStorageEnclosure.h"
#include "operations/discovery/SchemaHooks.h"

#include "core/DeviceOperationRegistry.h"
#include "schema/Expander.h"
#include "schema/Phy.h"
#include "schema/PhysicalDrive.h"
#include "schema/SEP.h"
#include "schema/StorageEnclosure.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace DiscoveryScene;

template <class Device>
void announce(const char *type)
{
    Core::registerTypeRegistry(type, DeviceOperationRegistry<Device>::GetOperationList());
}

template <class Operation>
void attach(const char *type, const char *name)
{
    // The creator is registered by type and the operation then attached by name, so Operation and
    // name have to belong together.
    Core::registerOperationCreator(type, new DeviceOperationCreator<Operation>());
    Core::attachOperation(type, name);
}

// Enclosures, their SEPs and expanders, and the drives of controllers, each with phy discovery.
void attachPhyDiscovery()
{
    attachDiscovery();
    Operations::InstallSchemaHooks();
    announce<Schema::StorageEnclosure>(ATTR_VALUE_TYPE_STORAGE_ENCLOSURE);
    announce<Schema::PhysicalDrive>(ATTR_VALUE_TYPE_PHYSICAL_DRIVE);
    announce<Schema::SEP>(ATTR_VALUE_TYPE_SEP);
    announce<Schema::Expander>(ATTR_VALUE_TYPE_EXPANDER);
    attach<Operations::DiscoverStorageEnclosure>(ATTR_VALUE_TYPE_ARRAY_CONTROLLER,
                                                 OPERATION_DISCOVER_STORAGE_ENCLOSURES);
    attach<Operations::DiscoverPhysicalDrive>(ATTR_VALUE_TYPE_ARRAY_CONTROLLER, OPERATION_DISCOVER_PHYSICAL_DRIVES);
    attach<Operations::DiscoverSEP>(ATTR_VALUE_TYPE_STORAGE_ENCLOSURE, OPERATION_DISCOVER_SEPS);
    attach<Operations::DiscoverExpander>(ATTR_VALUE_TYPE_STORAGE_ENCLOSURE, OPERATION_DISCOVER_EXPANDERS);
    for (const char *type : {ATTR_VALUE_TYPE_PHYSICAL_DRIVE, ATTR_VALUE_TYPE_SEP, ATTR_VALUE_TYPE_EXPANDER})
        attach<Operations::DiscoverPhy>(type, OPERATION_DISCOVER_PHYS);
}

// "<status> <link rate> <attached kind>/<index>" of each phy of the device, in order.
std::vector<std::string> phyLines(const Core::DevicePtr &device)
{
    // An unattached phy has no link rate and empty private texts, so its line ends in "(absent)
    // /"; an attached one ends like "5/258".
    std::vector<std::string> lines;
    for (auto child = device->BeginChildren(); child != device->EndChildren(); ++child) {
        if (!(*child)->HasAttributeValue(ATTR_NAME_TYPE, ATTR_VALUE_TYPE_PHY))
            continue;
        lines.push_back(attribute(*child, ATTR_NAME_STATUS) + " " +
                        attributeOrAbsent(*child, ATTR_NAME_NEGOTIATED_LINK_RATE) + " " +
                        privateText(*child, ATTR_NAME_ATTACHED_DEVICE_TYPE) + "/" +
                        privateText(*child, ATTR_NAME_ATTACHED_BMIC_INDEX));
    }
    return lines;
}

TEST(DiscoverPhy, GivesDrivesSepsAndExpandersTheirPhys)
{
    attachPhyDiscovery();
    // The raw rates 10, 9 and 8 come out as 6.0, 3.0 and 1.5 Gbps. Rate 4 has no known speed and
    // gives the unknown value, yet the phy's status stays OK. Attached kind 255 stands for nothing
    // attached, which changes the status and leaves out the rate.
    loadFleet(simctl001With(R"(, "physicalDrives": [{"number": 0, "bay": 1,
            "phys": [{"attached": 5, "index": 258, "rate": 10}, {"attached": 255}]}],
        "enclosures": [{"boxIndex": 0, "serialNumber": "E0",
            "seps": [{"number": 256, "phys": [{"attached": 5, "index": 258, "rate": 9}]}],
            "expanders": [{"number": 258, "phys": [{"attached": 0, "index": 0, "rate": 8},
                                                   {"attached": 6, "index": 256, "rate": 4}]}]}])"));
    reenumerate();
    const std::string absent = "(absent)";
    struct Case {
        const char *type;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {ATTR_VALUE_TYPE_PHYSICAL_DRIVE,
         {std::string(ATTR_VALUE_STATUS_OK) + " " + ATTR_VALUE_NEGOTIATED_LINK_RATE_6_0_GBPS + " 5/258",
          std::string(ATTR_VALUE_STATUS_DEVICE_NOT_ATTACHED) + " " + absent + " /"}},
        {ATTR_VALUE_TYPE_SEP,
         {std::string(ATTR_VALUE_STATUS_OK) + " " + ATTR_VALUE_NEGOTIATED_LINK_RATE_3_0_GBPS + " 5/258"}},
        {ATTR_VALUE_TYPE_EXPANDER,
         {std::string(ATTR_VALUE_STATUS_OK) + " " + ATTR_VALUE_NEGOTIATED_LINK_RATE_1_5_GBPS + " 0/0",
          std::string(ATTR_VALUE_STATUS_OK) + " " + ATTR_VALUE_NEGOTIATED_LINK_RATE_UNKNOWN + " 6/256"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        const Core::DeviceList devices = devicesOfType(c.type);
        // The comparison below dereferences the first device, so an empty list has to stop the
        // test here.
        ASSERT_EQ(devices.size(), 1u);
        EXPECT_EQ(phyLines(*devices.begin()), c.expected);
    }
}

TEST(DiscoverPhy, BoundsTheCountByThePhyTablesAndFailsWithTheIdentify)
{
    attachPhyDiscovery();
    loadFleet(simctl001With(R"(, "enclosures": [{"boxIndex": 0, "serialNumber": "E0",
        "expanders": [{"number": 258}]}])"));
    reenumerate();
    const Core::DevicePtr expander = *devicesOfType(ATTR_VALUE_TYPE_EXPANDER).begin();
    EXPECT_TRUE(phyLines(expander).empty());

    std::vector<unsigned char> reply(2048);
    // With both bytes at 0xFF the count reads the same in either byte order.
    reply[194] = 0xFF; // 65535 phys claimed
    reply[195] = 0xFF;
    answerBmic("ctl0", 0x15, static_cast<const void *>(reply.data()), reply.size(), OstrelSim::kAlways);
    // The operation runs on the expander alone, because the forged reply answers opcode 0x15 for
    // the whole controller and a re-enumeration would meet it elsewhere too. The expander had no
    // phys before, so all 256 come from this run: the claimed 65535 is cut to what the tables
    // hold, and the visit still succeeds.
    EXPECT_TRUE(expander->Perform(Core::DeviceOperationPtr(new Operations::DiscoverPhy())).IsSuccess());
    EXPECT_EQ(phyLines(expander).size(), 256u);

    // The forged reply was set to answer always, so it has to be dropped before the failure case.
    // The attached operations outlive the reset, which is why the expander is found again without
    // attaching them anew.
    OstrelSim::reset();
    loadFleet(simctl001With(R"(, "enclosures": [{"boxIndex": 0, "serialNumber": "E0",
        "expanders": [{"number": 258}]}])"));
    reenumerate();
    const Core::DevicePtr again = *devicesOfType(ATTR_VALUE_TYPE_EXPANDER).begin();
    // The identify is refused after the re-enumeration, as the expander must already be in the
    // tree to be visited.
    failBmic("ctl0", 0x15);
    EXPECT_FALSE(again->Perform(Core::DeviceOperationPtr(new Operations::DiscoverPhy())).IsSuccess());
}

TEST(DiscoverPhy, WithoutAControllerAboveFailsAsAnOperationDoes)
{
    const OSTREL_PASSTHRU_TARGET target{};
    const Core::DevicePtr alone(new Schema::Expander(target));
    // Visit is called directly on an expander that has no parent. The missing controller comes
    // back as a failure status in the result, and no phy is added.
    const Core::OperationReturn result = Operations::DiscoverPhy().Visit(dynamic_cast<Schema::Expander &>(*alone));
    EXPECT_EQ(std::string(result.GetAttribute(ATTR_NAME_STATUS).c_str()), ATTR_VALUE_STATUS_FAILURE);
    EXPECT_TRUE(phyLines(alone).empty());
}

} // namespace
