#include "bench/support/LibraryBringUp.h"

#include "module/DeviceFactory.h"

#include "operations/common/ControllerVocabulary.h"
#include "operations/common/LogicalDriveVocabulary.h"
#include "operations/common/StorageVocabulary.h"

#include "core/Capability.h"
#include "core/DeviceOperation.h"
#include "core/DeviceFinder.h"
#include "core/Vocabulary.h"
#include "schema/Vocabulary.h"
#include "platform/ostrel/include/ostrel_sim.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Expected {
    const char *uniqueId;
    const char *parentId;
    std::vector<std::pair<const char *, const char *>> attributes;
};

// What the built-in fleet shows once every operation of the module registration is attached:
// beyond the engine's tree, the storage system's own counts, names and node name, the remote
// volume that the local controller sees, and the local controller's arrays rebuilt from its two
// logical drives, the drives' layout, status and surface analysis, the system drive's extent and
// its mirror halves; and the storage system's own mirrored logical drive in its array.
const Expected fleetDetails[] = {
    {"SS:SIMBOX0001",
     "MR:0",
     {{ATTR_NAME_STATUS, ATTR_VALUE_STATUS_OK},
      {ATTR_NAME_LOGICAL_DRIVE_COUNT, "1"},
      {ATTR_NAME_PHYSICAL_DRIVE_COUNT, "2"},
      {ATTR_NAME_BOX_NAME, "SIMBOX0001"},
      {ATTR_NAME_NODE_NAME, "50014380029A1B30"}}},
    {"RV:600508B1001C4D7A00000000000000F0,V:0",
     "AC:SIMCTL0001",
     {{ATTR_NAME_VOLUME_NUMBER, "0"},
      {ATTR_NAME_VOLUME_ACCESS_NAME, "Mirror"},
      {ATTR_NAME_VOLUME_IN_USE, ATTR_VALUE_VOLUME_IN_USE_FALSE},
      {ATTR_NAME_VOLUME_ENCLOSURE_WWID, "50014380029A1B30"}}},
    {"AC:SIMCTL0001,A:0", "AC:SIMCTL0001", {{ATTR_NAME_ARRAY_NUMBER, "0"}}},
    {"AC:SIMCTL0001,A:1", "AC:SIMCTL0001", {{ATTR_NAME_ARRAY_NUMBER, "1"}}},
    {"AC:SIMCTL0001,LD:0",
     "AC:SIMCTL0001,A:0",
     {{ATTR_NAME_DRIVE_NUMBER, "0"},
      {ATTR_NAME_DRIVE_ACCESS_NAME, "System"},
      {ATTR_NAME_DRIVE_IN_USE_BY_OS, ATTR_VALUE_DRIVE_IN_USE_BY_OS_TRUE},
      {ATTR_NAME_STATUS, ATTR_VALUE_STATUS_OK},
      {ATTR_NAME_RAID, ATTR_VALUE_RAID_1},
      {ATTR_NAME_STRIPE_SIZE, "256"},
      {ATTR_NAME_SIGNATURE, "2712847316"},
      {ATTR_NAME_LOGICAL_DRIVE_NAME, "System"},
      {ATTR_NAME_VOLUME_UNIQUE_IDENTIFIER, "600508B1001C4D7A0000000000000000"},
      {ATTR_NAME_HEADS, "255"},
      {ATTR_NAME_SECTORS, "32"},
      {ATTR_NAME_CYLINDERS, "35132"},
      {ATTR_NAME_DATA_OFFSET, "32"},
      {ATTR_NAME_BLOCKS_PER_DRIVE, "286677120"},
      {ATTR_NAME_TOTAL_BLOCKS, "573354240"},
      {ATTR_NAME_USEABLE_BLOCKS, "286677120"},
      {ATTR_NAME_ARRAY_ACCELERATOR, ATTR_VALUE_ARRAY_ACCELERATOR_ENABLED}}},
    {"AC:SIMCTL0001,LD:1",
     "AC:SIMCTL0001,A:1",
     {{ATTR_NAME_DRIVE_NUMBER, "1"},
      {ATTR_NAME_DRIVE_ACCESS_NAME, "Data"},
      {ATTR_NAME_DRIVE_IN_USE_BY_OS, ATTR_VALUE_DRIVE_IN_USE_BY_OS_FALSE},
      {ATTR_NAME_STATUS, ATTR_VALUE_STATUS_OK},
      {ATTR_NAME_RAID, ATTR_VALUE_RAID_5},
      {ATTR_NAME_STRIPE_SIZE, "128"},
      {ATTR_NAME_PARITY_DISTRIBUTION, ATTR_VALUE_PARITY_DISTRIBUTION_RIGHT_SYMMETRIC},
      {ATTR_NAME_PARITY_SHIFT, ATTR_VALUE_PARITY_SHIFT_EVERY_STRIPE},
      {ATTR_NAME_BLOCKS_PER_DRIVE, "286677120"},
      {ATTR_NAME_TOTAL_BLOCKS, "860031360"},
      {ATTR_NAME_USEABLE_BLOCKS, "573354240"},
      {ATTR_NAME_PARITY_INITIALIZATION_STATUS, ATTR_VALUE_PARITY_INITIALIZATION_STATUS_IN_PROGRESS},
      {ATTR_NAME_PARITY_INITIALIZATION_PERCENTAGE, ""},
      {ATTR_NAME_SURFACE_ANALYSIS_PASS_COUNT, "0"}}},
    {"SS:SIMBOX0001,A:0", "SS:SIMBOX0001", {{ATTR_NAME_ARRAY_NUMBER, "0"}}},
    {"SS:SIMBOX0001,LD:0",
     "SS:SIMBOX0001,A:0",
     {{ATTR_NAME_DRIVE_NUMBER, "0"},
      {ATTR_NAME_STATUS, ATTR_VALUE_STATUS_OK},
      {ATTR_NAME_RAID, ATTR_VALUE_RAID_1},
      {ATTR_NAME_LOGICAL_DRIVE_NAME, "Shared"},
      {ATTR_NAME_VOLUME_UNIQUE_IDENTIFIER, "600508B1001C4D7A00000000000000B0"},
      {ATTR_NAME_BLOCKS_PER_DRIVE, "286677120"}}},
    {"AC:SIMCTL0001,LD:0,MG:0", "AC:SIMCTL0001,LD:0", {{ATTR_NAME_MIRROR_GROUP_NUMBER, "0"}}},
    {"AC:SIMCTL0001,LD:0,MG:1", "AC:SIMCTL0001,LD:0", {{ATTR_NAME_MIRROR_GROUP_NUMBER, "1"}}},
    {"AC:SIMCTL0001,LD:0,DE:1",
     "AC:SIMCTL0001,LD:0",
     {{ATTR_NAME_DISK_EXTENT_NUMBER, "1"},
      {ATTR_NAME_DISK_EXTENT_MOUNT_POINT, "C:\\"},
      {ATTR_NAME_DISK_EXTENT_OFFSET, "2048"},
      {ATTR_NAME_DISK_EXTENT_SIZE, "209715200"}}},
};

