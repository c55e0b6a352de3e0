/*
 * Checks how callers open a collection, walk its members by index and close it. A collection is
 * opened by class with no parent; its members are the devices, and these are in turn parents for
 * their own children. A walk ends at OSTREL_STATUS_NO_MORE_OBJECTS, while an unoffered class, an
 * invalid handle and an injected status each answer differently, and the tests keep these apart.
 * Opened collections need closing; enumerated handles belong to the library and last until another
 * fleet is loaded.
 */
#include "OstrelTestSupport.h"

#include <set>

namespace {

using namespace OstrelTest;

// Stands for a failure that is not the end of the list, so a walk that meets it should try the
// next index.
constexpr uint32_t kSomeOtherStatus = 0x80000010;

// Drive numbers are chosen so that each class gives its own list: with drive 1 remote, the local
// ones are 0, 2 and 3. The second controller turns separate classes off, and then asking for local
// or remote drives is not supported.
const char *const kControllerFleet = R"({
  "controllers": [{
    "name": "ctl",
    "logicalDrives": [
      {"number": 0}, {"number": 1, "remote": true}, {"number": 2},
      {"number": 3, "extents": [{"number": 1, "offset": 0, "size": 512}]}
    ],
    "physicalDrives": [{"number": 8}, {"number": 9}],
    "tapeDrives": [{"number": 4}],
    "remoteDevices": [{"productId": "QEV2410s"}]
  }, {
    "name": "old",
    "separateLogicalDriveClasses": false,
    "logicalDrives": [{"number": 0}, {"number": 1, "remote": true}]
  }],
  "hostBusAdapters": [{"name": "hba"}]
})";

// Shares its signature with driveNumber so that the class table below can hold either as a plain
// function pointer.
uint32_t logicalDriveNumber(void *handle)
{
    return readInfo<OSTREL_LOGICAL_DRIVE_NUMBER_INFO>(handle, OSTREL_INFO_LOGICAL_DRIVE_NUMBER).number;
}

uint32_t driveNumber(void *handle)
{
    return readInfo<OSTREL_DRIVE_NUMBER_INFO>(handle, OSTREL_INFO_DRIVE_NUMBER).number;
}

TEST(Enumeration, TopLevelClassesOpenWithOrWithoutTheirFlag)
{
    // Two controllers beside one adapter, so the member counts tell the two classes apart.
    loadTwoControllerFleet();
    struct Case {
        const char *name;
        uint32_t objectClass;
        uint32_t childClass;
        std::size_t members;
    };
    const Case cases[] = {
        {"array controllers", OSTREL_CLASS_ARRAY_CONTROLLERS, OSTREL_CLASS_MEMBER, 2},
        {"array controllers without the flag", 2, OSTREL_CLASS_MEMBER, 2},
        {"host bus adapters", OSTREL_CLASS_HOST_BUS_ADAPTERS, OSTREL_CLASS_MEMBER, 1},
        {"host bus adapters without the flag", 1, OSTREL_CLASS_MEMBER, 1},
    };
    // A set drops repeats: the four openings yield 2 + 2 + 1 + 1 = 6 handles, but with stable
    // handles only 3 remain.
    std::set<void *> seen;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        void *collection = openCollection(c.objectClass);
        ASSERT_NE(collection, nullptr);
        std::vector<void *> members = enumerate(collection, c.childClass);
        EXPECT_EQ(members.size(), c.members);
        for (void *member : members) {
            // Handles lie above 2^32, so a caller that truncates one to 32 bits loses the device.
            EXPECT_GT(reinterpret_cast<uintptr_t>(member), UINT32_MAX);
            seen.insert(member);
        }
        EXPECT_EQ(OstrelCloseObject(collection), OSTREL_STATUS_SUCCESS);
    }
    // Each collection's members keep their handles however the class was written.
    EXPECT_EQ(seen.size(), 3u);
}

TEST(Enumeration, EmptyCollectionHasNothingToEnumerate)
{
    loadFleet(kControllerFleet);
    // Starts out non-null, so the null seen afterwards must have been written by the call.
    void *collection = reinterpret_cast<void *>(1);
    EXPECT_EQ(OstrelOpenObject(nullptr, OSTREL_CLASS_OTHER_CONTROLLERS, &collection, 0, 0),
              OSTREL_STATUS_NO_MORE_OBJECTS);
    EXPECT_EQ(collection, nullptr);
}

TEST(Enumeration, EveryIndexFromTheEndOnAnswersNoMore)
{
    // Two members, so an index past the first one has to be honoured too.
    loadTwoControllerFleet();
    void *collection = openCollection(OSTREL_CLASS_ARRAY_CONTROLLERS);
    for (uint32_t index : {0u, 1u}) {
        void *child = nullptr;
        EXPECT_EQ(OstrelEnumObject(collection, OSTREL_CLASS_MEMBER, index, &child, 0, 0), OSTREL_STATUS_SUCCESS);
        EXPECT_NE(child, nullptr);
    }
    for (uint32_t index : {2u, 3u, 100u}) {
        void *child = reinterpret_cast<void *>(1);
        EXPECT_EQ(OstrelEnumObject(collection, OSTREL_CLASS_MEMBER, index, &child, 0, 0),
                  OSTREL_STATUS_NO_MORE_OBJECTS);
        EXPECT_EQ(child, nullptr);
    }
    OstrelCloseObject(collection);
}

