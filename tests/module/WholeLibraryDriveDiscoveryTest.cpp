#include "bench/support/LibraryBringUp.h"

#include "module/DeviceFactory.h"

#include "operations/common/DriveVocabulary.h"

#include "core/DeviceFinder.h"
#include "platform/ostrel/include/ostrel_sim.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// One device of the built-in fleet, found by its type and one attribute, and what it shows.
struct Expected {
    const char *type;
    std::pair<const char *, const char *> key;
    std::vector<std::pair<const char *, const char *>> attributes;
    const char *parentType;
};

// The storage system's cage, its drives (read for identity, size and place) and its processor's
// phy. The local controller is read after its discovery in the module registration's order, so
// its enclosures, and the cages, drives and tape inside them, are not discovered by this one pass.
const Expected fleetDrives[] = {
    {ATTR_VALUE_TYPE_DRIVE_CAGE,
     {ATTR_NAME_UNIQUE_ID, "SS:SIMBOX0001,DC:00"},
     {{ATTR_NAME_DRIVE_BAYS, "12"}, {ATTR_NAME_VENDOR_ID, "QUARN   "}, {ATTR_NAME_STATUS, ATTR_VALUE_STATUS_OK}},
     ATTR_VALUE_TYPE_STORAGE_ENCLOSURE},
    {ATTR_VALUE_TYPE_PHYSICAL_DRIVE,
     {ATTR_NAME_SERIAL_NUMBER, "SIMBOXPD00"},
     {{ATTR_NAME_UNIQUE_ID, "SS:SIMBOX0001,PD:0"},
      {ATTR_NAME_DRIVE_TYPE, ATTR_VALUE_DRIVE_TYPE_UNASSIGNED},
      {ATTR_NAME_STATUS, ATTR_VALUE_STATUS_OK},
      {ATTR_NAME_INTERFACE, ATTR_VALUE_INTERFACE_SAS},
      {ATTR_NAME_TOTAL_BLOCKS, "585937500"},
      {ATTR_NAME_ROTATIONAL_SPEED, "10000"},
      {ATTR_NAME_DRIVE_MODEL, "QUARN   EG0300FBDBR     "},
      {ATTR_NAME_BOX, "1"},
      {ATTR_NAME_BAY, "1"},
      {ATTR_NAME_MNP_SERVICE_HOURS, "0"}},
     ATTR_VALUE_TYPE_DRIVE_CAGE},
    {ATTR_VALUE_TYPE_PHYSICAL_DRIVE,
     {ATTR_NAME_SERIAL_NUMBER, "SIMBOXPD01"},
     {{ATTR_NAME_UNIQUE_ID, "SS:SIMBOX0001,PD:1"}, {ATTR_NAME_BAY, "2"}},
     ATTR_VALUE_TYPE_DRIVE_CAGE},
    {ATTR_VALUE_TYPE_PHY,
     {ATTR_NAME_STATUS, ATTR_VALUE_STATUS_OK},
     {{ATTR_NAME_NEGOTIATED_LINK_RATE, ATTR_VALUE_NEGOTIATED_LINK_RATE_6_0_GBPS}},
     ATTR_VALUE_TYPE_SEP},
};

Core::DevicePtr find(const Core::DevicePtr &root, const char *type, const std::pair<const char *, const char *> &key)
{
    Core::DeviceFinder finder(root);
    finder.AddAttribute(Core::Attribute(ATTR_NAME_TYPE, type));
    finder.AddAttribute(Core::Attribute(key.first, key.second));
    return finder.FindFirst(Core::DeviceFinder::SCOPE_DESCENDANTS);
}

// The built-in fleet discovered with the whole module registration attached.
class WholeLibraryDriveDiscovery : public ::testing::Test {
protected:
    void SetUp() override
    {
        OstrelSim::reset();
        bringUpWholeLibrary();
        root = Core::DeviceFactory().GetRoot();
        root->Reenumerate(Core::Device::ReenumeratePredicate());
    }
    void TearDown() override { OstrelSim::reset(); }

    Core::DevicePtr root;
};

TEST_F(WholeLibraryDriveDiscovery, ShowsTheStorageSystemsCageDrivesAndPhys)
{
    for (const Expected &device : fleetDrives) {
        SCOPED_TRACE(std::string(device.type) + " " + device.key.second);
        Core::DevicePtr found = find(root, device.type, device.key);
        ASSERT_NE(found.get(), nullptr);
        EXPECT_STREQ(found->GetParent()->GetAttribute(ATTR_NAME_TYPE).c_str(), device.parentType);
        for (const auto &[name, value] : device.attributes)
            EXPECT_STREQ(found->GetAttribute(name).c_str(), value) << name;
    }
}

} // namespace