Core::DevicePtr deviceById(const Core::DevicePtr &root, const char *uniqueId)
{
    Core::DeviceList found;
    Core::DeviceFinder(root).FindAll(found, Core::DeviceFinder::SCOPE_DESCENDANTS);
    for (const Core::DevicePtr &device : found) {
        if (device->GetUniqueId() == uniqueId)
            return device;
    }
    return Core::DevicePtr();
}

// The library brought up with the whole module registration attached, over the built-in fleet,
// and the root reenumerated once after the factory has built and refreshed it.
class WholeLibraryDiscovery : public ::testing::Test {
protected:
    void SetUp() override
    {
        OstrelSim::reset();
        bringUpWholeLibrary();
        root = Core::DeviceFactory().GetRoot();
        results = root->Reenumerate(Core::Device::ReenumeratePredicate());
    }
    void TearDown() override { OstrelSim::reset(); }

    void expectDetails()
    {
        for (const Expected &device : fleetDetails) {
            SCOPED_TRACE(device.uniqueId);
            Core::DevicePtr found = deviceById(root, device.uniqueId);
            ASSERT_NE(found.get(), nullptr);
            ASSERT_NE(found->GetParent().get(), nullptr);
            EXPECT_EQ(found->GetParent()->GetUniqueId(), device.parentId);
            for (const auto &[name, value] : device.attributes)
                EXPECT_STREQ(found->GetAttribute(name).c_str(), value) << name;
        }
    }

    Core::DevicePtr root;
    Core::OperationReturnList results;
};

TEST_F(WholeLibraryDiscovery, ShowsTheDetailsOfTheFleetAndKeepsThemOnAnotherReenumeration)
{
    expectDetails();
    root->Reenumerate(Core::Device::ReenumeratePredicate());
    expectDetails();
}

} // namespace
