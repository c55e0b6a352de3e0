/*
 * Drives three settings through the library against a simulated fleet, then checks that they
 * survive a save and a fresh start of the simulator. Each setting is written by performing an
 * operation on a device found by its type, and is read back as an attribute after the root has
 * been reenumerated. The helpers turn results and attributes into plain strings, so a missing
 * device or attribute fails a comparison with readable text. The order matters: the state is saved
 * before the simulator is reset, and the fleet is loaded again before the state.
 */
#include "bench/support/LibraryBringUp.h"
#include "module/DeviceFactory.h"
#include "operations/common/DriveVocabulary.h"
#include "operations/common/StorageVocabulary.h"
#include "operations/settings/WriteEnableTZRVMode.h"
#include "operations/settings/WriteEraseDrive.h"
#include "operations/settings/WriteSetStorageEnclosureSerialNumber.h"
#include "core/DeviceFinder.h"
#include "core/DeviceOperation.h"
#include "core/Vocabulary.h"
#include "foundation/RecordingClock.h"
#include "schema/Vocabulary.h"
#include "platform/ostrel/include/ostrel_sim.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// A controller with erase entries (256 physical drives), one drive and a tape of a maker whose
// tapes have the TZRV mode, and a storage system behind an adapter with one enclosure.
const char kFleet[] = R"({"controllers": [{"name": "ctl0", "board": "KOLVISH",
    "pci": {"bus": 3, "device": 0, "function": 0}, "serialNumber": "SIMCTL001", "maxPhysicalDrives": 256,
    "maxLogicalDrives": 64, "physicalDrives": [{"name": "pd5", "number": 5}],
    "tapeDrives": [{"name": "t7", "number": 7, "vendorId": "QUARN", "productId": "ULTRIUM 5",
                    "vendorSpecific": "DR-1"}]}],
  "hostBusAdapters": [{"name": "hba0", "remoteDevices": [{"name": "box0", "productId": "QEV2410s        ",
    "chassisSerialNumber": "BOX1", "enclosures": [{"boxIndex": 0, "serialNumber": "OLDSERIALNUMBER0001"}]}]}]})";

// The process id keeps test processes that run side by side from sharing a file. Within one
// process the same prefix gives the same path again, so each file is removed after use.
std::string scratchFile(const char *name)
{
    return testing::TempDir() + name + std::to_string(getpid()) + ".json";
}

// The fatal assertion returns only from this helper, so callers wrap the call in
// ASSERT_NO_FATAL_FAILURE to stop the test as well.
void loadFleet(const std::string &json)
{
    const std::string path = scratchFile("round-trip-fleet-");
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the simulator reads it.
    std::ofstream(path) << json;
    const OstrelSim::LoadResult loaded = OstrelSim::loadFleet(path);
    // Removed before the assertion, which would otherwise leave the file behind when the load
    // fails.
    std::remove(path.c_str());
    ASSERT_TRUE(loaded.ok) << loaded.message;
}

Core::DevicePtr reenumerate()
{
    Core::DevicePtr root = Core::DeviceFactory().GetRoot();
    root->Reenumerate(Core::Device::ReenumeratePredicate());
    return root;
}

// The one device of the type below the root, null when there is none or more than one.
Core::DevicePtr only(const char *type)
{
    Core::DeviceList found;
    Core::DeviceFinder finder(Core::DeviceFactory().GetRoot());
    finder.AddAttribute(Core::Attribute(ATTR_NAME_TYPE, type));
    finder.FindAll(found, Core::DeviceFinder::SCOPE_DESCENDANTS);
    return found.size() == 1 ? *found.begin() : Core::DevicePtr();
}

std::string text(const Core::DevicePtr &device, const char *name)
{
    if (device.get() == nullptr)
        return "(no device)";
    return device->HasAttribute(name) ? device->GetAttribute(name).c_str() : "(absent)";
}

std::string status(const Core::OperationReturn &result)
{
    return result.HasAttribute(ATTR_NAME_STATUS) ? result.GetAttribute(ATTR_NAME_STATUS).c_str() : "(absent)";
}

