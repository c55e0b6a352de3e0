/*
 * Brings up the whole library on the simulated fleet, enumerates the device tree from its root and
 * checks the drive-related devices that appear in it. One table gives each expected device a type
 * and one identifying attribute; a helper looks it up among the root's descendants, and the test
 * compares its parent's type and its attributes as text. A second, smaller table counts the phys
 * below an expander, a drive and an enclosure processor. The fixture resets the simulator before
 * bring-up, because enumeration reads whatever fleet the simulator holds at that moment.
 */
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
    // Attribute name and value that, together with the type, must single the device out, because
    // the lookup takes the first match. Cages on the local controller go by port, those of the
    // storage system by unique ID.
    std::pair<const char *, const char *> key;
    // Compared as exact text, so padding counts: the vendor "QUARN   " is filled to eight
    // characters and the tape's product ID to sixteen. Attributes not listed here go unchecked.
    std::vector<std::pair<const char *, const char *>> attributes;
    // Type of the immediate parent. Only the type is compared, so a row that must prove which cage
    // holds a drive has to list port, box or bay as well.
    const char *parentType;
};

// The cages of the local controller's and the storage system's enclosures, their drives (read for
// identity, size, place, temperatures, counters and wear), the tape and the processors' phys.
const Expected fleetDrives[] = {
    {ATTR_VALUE_TYPE_DRIVE_CAGE,
     {ATTR_NAME_PORT, "1I"},
     {{ATTR_NAME_DRIVE_BAYS, "8"}, {ATTR_NAME_VENDOR_ID, "QUARN   "}, {ATTR_NAME_STATUS, ATTR_VALUE_STATUS_OK}},
     ATTR_VALUE_TYPE_STORAGE_ENCLOSURE},
    {ATTR_VALUE_TYPE_DRIVE_CAGE,
     {ATTR_NAME_PORT, "1E"},
     {{ATTR_NAME_DRIVE_BAYS, "12"}},
     ATTR_VALUE_TYPE_STORAGE_ENCLOSURE},
    {ATTR_VALUE_TYPE_PHYSICAL_DRIVE,
     {ATTR_NAME_SERIAL_NUMBER, "SIMPD0000"},
     {{ATTR_NAME_DRIVE_TYPE, ATTR_VALUE_DRIVE_TYPE_DATA},
      {ATTR_NAME_STATUS, ATTR_VALUE_STATUS_OK},
      {ATTR_NAME_INTERFACE, ATTR_VALUE_INTERFACE_SAS},
      {ATTR_NAME_TOTAL_BLOCKS, "286749488"},
      {ATTR_NAME_RIS_BLOCKS, "32"},
      {ATTR_NAME_PORT, "1I"},
      {ATTR_NAME_BAY, "1"},
      {ATTR_NAME_CURRENT_TEMPERATURE, "30"},
      {ATTR_NAME_PHY_COUNT, "2"},
      {ATTR_NAME_MNP_SERVICE_HOURS, "8760"},
      {ATTR_NAME_MNP_SECTORS_READ, "1000000"},
      {ATTR_NAME_CARRIER_AUTHENTICATION_STATUS, ATTR_VALUE_CARRIER_AUTHENTICATION_STATUS_NOT_APPLICABLE_OK}},
     ATTR_VALUE_TYPE_DRIVE_CAGE},
    {ATTR_VALUE_TYPE_PHYSICAL_DRIVE,
     {ATTR_NAME_SERIAL_NUMBER, "SIMPD0005"},
     {{ATTR_NAME_DRIVE_TYPE, ATTR_VALUE_DRIVE_TYPE_SPARE},
      {ATTR_NAME_IS_ACTIVE_SPARE, ATTR_VALUE_IS_ACTIVE_SPARE_FALSE}},
     ATTR_VALUE_TYPE_DRIVE_CAGE},
    {ATTR_VALUE_TYPE_PHYSICAL_DRIVE,
     {ATTR_NAME_SERIAL_NUMBER, "SIMPD0006"},
     {{ATTR_NAME_DRIVE_TYPE, ATTR_VALUE_DRIVE_TYPE_UNASSIGNED},
      {ATTR_NAME_INTERFACE, ATTR_VALUE_INTERFACE_SATA_SSD},
      {ATTR_NAME_NCQ_ENABLED, ATTR_VALUE_NCQ_ENABLED_TRUE},
      {ATTR_NAME_EXINFO_SSD_UTILIZATION, "10.000000"},
      {ATTR_NAME_EXINFO_SSD_REMAINING_DAYS_UNTIL_WEAROUT, "900"}},
     ATTR_VALUE_TYPE_DRIVE_CAGE},
    {ATTR_VALUE_TYPE_TAPE_DRIVE,
     {ATTR_NAME_SERIAL_NUMBER, "SIMTAPE0008"},
     {{ATTR_NAME_PRODUCT_ID, "ULTRIUM 5       "},
      {ATTR_NAME_TZRV_MODE, ATTR_VALUE_TZRV_MODE_NOT_SUPPORTED},
      {ATTR_NAME_STATUS, ATTR_VALUE_STATUS_OK},
      {ATTR_NAME_PORT, "1E"},
      {ATTR_NAME_BOX, "2"},
      {ATTR_NAME_BAY, "1"}},
     ATTR_VALUE_TYPE_DRIVE_CAGE},
    {ATTR_VALUE_TYPE_DRIVE_CAGE,
     {ATTR_NAME_UNIQUE_ID, "SS:SIMBOX0001,DC:00"},
     {{ATTR_NAME_DRIVE_BAYS, "12"}, {ATTR_NAME_VENDOR_ID, "QUARN   "}, {ATTR_NAME_STATUS, ATTR_VALUE_STATUS_OK}},
     ATTR_VALUE_TYPE_STORAGE_ENCLOSURE},
    {ATTR_VALUE_TYPE_PHYSICAL_DRIVE,
     {ATTR_NAME_SERIAL_NUMBER, "SIMBOXPD00"},
     {{ATTR_NAME_UNIQUE_ID, "SS:SIMBOX0001,PD:0"},
      {ATTR_NAME_DRIVE_TYPE, ATTR_VALUE_DRIVE_TYPE_DATA},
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
};

// Searches at any depth below the root, using the type and the key as criteria. The caller must
// test the result for null before using it.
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
    // The order matters: the simulator is reset before the library comes up, and the root is
    // fetched only after the registrations are in place, so that enumeration can use them.
    void SetUp() override
    {
        OstrelSim::reset();
        bringUpWholeLibrary();
        root = Core::DeviceFactory().GetRoot();
        // Fills the tree below the root; the lookups in the test depend on it.
        root->Reenumerate(Core::Device::ReenumeratePredicate());
    }
    // Leaves the simulator in its reset state for whichever test runs next in the same process.
    void TearDown() override { OstrelSim::reset(); }

    Core::DevicePtr root;
};

TEST_F(WholeLibraryDriveDiscovery, ShowsCagesDrivesTapeAndPhysOfTheFleet)
{
    for (const Expected &device : fleetDrives) {
        // Each row runs through the same assertions, so the trace adds type and key value to a
        // failure, for example the serial number SIMPD0005.
        SCOPED_TRACE(std::string(device.type) + " " + device.key.second);
        Core::DevicePtr found = find(root, device.type, device.key);
        // A missing device ends the whole test here, since the next lines dereference it. The
        // attribute checks below use EXPECT, so one run reports each wrong attribute of a device.
        ASSERT_NE(found.get(), nullptr);
        EXPECT_STREQ(found->GetParent()->GetAttribute(ATTR_NAME_TYPE).c_str(), device.parentType);
        for (const auto &[name, value] : device.attributes)
            EXPECT_STREQ(found->GetAttribute(name).c_str(), value) << name;
    }
    // A device and the number of phys expected below it.
    struct Phys {
        const char *type;
        std::pair<const char *, const char *> key;
        std::size_t count;
    };
    // The expander and the SEP repeat their type as the key, which adds no further restriction:
    // the first device of that type is taken. The drive is picked by serial number instead.
    const Phys phys[] = {
        {ATTR_VALUE_TYPE_EXPANDER, {ATTR_NAME_TYPE, ATTR_VALUE_TYPE_EXPANDER}, 9},
        {ATTR_VALUE_TYPE_PHYSICAL_DRIVE, {ATTR_NAME_SERIAL_NUMBER, "SIMPD0003"}, 2},
        {ATTR_VALUE_TYPE_SEP, {ATTR_NAME_TYPE, ATTR_VALUE_TYPE_SEP}, 1},
    };
    for (const Phys &each : phys) {
        SCOPED_TRACE(each.type);
        Core::DevicePtr device = find(root, each.type, each.key);
        ASSERT_NE(device.get(), nullptr);
        // This search starts at the device just found, not at the root, so phys of other devices
        // stay out of the count.
        Core::DeviceFinder finder(device);
        finder.AddAttribute(Core::Attribute(ATTR_NAME_TYPE, ATTR_VALUE_TYPE_PHY));
        Core::DeviceList found;
        finder.FindAll(found, Core::DeviceFinder::SCOPE_DESCENDANTS);
        EXPECT_EQ(found.size(), each.count);
        // A wrong count alone lets the test go on, so an empty list has to stop it here before the
        // first element is read.
        ASSERT_FALSE(found.empty());
        // Only the first phy's rate is checked; the others are merely counted.
        EXPECT_STREQ((*found.begin())->GetAttribute(ATTR_NAME_NEGOTIATED_LINK_RATE).c_str(),
                     ATTR_VALUE_NEGOTIATED_LINK_RATE_6_0_GBPS);
    }
}

} // namespace
