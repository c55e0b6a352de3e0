/*
 * Checks the iterators that list controllers, adapters and drives against a simulated fleet loaded
 * from JSON. Each iterator does its enumerating when constructed and keeps the handles it accepted
 * together with their records, so a test injects its fault first, then constructs the iterator,
 * and then looks at the kept handles or the request log. The fixture lists the controllers once to
 * obtain the parent handles and clears the log afterwards, so counts start at the test's own
 * calls. The drive and remote controller iterators take such a parent handle; those for
 * controllers and adapters start from the top.
 */
#include "tests/support/DebugLogCapture.h"

#include "platform/ostrel/include/ostrel.h"
#include "platform/ostrel/include/ostrel_sim.h"
#include "transport/enumerators/ArrayControllerIterator.h"
#include "transport/enumerators/HostBusAdapterIterator.h"
#include "transport/enumerators/LocalLogicalDriveIterator.h"
#include "transport/enumerators/PhysicalDriveIterator.h"
#include "transport/enumerators/RemoteArrayControllerIterator.h"
#include "transport/enumerators/RemoteLogicalDriveIterator.h"
#include "transport/enumerators/TapeDriveIterator.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Three array controllers (the second on EISA), an adapter, and drives of every kind on the
// first controller.
constexpr const char *kFleet = R"({
  "controllers": [
    {"name": "alpha", "board": "KOLVISH", "pci": {"bus": 3, "device": 0, "function": 0},
     "accessId": "ACCESS-ALPHA",
     "logicalDrives": [
       {"name": "alpha/ld0", "number": 0, "label": "System", "inUse": true,
        "identifier": "000102030405060708090A0B0C0D0E0F", "enclosureProductId": "QEV2410s",
        "enclosureWwid": "5000C50012345678"},
       {"name": "alpha/ld1", "number": 7, "label": "Elsewhere", "remote": true},
       {"name": "alpha/ld2", "number": 9, "label": "Data"}],
     "physicalDrives": [{"number": 4}, {"number": 5}],
     "tapeDrives": [{"number": 12}],
     "remoteDevices": [
       {"name": "box", "deviceType": 12, "productId": "QEV2410s"},
       {"name": "plain", "deviceType": 12, "productId": "ARRAY CONTROLLER"},
       {"name": "tape", "deviceType": 1, "productId": "QEV2410s"}]},
    {"name": "beta", "board": "KOLVISH", "bus": "EISA", "accessId": "ACCESS-BETA"},
    {"name": "gamma", "board": "KOLVISH", "pci": {"bus": 7, "device": 1, "function": 0},
     "accessId": "0123456789ABCDEF", "separateLogicalDriveClasses": false,
     "logicalDrives": [
       {"name": "gamma/ld0", "number": 1, "label": "Local"},
       {"name": "gamma/ld1", "number": 2, "label": "Remote", "remote": true}]}
  ],
  "hostBusAdapters": [
    {"name": "hba0", "wwnNode": "50014380029A1B20", "wwnPort": "50014380029A1B21"},
    {"name": "hba1", "wwnNode": "50014380029A1B30", "wwnPort": "50014380029A1B31"}]
})";

// Passes the JSON through a temporary file, because the simulator loads a fleet from a path. The
// process id in the name keeps test processes that run side by side from overwriting each other's
// file.
void loadFleet(const char *json)
{
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("enumerator-fleet-" + std::to_string(getpid()) + ".json");
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is loaded.
    std::ofstream(path) << json;
    const OstrelSim::LoadResult result = OstrelSim::loadFleet(path.string());
    // Removed before the assertion, so a failed load leaves no file behind.
    std::filesystem::remove(path);
    ASSERT_TRUE(result.ok) << result.message;
}

std::vector<OstrelSim::LogEntry> calls(OstrelSim::Function function)
{
    std::vector<OstrelSim::LogEntry> selected;
    for (const OstrelSim::LogEntry &entry : OstrelSim::requestLog()) {
        if (entry.function == function)
            selected.push_back(entry);
    }
    return selected;
}

// A handle's fleet name, from the library's log of a read of it.
std::string nameOf(void *handle)
{
    // The status is ignored, since the call is made for its log entry, the newest one, which names
    // the device. Each lookup therefore adds a GetObjectInfo entry to the log.
    uint32_t number = 0;
    uint32_t length = sizeof number;
    OstrelGetObjectInfo(handle, 0xFFFF, 0, &number, &length);
    return calls(OstrelSim::Function::GetObjectInfo).back().device;
}