TEST(Enumeration, ControllerChildrenComeByClassInFleetOrder)
{
    loadFleet(kControllerFleet);
    void *controller = arrayControllers().at(0);
    struct Case {
        const char *name;
        uint32_t childClass;
        std::vector<uint32_t> numbers;
        // Logical drives and physical or tape drives keep their number in different records, so
        // each row brings its own reader.
        uint32_t (*numberOf)(void *);
    };
    const Case cases[] = {
        {"all logical drives", OSTREL_CLASS_LOGICAL_DRIVE, {0, 1, 2, 3}, logicalDriveNumber},
        {"local logical drives", OSTREL_CLASS_LOCAL_LOGICAL_DRIVE, {0, 2, 3}, logicalDriveNumber},
        {"remote logical drives", OSTREL_CLASS_REMOTE_LOGICAL_DRIVE, {1}, logicalDriveNumber},
        {"physical drives", OSTREL_CLASS_PHYSICAL_DRIVE, {8, 9}, driveNumber},
        {"tape drives", OSTREL_CLASS_TAPE_DRIVE, {4}, driveNumber},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint32_t> numbers;
        for (void *child : enumerate(controller, c.childClass))
            numbers.push_back(c.numberOf(child));
        EXPECT_EQ(numbers, c.numbers);
    }
    std::vector<void *> remotes = enumerate(controller, OSTREL_CLASS_REMOTE_DEVICE);
    ASSERT_EQ(remotes.size(), 1u);
    auto remote = readInfo<OSTREL_REMOTE_DEVICE_INFO>(remotes[0], OSTREL_INFO_REMOTE_DEVICE);
    EXPECT_EQ(text(remote.productId, 16), "QEV2410s        ");
    std::vector<void *> drives = enumerate(controller, OSTREL_CLASS_LOGICAL_DRIVE);
    // Drive 3 is the one given an extent in the fleet text; drive 0 lists none.
    EXPECT_EQ(enumerate(drives[3], OSTREL_CLASS_DISK_EXTENT).size(), 1u);
    EXPECT_TRUE(enumerate(drives[0], OSTREL_CLASS_DISK_EXTENT).empty());
}

