#include "bench/support/LibraryBringUp.h"

#include "module/DeviceFactory.h"

#include "operations/common/ControllerVocabulary.h"
#include "operations/common/DriveVocabulary.h"
#include "operations/common/LogicalDriveVocabulary.h"
#include "operations/common/SEPVocabulary.h"
#include "operations/common/StorageVocabulary.h"

#include "core/Capability.h"
#include "core/DeviceAssociation.h"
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
// its mirror halves; the storage system's own mirrored logical drive in its array; and the external
// array controller behind the local controller, with its addresses; and the other-family
// controller's SATA SSD and SAS drive.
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
    {"AC:SIMCTL0001,EAC:32",
     "AC:SIMCTL0001",
     {{ATTR_NAME_TYPE, ATTR_VALUE_TYPE_EXTERNAL_ARRAY_CONTROLLER},
      {ATTR_NAME_DEVICE_NUMBER, "32"},
      {ATTR_NAME_PRODUCT_ID, "QEV3100x        "},
      {ATTR_NAME_FIRMWARE_REVISION, "4.10"},
      {ATTR_NAME_CONTROLLER_PORT, "1E"},
      {ATTR_NAME_WWID, "500143800A1B3C00"},
      {ATTR_NAME_TBM_ADDRESS, "16.0.0.7"},
      {ATTR_NAME_ENCLOSURE_ADDRESS, "500143800A1B3C40"}}},
    {"NONZQC:001F02", "MR:0", {{ATTR_NAME_CONTROLLER_DESCRIPTION, "Embedded SAS/SATA"}}},
    {"NONZQPD:5002538E40A1B2C0",
     "NONZQC:001F02",
     {{ATTR_NAME_WWID, "5002538E40A1B2C0"},
      {ATTR_NAME_INTERFACE, ATTR_VALUE_INTERFACE_SATA_SSD},
      {ATTR_NAME_DRIVE_MODEL, "SIM SATA SSD 120"},
      {ATTR_NAME_SERIAL_NUMBER, "SIMSATA0001"},
      {ATTR_NAME_FIRMWARE_REVISION, "5DV1"},
      {ATTR_NAME_TOTAL_BLOCKS, "234441648"},
      {ATTR_NAME_EXINFO_SUPPORTED, ATTR_VALUE_EXINFO_SUPPORTED_TRUE},
      {ATTR_NAME_EXINFO_POWER_ON_HOURS, "1000"},
      {ATTR_NAME_EXINFO_SSD_UTILIZATION, "25.000000"},
      {ATTR_NAME_EXINFO_SSD_REMAINING_DAYS_UNTIL_WEAROUT, "125"}}},
    {"NONZQPD:5000C500A1B2C3D0",
     "NONZQC:001F02",
     {{ATTR_NAME_WWID, "5000C500A1B2C3D0"},
      {ATTR_NAME_INTERFACE, ATTR_VALUE_INTERFACE_SAS},
      {ATTR_NAME_DRIVE_MODEL, "SIM300SAS"},
      {ATTR_NAME_SERIAL_NUMBER, "SIMSAS0001"},
      {ATTR_NAME_FIRMWARE_REVISION, "HPD3"},
      {ATTR_NAME_TOTAL_BLOCKS, "585937500"}}},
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

// The box's controller is reached through hba0 and both hold the link; each controller links the
// logical drives on its preferred path, and each drive its controller: the local controller all of
// its own, the box's controller the box's, as the box has no redundancy mode. Arrays and mirror
// groups link their drives, the local controller its unassigned SSD. The box links the initiator its
// access list grants every logical drive, its logical drive 0 the one granted that drive alone.
TEST_F(WholeLibraryDiscovery, LinksControllersAdaptersLogicalDrivesArraysAndDrives)
{
    struct Link {
        const char *owner;
        const char *association;
        std::vector<std::string> members;
    };
    const Link links[] = {
        {"AC:SIMBOXCTL01", "ASSOCIATION_INTERCONNECT_PATH", {"HBA:50014380029A1B21"}},
        {"HBA:50014380029A1B21", "ASSOCIATION_INTERCONNECT_PATH", {"AC:SIMBOXCTL01"}},
        {"AC:SIMCTL0001", "ASSOCIATION_PREFERRED_PATH", {"AC:SIMCTL0001,LD:0", "AC:SIMCTL0001,LD:1"}},
        {"AC:SIMCTL0001,LD:1", "ASSOCIATION_PREFERRED_PATH", {"AC:SIMCTL0001"}},
        {"AC:SIMBOXCTL01", "ASSOCIATION_PREFERRED_PATH", {"SS:SIMBOX0001,LD:0"}},
        {"SS:SIMBOX0001,LD:0", "ASSOCIATION_PREFERRED_PATH", {"AC:SIMBOXCTL01"}},
        {"AC:SIMCTL0001", "ASSOCIATION_INTERCONNECT_PATH", {}},
        {"AC:SIMCTL0001,A:0", "ASSOCIATION_DATA_DRIVE", {"AC:SIMCTL0001,PD:0", "AC:SIMCTL0001,PD:1"}},
        {"AC:SIMCTL0001,A:1", "ASSOCIATION_SPARE_DRIVE", {"AC:SIMCTL0001,PD:5"}},
        {"AC:SIMCTL0001,PD:5", "ASSOCIATION_SPARE_DRIVE", {"AC:SIMCTL0001,A:1"}},
        {"AC:SIMCTL0001,LD:0,MG:0", "ASSOCIATION_DATA_DRIVE", {"AC:SIMCTL0001,PD:0"}},
        {"AC:SIMCTL0001", "ASSOCIATION_UNASSIGNED_PHYSICAL_DRIVE", {"AC:SIMCTL0001,PD:6"}},
        {"AC:SIMCTL0001,PD:6", "ASSOCIATION_UNASSIGNED_PHYSICAL_DRIVE", {}},
        {"SS:SIMBOX0001,A:0", "ASSOCIATION_DATA_DRIVE", {"SS:SIMBOX0001,PD:0", "SS:SIMBOX0001,PD:1"}},
        {"SS:SIMBOX0001", "ASSOCIATION_INITIATOR_WITH_ACCESS", {"SS:SIMBOX0001,I:50014380029A1B21"}},
        {"SS:SIMBOX0001,LD:0", "ASSOCIATION_INITIATOR_WITH_ACCESS", {"SS:SIMBOX0001,I:50014380029A1D41"}},
    };
    for (const Link &link : links) {
        SCOPED_TRACE(std::string(link.owner) + " " + link.association);
        Core::DevicePtr owner = deviceById(root, link.owner);
        ASSERT_NE(owner.get(), nullptr);
        std::vector<std::string> members;
        Core::DeviceAssociationPtr association = owner->GetAssociation(link.association);
        if (association.get() != nullptr) {
            for (auto member = association->BeginDevices(); member != association->EndDevices(); ++member)
                members.push_back((*member)->GetUniqueId().c_str());
        }
        EXPECT_EQ(members, link.members);
    }
}

TEST_F(WholeLibraryDiscovery, ShowsTheDetailsOfTheFleetAndKeepsThemOnAnotherReenumeration)
{
    expectDetails();
    root->Reenumerate(Core::Device::ReenumeratePredicate());
    expectDetails();
}

} // namespace