// The fleet names of the devices behind the kept handles, in order.
template <class Iterator>
std::vector<std::string> kept(const Iterator &iterator)
{
    std::vector<std::string> names;
    for (auto it = iterator.begin(); it != iterator.end(); ++it)
        names.push_back(nameOf(*it));
    return names;
}

// Resets the simulator around each test and keeps the handles of the accepted controllers for use
// as parents.
class Enumerators : public ::testing::Test {
protected:
    void SetUp() override
    {
        OstrelSim::reset();
        loadFleet(kFleet);
        ArrayControllerIterator controllers;
        for (void *handle : controllers)
            controllerHandles_.push_back(handle);
        // Drops the calls made by the listing above; the tests count requests from here on.
        OstrelSim::clearRequestLog();
    }
    void TearDown() override { OstrelSim::reset(); }

    void *alpha() const { return controllerHandles_.at(0); }
    // Index 1 and not 2, because beta sits on EISA and the controller iterator leaves it out.
    void *gamma() const { return controllerHandles_.at(1); }

    TestSupport::DebugLogCapture log_;

private:
    std::vector<void *> controllerHandles_;
};

TEST_F(Enumerators, ArrayControllersArePciControllersThatAnswerTheirParameters)
{
    // Makes gamma answer its parameter read (opcode 0x64) with a SCSI error, while the call to the
    // library itself is not set to fail.
    OstrelSim::Fault noParameters;
    noParameters.match.device = "gamma";
    noParameters.match.controlCode = OSTREL_CONTROL_BMIC;
    noParameters.match.code = 0x64;
    noParameters.scsiStatus = 2;
    noParameters.sense = {5, 0x24, 0, 0};
    // Once is enough: the fixture's own listing is already done, so the fault meets the iterator
    // constructed below.
    noParameters.times = 1;
    OstrelSim::injectFault(noParameters);

    ArrayControllerIterator controllers;

    std::vector<void *> handles(controllers.begin(), controllers.end());
    // Beta is left out for its bus and gamma for its failed answer, which leaves alpha.
    ASSERT_EQ(handles.size(), 1u);
    EXPECT_EQ(std::string(controllers.getName(handles[0]).c_str()), "ACCESS-ALPHA");
    const OSTREL_HOST_DEVICE_INFO host = controllers.getHostDeviceInfo(handles[0]);
    EXPECT_EQ(host.busType, 2u);
    EXPECT_EQ(host.pciBus, 3);
    // Only PCI controllers are asked, each once, with parameter 0 and tag 0.
    const std::vector<OstrelSim::LogEntry> asked = calls(OstrelSim::Function::ControlObject);
    // One request each for alpha and gamma; beta was sorted out without being asked.
    ASSERT_EQ(asked.size(), 2u);
    for (const OstrelSim::LogEntry &entry : asked) {
        EXPECT_EQ(entry.opcode, 0x64);
        EXPECT_EQ(entry.parameter, 0u);
        EXPECT_EQ(entry.tag, 0u);
    }
    EXPECT_EQ(calls(OstrelSim::Function::CloseObject).size(), 1u);
}

// The access id is the controller's secret: kept in full (a 16-character id has no terminator)
// and never written to the debug log.
TEST_F(Enumerators, AccessIdsAreKeptWhole)
{
    ArrayControllerIterator controllers;

    // The handle comes from the fixture's listing, so this also relies on a second enumeration
    // giving the same handle for the same controller.
    EXPECT_EQ(std::string(controllers.getName(gamma()).c_str()), "0123456789ABCDEF");
    for (const std::string &message : log_.messages())
        EXPECT_EQ(message.find("ACCESS"), std::string::npos) << message;
}

TEST_F(Enumerators, UnknownHandlesGiveEmptyRecords)
{
    ArrayControllerIterator controllers;
    // The address of a local variable serves as a handle that the iterator cannot have kept.
    int unknown = 0;

    EXPECT_TRUE(controllers.getName(&unknown).empty());
    EXPECT_EQ(controllers.getHostDeviceInfo(&unknown).busType, 0u);
    // Looking up an unknown handle must not add an entry: alpha and gamma are still the only two.
    EXPECT_EQ(std::distance(controllers.begin(), controllers.end()), 2);
}

TEST_F(Enumerators, NothingIsEnumeratedWhileTheLibraryIsNotReady)
{
    // Set after the fixture has listed the controllers, so alpha() still returns a handle to pass
    // as parent.
    OstrelSim::setReady(false);

    ArrayControllerIterator controllers;
    EXPECT_EQ(controllers.begin(), controllers.end());
    HostBusAdapterIterator adapters;
    EXPECT_EQ(adapters.begin(), adapters.end());
    LocalLogicalDriveIterator drives(alpha());
    EXPECT_EQ(drives.begin(), drives.end());
    RemoteArrayControllerIterator remotes(alpha());
    EXPECT_EQ(remotes.begin(), remotes.end());
    EXPECT_TRUE(calls(OstrelSim::Function::EnumObject).empty());
}