// Tells two answers apart: a class offered but empty says there are no more objects, while a class
// the parent does not have says not supported. The second is the signal for a caller to try
// another class, as the last check does for the controller without separate local and remote
// drives.
TEST(Enumeration, ClassesAParentDoesNotOfferAnswerNotOffered)
{
    loadFleet(kControllerFleet);
    std::vector<void *> controllers = arrayControllers();
    void *adapter = hostBusAdapters().at(0);
    void *drive = enumerate(controllers[0], OSTREL_CLASS_PHYSICAL_DRIVE).at(0);
    void *adapters = openCollection(OSTREL_CLASS_HOST_BUS_ADAPTERS);
    struct Case {
        const char *name;
        void *parent;
        uint32_t childClass;
    };
    const Case cases[] = {
        {"other-family drives under an array controller", controllers[0], OSTREL_CLASS_OTHER_PHYSICAL_DRIVE},
        {"drives under an adapter", adapter, OSTREL_CLASS_PHYSICAL_DRIVE},
        {"anything under a physical drive", drive, OSTREL_CLASS_DISK_EXTENT},
        {"failed controllers among the adapters", adapters, OSTREL_CLASS_FAILED_CONTROLLER},
        {"local drives of a controller without separate classes", controllers[1], OSTREL_CLASS_LOCAL_LOGICAL_DRIVE},
        {"remote drives of a controller without separate classes", controllers[1], OSTREL_CLASS_REMOTE_LOGICAL_DRIVE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        void *child = nullptr;
        EXPECT_EQ(OstrelEnumObject(c.parent, c.childClass, 0, &child, 0, 0), OSTREL_STATUS_NOT_SUPPORTED);
        EXPECT_EQ(child, nullptr);
    }
    // Callers then fall back to the class that lists local and remote drives together.
    EXPECT_EQ(enumerate(controllers[1], OSTREL_CLASS_LOGICAL_DRIVE).size(), 2u);
    OstrelCloseObject(adapters);
}

// Closing releases the collection's handle, not the devices found through it. After the close the
// collection's handle is invalid for closing and for enumerating, but the controller can still be
// read.
TEST(Enumeration, OpenedHandlesCloseOnceAndEnumeratedHandlesLiveOn)
{
    void *collection = openCollection(OSTREL_CLASS_ARRAY_CONTROLLERS);
    void *controller = enumerate(collection, OSTREL_CLASS_MEMBER).at(0);
    EXPECT_EQ(OstrelCloseObject(collection), OSTREL_STATUS_SUCCESS);
    EXPECT_EQ(OstrelCloseObject(collection), OSTREL_STATUS_INVALID_HANDLE);
    void *child = nullptr;
    EXPECT_EQ(OstrelEnumObject(collection, OSTREL_CLASS_MEMBER, 0, &child, 0, 0), OSTREL_STATUS_INVALID_HANDLE);
    // Enumerated handles belong to the library: closing one changes nothing.
    EXPECT_EQ(OstrelCloseObject(controller), OSTREL_STATUS_INVALID_HANDLE);
    EXPECT_EQ(OstrelCloseObject(nullptr), OSTREL_STATUS_INVALID_HANDLE);
    EXPECT_EQ(+readInfo<OSTREL_HOST_DEVICE_INFO>(controller, OSTREL_INFO_HOST_DEVICE).busType, 2u);
}

TEST(Enumeration, OpenRefusesAParentAnUnknownClassOrNoOutHandle)
{
    void *controller = arrayControllers().at(0);
    // Non-null at first, so the check for null proves the failed open cleared it.
    void *handle = reinterpret_cast<void *>(1);
    EXPECT_EQ(OstrelOpenObject(controller, OSTREL_CLASS_ARRAY_CONTROLLERS, &handle, 0, 0), OSTREL_STATUS_NOT_SUPPORTED);
    EXPECT_EQ(handle, nullptr);
    EXPECT_EQ(OstrelOpenObject(nullptr, 0x4003, &handle, 0, 0), OSTREL_STATUS_NOT_SUPPORTED);
    EXPECT_EQ(OstrelOpenObject(nullptr, OSTREL_CLASS_ARRAY_CONTROLLERS, nullptr, 0, 0),
              OSTREL_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(OstrelEnumObject(controller, OSTREL_CLASS_LOGICAL_DRIVE, 0, nullptr, 0, 0),
              OSTREL_STATUS_INVALID_PARAMETER);
}

TEST(Enumeration, InitStatusFollowsTheReadySwitch)
{
    EXPECT_EQ(OstrelInitStatus(), OSTREL_STATUS_SUCCESS);
    OstrelSim::setReady(false);
    EXPECT_NE(OstrelInitStatus(), OSTREL_STATUS_SUCCESS);
    // The switch is global to the simulator, so it has to go back on for whatever runs next.
    OstrelSim::setReady(true);
    EXPECT_EQ(OstrelInitStatus(), OSTREL_STATUS_SUCCESS);
}

// A handle kept across loadFleet must not reach a device of the new fleet, even one in the same
// place. The new handle differs from the old, and reading through the old one answers invalid
// handle.
TEST(Enumeration, LoadingAnotherFleetMakesEarlierHandlesStale)
{
    void *before = arrayControllers().at(0);
    loadFleet(R"({"controllers": [{"name": "ctl0"}]})");
    void *after = arrayControllers().at(0);
    EXPECT_NE(before, after);
    OSTREL_HOST_DEVICE_INFO record{};
    uint32_t length = sizeof record;
    EXPECT_EQ(OstrelGetObjectInfo(before, OSTREL_INFO_HOST_DEVICE, 0, &record, &length), OSTREL_STATUS_INVALID_HANDLE);
}

// The fault hits index 1 of the local drives, which is drive 2 since drive 1 is remote. The walk
// therefore returns drive 0, the odd status, drive 3 and then the end.
TEST(Enumeration, AnInjectedStatusSkipsOneIndexAndTheWalkGoesOn)
{
    loadFleet(kControllerFleet);
    void *controller = arrayControllers().at(0);
    OstrelSim::injectFault({.match = {.function = OstrelSim::Function::EnumObject,
                                      .device = "ctl",
                                      .code = OSTREL_CLASS_LOCAL_LOGICAL_DRIVE,
                                      .index = 1},
                            .libraryStatus = kSomeOtherStatus});
    std::vector<uint32_t> answers;
    std::vector<uint32_t> numbers;
    // answers is empty on the first pass, so that test has to come before back(). Any other status
    // than the end keeps the loop going, so the walk relies on the library to report the end.
    for (uint32_t index = 0; answers.empty() || answers.back() != OSTREL_STATUS_NO_MORE_OBJECTS; ++index) {
        void *child = nullptr;
        answers.push_back(OstrelEnumObject(controller, OSTREL_CLASS_LOCAL_LOGICAL_DRIVE, index, &child, 0, 0));
        if (answers.back() == OSTREL_STATUS_SUCCESS)
            numbers.push_back(logicalDriveNumber(child));
    }
    EXPECT_EQ(answers, (std::vector<uint32_t>{0, kSomeOtherStatus, 0, OSTREL_STATUS_NO_MORE_OBJECTS}));
    EXPECT_EQ(numbers, (std::vector<uint32_t>{0, 3}));
}

} // namespace
