/*
 * Takes one RAID 5 array through its whole life on a simulated controller: planned on three of
 * four drives, given two logical drives, then deleted. The fixture registers the discovery and
 * read operations, loads the fleet and enumerates it once. From there each step builds on what the
 * step before left in the device tree and on the controller, so the steps can't be reordered.
 * Results are checked in the rediscovered devices and, for the configuration record and block 0,
 * in the bytes that the request log kept.
 */
#include "tests/operations/configuration/ConfigurationScene.h"
#include "tests/operations/configuration/ControllerDefaultStandIns.h"
#include "tests/operations/configuration/LogicalDriveFleet.h"
#include "tests/support/DiscoveryScene.h"

#include "operations/configuration/PlanNewArray.h"
#include "operations/configuration/WriteCreateLogicalDrive.h"
#include "operations/configuration/WriteDeleteArray.h"

#include "commands/LogicalDriveCommand.h"
#include "commands/PhysicalDriveMap.h"
#include "commands/ReadCommandTraits.h"
#include "commands/WriteCommandTraits.h"
#include "commands/payloads/LogicalDriveConfig.h"
#include "core/DeviceOperationCreator.h"
#include "core/DeviceOperationRegistry.h"
#include "core/OperationRegistration.h"
#include "core/Vocabulary.h"
#include "operations/common/ArrayInfoVocabulary.h"
#include "operations/common/LogicalDriveVocabulary.h"
#include "operations/common/OperationVocabulary.h"
#include "operations/common/StorageVocabulary.h"
#include "operations/common/Vocabulary.h"
#include "operations/configuration/ConfigurationVocabulary.h"
#include "operations/configuration/Vocabulary.h"
#include "operations/discovery/DiscoverPhysicalDrive.h"
#include "operations/discovery/ReadArrayInfo.h"
#include "operations/discovery/ReadLogicalDriveInfo.h"
#include "operations/discovery/SchemaHooks.h"
#include "platform/ostrel/include/ostrel.h"
#include "schema/PhysicalDrive.h"
#include "schema/Vocabulary.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace DiscoveryScene;
using namespace ConfigurationScene;
using namespace LogicalDriveFleet;

// Opcode under which the request log is searched for the last block sent to the controller: after
// the create it holds the signature, after the delete the spoiled boot record.
constexpr uint8_t kWriteBlock = 0x30;

// A controller with four unassigned drives of 1,000,000 blocks, whose arrays, logical drives and
// physical drives are discovered and read on every reenumeration.
void discoverFourUnassignedDrives()
{
    // All hooks, creators and attached operations are in place before the fleet is loaded and
    // enumerated at the end, because that enumeration is what runs them.
    Operations::InstallSchemaHooks();
    attachArraysAndLogicalDrives();
    Core::registerTypeRegistry(ATTR_VALUE_TYPE_PHYSICAL_DRIVE,
                               DeviceOperationRegistry<Schema::PhysicalDrive>::GetOperationList());
    Core::registerOperationCreator(ATTR_VALUE_TYPE_ARRAY_CONTROLLER,
                                   new DeviceOperationCreator<Operations::DiscoverPhysicalDrive>());
    Core::attachOperation(ATTR_VALUE_TYPE_ARRAY_CONTROLLER, OPERATION_DISCOVER_PHYSICAL_DRIVES);
    Core::registerOperationCreator(ATTR_VALUE_TYPE_ARRAY, new DeviceOperationCreator<Operations::ReadArrayInfo>());
    Core::registerOperationCreator(ATTR_VALUE_TYPE_LOGICAL_DRIVE,
                                   new DeviceOperationCreator<Operations::ReadLogicalDriveInfo>());
    Core::attachOperation(ATTR_VALUE_TYPE_ARRAY, OPERATION_READ_ARRAY_INFO);
    Core::attachOperation(ATTR_VALUE_TYPE_LOGICAL_DRIVE, OPERATION_READ_LOGICAL_DRIVE_INFO);
    ControllerDefaultStandIns::offerOnControllers();
    // The list of logical drives is empty on purpose: the first create has to meet a controller
    // that has none.
    loadFleet(simctl001With(R"(, "logicalDrives": [], "physicalDrives": [)" + physicalDrives(4) + "]"));
    reenumerate();
}