TEST_F(Enumerators, AnEmptyCollectionIsOpenedAndClosed)
{
    // Replaces the fixture's fleet by one without devices.
    loadFleet("{}");
    OstrelSim::clearRequestLog();

    ArrayControllerIterator controllers;

    EXPECT_EQ(controllers.begin(), controllers.end());
    EXPECT_EQ(calls(OstrelSim::Function::OpenObject).size(), 1u);
    EXPECT_EQ(calls(OstrelSim::Function::CloseObject).size(), 1u);
    // No index is asked for, so the end of an empty collection is not found by enumerating it.
    EXPECT_TRUE(calls(OstrelSim::Function::EnumObject).empty());
}

TEST_F(Enumerators, AdaptersNeedBothRecords)
{
    // Just the fibre record of hba0 fails. The adapter is still dropped, so a kept adapter has
    // both records.
    OstrelSim::Fault noFibre;
    noFibre.match.function = OstrelSim::Function::GetObjectInfo;
    noFibre.match.device = "hba0";
    noFibre.match.code = OSTREL_INFO_FIBRE_DEVICE;
    noFibre.libraryStatus = OSTREL_STATUS_NOT_SUPPORTED;
    OstrelSim::injectFault(noFibre);

    HostBusAdapterIterator adapters;

    EXPECT_EQ(kept(adapters), (std::vector<std::string>{"hba1"}));
    const OSTREL_FIBRE_DEVICE_INFO fibre = adapters.getFibreDeviceInfo(*adapters.begin());
    // The last byte of hba1's port name, 50014380029A1B31.
    EXPECT_EQ(fibre.wwnPort[7], 0x31);
}