// The raw pointer goes into a DeviceOperationPtr here, so pass a newly allocated operation that no
// other pointer holds. The argument has to be added before the operation is performed.
Core::OperationReturn perform(const Core::DevicePtr &device, Core::DeviceOperation *operation, const char *argument,
                              const char *value)
{
    operation->AddArgument(Core::DeviceOperation::ACTION_ABSOLUTE, argument, Core::AttributeValue(value));
    return device->Perform(Core::DeviceOperationPtr(operation));
}

// The whole library over the fleet: an erase, an enclosure serial number and the TZRV mode set,
// the state saved, the machine started again from its fleet and the state, and the root
// reenumerated as another run would.
TEST(DeviceSettingsRoundTrip, AnotherRunSeesTheEraseTheEnclosureSerialNumberAndTheTZRVMode)
{
    OstrelSim::reset();
    bringUpWholeLibrary();
    Common::RecordingClock clock;
    ASSERT_NO_FATAL_FAILURE(loadFleet(kFleet));
    reenumerate();
    const Core::DevicePtr drive = only(ATTR_VALUE_TYPE_PHYSICAL_DRIVE);
    const Core::DevicePtr enclosure = only(ATTR_VALUE_TYPE_STORAGE_ENCLOSURE);
    const Core::DevicePtr tape = only(ATTR_VALUE_TYPE_TAPE_DRIVE);
    ASSERT_TRUE(drive.get() != nullptr && enclosure.get() != nullptr && tape.get() != nullptr);
    // The starting values differ from those expected at the end, so the final checks cannot pass
    // on an untouched fleet.
    ASSERT_EQ(text(drive, ATTR_NAME_ERASE_STATUS), "(absent)");
    ASSERT_EQ(text(tape, ATTR_NAME_TZRV_MODE), ATTR_VALUE_TZRV_MODE_SUPPORTED_DISABLED);

    EXPECT_EQ(
        status(perform(drive, new Operations::WriteEraseDrive(), ATTR_NAME_ERASE_PATTERN, ATTR_VALUE_ERASE_PATTERN_3)),
        ATTR_VALUE_STATUS_SUCCESS);
    EXPECT_EQ(status(perform(enclosure, new Operations::WriteSetStorageEnclosureSerialNumber(), ATTR_NAME_SERIAL_NUMBER,
                             "ab12345678x")),
              ATTR_VALUE_STATUS_SUCCESS);
    // This operation is given no argument, so it bypasses the perform helper.
    EXPECT_EQ(status(tape->Perform(Core::DeviceOperationPtr(new Operations::WriteEnableTZRVMode()))),
              ATTR_VALUE_STATUS_SUCCESS);
    const std::string state = scratchFile("round-trip-state-");
    ASSERT_TRUE(OstrelSim::saveFleetState(state).ok);

    OstrelSim::reset();
    // The root is shared by the whole process, so it is reenumerated over an empty fleet before
    // the real one returns. Values read later then come from the reloaded state and not from
    // devices kept since the first half.
    ASSERT_NO_FATAL_FAILURE(loadFleet("{}"));
    reenumerate();
    ASSERT_NO_FATAL_FAILURE(loadFleet(kFleet));
    const OstrelSim::LoadResult loaded = OstrelSim::loadFleetState(state);
    std::remove(state.c_str());
    ASSERT_TRUE(loaded.ok) << loaded.message;
    reenumerate();

    // Devices are looked up again by type, because the pointers taken above belong to the tree
    // from before the restart.
    EXPECT_EQ(text(only(ATTR_VALUE_TYPE_PHYSICAL_DRIVE), ATTR_NAME_ERASE_STATUS),
              ATTR_VALUE_ERASE_STATUS_QUEUED_FOR_ERASE);
    EXPECT_EQ(text(only(ATTR_VALUE_TYPE_PHYSICAL_DRIVE), ATTR_NAME_ERASE_PATTERN), ATTR_VALUE_ERASE_PATTERN_3);
    // The 11 characters written, "ab12345678x", come back in upper case and padded with one space
    // to 12.
    EXPECT_EQ(text(only(ATTR_VALUE_TYPE_STORAGE_ENCLOSURE), ATTR_NAME_SERIAL_NUMBER), "AB12345678X ");
    EXPECT_EQ(text(only(ATTR_VALUE_TYPE_TAPE_DRIVE), ATTR_NAME_TZRV_MODE), ATTR_VALUE_TZRV_MODE_SUPPORTED_ENABLED);
}

} // namespace