std::vector<std::string> driveTypes()
{
    // The types stand in the order in which the drives were found, and the test compares them by
    // position, so the fourth entry is the drive left out of the array.
    std::vector<std::string> types;
    for (const Core::DevicePtr &drive : devicesOfType(ATTR_VALUE_TYPE_PHYSICAL_DRIVE))
        types.push_back(attribute(drive, ATTR_NAME_DRIVE_TYPE));
    return types;
}

// The RAID 5 path of the description through its default stripe and sectors: the arguments that
// create its largest drive.
std::vector<std::pair<const char *, std::string>> largestRaid5(const Core::DevicePtr &array)
{
    // The entries come as level, stripe, sectors and size, and the test picks the stripe as [1]
    // and the size as [3]. An array without room gives an empty list.
    return largestOffered(Operations::WriteCreateLogicalDrive().GetCapability(array), ATTR_VALUE_RAID_5);
}

// Block 0 of logical drive 0 as the controller reads it.
Common::copy_ptr<_READ_WRITE_BUFFER> readBlock0()
{
    SenseLogicalDriveCommand<ReadLogicalDriveTrait> read(0, 0, 1);
    read.execute(dynamic_cast<BMICDevice &>(*firstController()));
    return read.payload();
}

Core::DevicePtr onlyArray()
{
    // Null stands for no array as well as for several, so a result that is not null proves that
    // there is exactly one.
    const Core::DeviceList arrays = devicesOfType(ATTR_VALUE_TYPE_ARRAY);
    return arrays.size() == 1 ? *arrays.begin() : Core::DevicePtr();
}