TEST_F(Enumerators, LogicalDrivesAreSplitIntoLocalAndRemote)
{
    struct Case {
        const char *name;
        bool gammaController;
        std::vector<std::string> local;
        std::vector<std::string> remote;
    };
    // Gamma's fleet entry turns the separate classes off, so both iterators fall back to the plain
    // class. That class lists local and remote drives together, and each iterator has to pick out
    // its own kind.
    const Case cases[] = {
        {"classes of their own", false, {"alpha/ld0", "alpha/ld2"}, {"alpha/ld1"}},
        {"the plain class after 0x80000004", true, {"gamma/ld0"}, {"gamma/ld1"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        void *controller = c.gammaController ? gamma() : alpha();
        EXPECT_EQ(kept(LocalLogicalDriveIterator(controller)), c.local);
        EXPECT_EQ(kept(RemoteLogicalDriveIterator(controller)), c.remote);
    }
}

TEST_F(Enumerators, FallingBackStartsThePlainClassAtIndexZero)
{
    LocalLogicalDriveIterator drives(gamma());

    std::vector<std::pair<uint32_t, uint32_t>> asked; // class, index
    for (const OstrelSim::LogEntry &entry : calls(OstrelSim::Function::EnumObject))
        asked.emplace_back(entry.code, entry.index);
    // The class of local drives, 0x8009, is refused at index 0. The plain class 0x8003 then starts
    // at 0 again; going on at 1 would lose the first drive. Gamma has two drives, so index 2 meets
    // the end of the list.
    EXPECT_EQ(asked, (std::vector<std::pair<uint32_t, uint32_t>>{{0x8009, 0}, {0x8003, 0}, {0x8003, 1}, {0x8003, 2}}));
}

TEST_F(Enumerators, LogicalDriveRecordsCarryTheirFields)
{
    LocalLogicalDriveIterator drives(alpha());
    void *system = *drives.begin();

    EXPECT_EQ(drives.getLogicalDriveNumber(system), 0);
    EXPECT_EQ(drives.getInUseFlag(system), 1);
    EXPECT_EQ(std::string(drives.getLabel(system).c_str()), "System");
    EXPECT_EQ(std::string(drives.getUniqueIdentifier(system).c_str()), "000102030405060708090A0B0C0D0E0F");
    // The product id keeps its full 16 characters, padded with blanks, so the length is given
    // explicitly.
    EXPECT_EQ(std::string(drives.getEnclosureProductId(system).c_str(), 16), "QEV2410s        ");
    EXPECT_EQ(std::string(drives.getEnclosureWWID(system).c_str()), "5000C50012345678");
    // The second kept drive is alpha/ld2 with number 9, as alpha/ld1 is remote. Its fleet entry
    // does not mention inUse, which reads as 0.
    void *data = *++drives.begin();
    EXPECT_EQ(drives.getLogicalDriveNumber(data), 9);
    EXPECT_EQ(drives.getInUseFlag(data), 0);
}

TEST_F(Enumerators, AnUnreadableDriveIsLeftOut)
{
    struct Case {
        const char *name;
        uint32_t infoType;
    };
    // Either record alone is enough to drop the drive when it cannot be read.
    const Case cases[] = {{"number record", OSTREL_INFO_LOGICAL_DRIVE_NUMBER},
                          {"drive record", OSTREL_INFO_LOGICAL_DRIVE}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the fault of the previous case, so that one record at a time is unreadable.
        OstrelSim::clearFaults();
        OstrelSim::Fault unreadable;
        unreadable.match.function = OstrelSim::Function::GetObjectInfo;
        unreadable.match.device = "alpha/ld0";
        unreadable.match.code = c.infoType;
        unreadable.libraryStatus = OSTREL_STATUS_INVALID_HANDLE;
        OstrelSim::injectFault(unreadable);

        LocalLogicalDriveIterator drives(alpha());

        // The drive is left out without ending the list: alpha/ld2, which comes later, is still
        // found.
        EXPECT_EQ(kept(drives), (std::vector<std::string>{"alpha/ld2"}));
    }
}

TEST_F(Enumerators, DrivesKeepTheirNumbers)
{
    PhysicalDriveIterator physical(alpha());
    TapeDriveIterator tapes(alpha());

    std::vector<uint32_t> numbers;
    for (void *drive : physical)
        numbers.push_back(physical.getInfo(drive));
    EXPECT_EQ(numbers, (std::vector<uint32_t>{4, 5}));
    ASSERT_EQ(std::distance(tapes.begin(), tapes.end()), 1);
    EXPECT_EQ(tapes.getInfo(*tapes.begin()), 12u);
    // The tape iterator never kept this physical drive's handle, so it answers 0.
    EXPECT_EQ(tapes.getInfo(*physical.begin()), 0u);
}

TEST_F(Enumerators, AFailingIndexIsSkipped)
{
    // The status injected for index 0 is an error but not the end of the list, so the iterator
    // goes on to index 1 and finds drive 5.
    OstrelSim::Fault skipped;
    skipped.match.function = OstrelSim::Function::EnumObject;
    skipped.match.code = OSTREL_CLASS_PHYSICAL_DRIVE;
    skipped.match.index = 0;
    skipped.libraryStatus = OSTREL_STATUS_INVALID_HANDLE;
    OstrelSim::injectFault(skipped);

    PhysicalDriveIterator physical(alpha());

    ASSERT_EQ(std::distance(physical.begin(), physical.end()), 1);
    EXPECT_EQ(physical.getInfo(*physical.begin()), 5u);
}

// Enumerations end only on 3; one that never gets it still ends.
TEST_F(Enumerators, ALibraryThatNeverEndsTheListIsNotAskedForEver)
{
    OstrelSim::Fault neverEnds;
    neverEnds.match.function = OstrelSim::Function::EnumObject;
    neverEnds.match.code = OSTREL_CLASS_TAPE_DRIVE;
    neverEnds.libraryStatus = OSTREL_STATUS_INVALID_HANDLE;
    // Every index fails, so the status that ends the list never arrives.
    neverEnds.times = OstrelSim::kAlways;
    OstrelSim::injectFault(neverEnds);

    TapeDriveIterator tapes(alpha());

    EXPECT_EQ(tapes.begin(), tapes.end());
    // The iterator gives up after 4096 indexes, and without this bound the constructor would not
    // return.
    EXPECT_EQ(calls(OstrelSim::Function::EnumObject).size(), 4096u);
}

TEST_F(Enumerators, RemoteArrayControllersLeaveOutPlainArrayControllers)
{
    RemoteArrayControllerIterator remotes(alpha());

    // Alpha has three remote devices. The box is kept; plain has the same device type 12 but the
    // product id of an ordinary array controller, and tape has the box's product id but device
    // type 1.
    EXPECT_EQ(kept(remotes), (std::vector<std::string>{"box"}));
    const OSTREL_REMOTE_DEVICE_INFO box = remotes.getInfo(*remotes.begin());
    // Compares 8 characters by explicit length, so nothing depends on a terminator in the record.
    EXPECT_EQ(std::string(box.productId, 8), "QEV2410s");
}

} // namespace