TEST(CreateLogicalDriveEndToEnd, APlannedArrayGetsTwoVolumesAndIsDeletedAgain)
{
    discoverFourUnassignedDrives();
    ASSERT_EQ(driveTypes(), std::vector<std::string>(4, ATTR_VALUE_DRIVE_TYPE_UNASSIGNED));
    const Core::DevicePtr controller = firstController();
    auto &facet = dynamic_cast<BMICDevice &>(*controller);
    // Drive 3 stays out of the map, which lets the later checks show that the create leaves an
    // unchosen drive unassigned.
    PhysicalDriveMap chosen(facet);
    for (unsigned drive : {0u, 1u, 2u})
        chosen.SetBit(drive, true);
    Core::DevicePtr planned;
    ASSERT_TRUE(Operations::PlanNewArray(chosen, controller, facet, planned).IsSuccess());
    // The planned array is put under the controller by hand and read once, before its description
    // is asked for the largest size.
    controller->AddChildDevice(planned);
    planned->Perform(Core::DeviceOperationPtr(new Operations::ReadArrayInfo()));

    // The first drive, of half the largest size: the controller had none, so it is rediscovered.
    std::vector<std::pair<const char *, std::string>> arguments = largestRaid5(planned);
    // Guards the access to [3] below; an empty list would mean that no RAID 5 drive was offered.
    ASSERT_EQ(arguments.size(), 4u);
    const uint64_t largest = std::stoull(arguments[3].second);
    // Half the size leaves room on the same three drives for the second volume.
    arguments[3].second = std::to_string(largest / 2);
    // With the log emptied here, the configuration and block found further down can only come from
    // requests made after this point.
    OstrelSim::clearRequestLog();
    Core::OperationReturn result = perform(planned, new Operations::WriteCreateLogicalDrive(), arguments);
    ASSERT_EQ(text(result, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);
    EXPECT_EQ(text(result, ATTR_NAME_DRIVE_NUMBER), "0");
    // The array is looked up again because the tree was rediscovered; from here on the test works
    // with the found device and no longer with the planned one.
    Core::DevicePtr array = onlyArray();
    ASSERT_NE(array.get(), nullptr);
    EXPECT_EQ(logicalDriveAttribute(0, ATTR_NAME_RAID), ATTR_VALUE_RAID_5);
    EXPECT_EQ(logicalDriveAttribute(0, ATTR_NAME_STRIPE_SIZE), arguments[1].second);
    EXPECT_EQ(driveTypes(), (std::vector<std::string>{ATTR_VALUE_DRIVE_TYPE_DATA, ATTR_VALUE_DRIVE_TYPE_DATA,
                                                      ATTR_VALUE_DRIVE_TYPE_DATA, ATTR_VALUE_DRIVE_TYPE_UNASSIGNED}));
    // The record's signature stands in block 0, most significant byte first.
    const std::vector<uint8_t> configuration = lastDataOut("ctl0", kSetConfiguration);
    const std::vector<uint8_t> block = lastDataOut("ctl0", kWriteBlock);
    // The sizes are asserted before the bytes are indexed: the signature takes bytes 440 to 443,
    // so the block needs at least 444. A record that begins 78 56 34 12 must show up in the block
    // as 12 34 56 78.
    ASSERT_GE(configuration.size(), 4u);
    ASSERT_GE(block.size(), 444u);
    EXPECT_EQ((std::vector<uint8_t>{block[440], block[441], block[442], block[443]}),
              (std::vector<uint8_t>{configuration[3], configuration[2], configuration[1], configuration[0]}));

    // A second volume takes what is left, and then the array has no room.
    arguments = largestRaid5(array);
    ASSERT_EQ(arguments.size(), 4u);
    result = perform(array, new Operations::WriteCreateLogicalDrive(), arguments);
    ASSERT_EQ(text(result, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);
    EXPECT_EQ(text(result, ATTR_NAME_DRIVE_NUMBER), "1");
    // The controller already had a drive this time, so the test asks for the enumeration itself
    // before it looks for drive 1.
    reenumerate();
    array = onlyArray();
    ASSERT_NE(array.get(), nullptr);
    EXPECT_EQ(logicalDriveAttribute(1, ATTR_NAME_RAID), ATTR_VALUE_RAID_5);
    EXPECT_TRUE(largestRaid5(array).empty());

    // Deleting the array gives the drives back and spoils the boot record a host put on drive 0.
    Common::copy_ptr<_READ_WRITE_BUFFER> bootRecord = readBlock0();
    // 0x55 0xAA in the last two bytes of a 512-byte block is the mark of a boot record. It is
    // written straight through the controller, as a host would do it.
    bootRecord->ARRAY[510] = 0x55;
    bootRecord->ARRAY[511] = 0xAA;
    SetLogicalDriveCommand<WriteLogicalDriveTrait>(0, bootRecord, 0, 1).execute(facet);
    result = perform(array, new Operations::WriteDeleteArray());
    ASSERT_EQ(text(result, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);
    reenumerate();
    EXPECT_EQ(onlyArray().get(), nullptr);
    EXPECT_TRUE(devicesOfType(ATTR_VALUE_TYPE_LOGICAL_DRIVE).empty());
    EXPECT_EQ(driveTypes(), std::vector<std::string>(4, ATTR_VALUE_DRIVE_TYPE_UNASSIGNED));
    // The last block written before the delete ended in 0x55 0xAA, so finding 0xDE 0xAD here shows
    // that the delete itself wrote block 0.
    const std::vector<uint8_t> spoiled = lastDataOut("ctl0", kWriteBlock);
    ASSERT_GE(spoiled.size(), 512u);
    EXPECT_EQ(spoiled[510], 0xDE);
    EXPECT_EQ(spoiled[511], 0xAD);
}

} // namespace
