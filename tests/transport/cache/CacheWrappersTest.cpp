/*
 * Checks the wrappers around the library's open, enumerate, get and set calls by comparing what
 * the caller receives with what the simulated library logged. Opening remembers that a top-level
 * class was opened, enumerating builds the tree of handles and switches the bus rescan off, and
 * reading a property records the reply for later reads. With the cache off the calls pass through
 * and leave no state behind. Several tests clear the log just before the step they count, so the
 * preparing calls stay out of the result.
 */
#include "CacheScene.h"

#include "transport/cache/CachedOstrelWrappers.h"

namespace CacheTest {
namespace {

using CacheWrappersTest = CacheScene;

// Drops the handle, since the test looks at the class codes in the log and not at what was opened.
uint32_t open(void *parent, uint32_t objectClass)
{
    void *handle = nullptr;
    return CachedOstrelOpenObject(parent, objectClass, &handle, 0, 0);
}

TEST_F(CacheWrappersTest, OnlyTheFirstOpenOfATopLevelClassCarriesTheFlagWhileTheCacheIsOn)
{
    struct Case {
        const char *name;
        bool on;
        void *parent;
        uint32_t objectClass;
        // Class codes the library should receive from the two equal opens, in order.
        std::vector<uint32_t> sent;
    };
    void *someParent = reinterpret_cast<void *>(0x123456789);
    // In the second case the first open keeps the flag and the next one sends 2, the same class
    // with the flag cleared. A parent handle or a class without the flag leaves both codes as
    // given.
    const Case cases[] = {
        {"off: as given",
         false,
         nullptr,
         OSTREL_CLASS_ARRAY_CONTROLLERS,
         {OSTREL_CLASS_ARRAY_CONTROLLERS, OSTREL_CLASS_ARRAY_CONTROLLERS}},
        {"on: then without the flag",
         true,
         nullptr,
         OSTREL_CLASS_ARRAY_CONTROLLERS,
         {OSTREL_CLASS_ARRAY_CONTROLLERS, 2}},
        {"on: a class without the flag",
         true,
         nullptr,
         OSTREL_CLASS_OTHER_CONTROLLERS,
         {OSTREL_CLASS_OTHER_CONTROLLERS, OSTREL_CLASS_OTHER_CONTROLLERS}},
        {"on: a parent",
         true,
         someParent,
         OSTREL_CLASS_ARRAY_CONTROLLERS,
         {OSTREL_CLASS_ARRAY_CONTROLLERS, OSTREL_CLASS_ARRAY_CONTROLLERS}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        options({c.on ? kOn : kOff, kOff, kOff, kOff});
        OstrelSim::clearRequestLog();
        open(c.parent, c.objectClass);
        open(c.parent, c.objectClass);
        std::vector<uint32_t> sent;
        for (const OstrelSim::LogEntry &entry : calls(OstrelSim::Function::OpenObject))
            sent.push_back(entry.code);
        EXPECT_EQ(sent, c.sent);
        // Switches the cache off, so a following case that turns it on starts with a real change
        // of the switch.
        options({kOff, kOff, kOff, kOff});
    }
}

TEST_F(CacheWrappersTest, TheFirstEnumerationBelowOpenedControllersSwitchesTheBusRescanOffOnce)
{
    switchOn();
    controllers();
    controllers();
    const std::vector<OstrelSim::LogEntry> optionCalls = calls(OstrelSim::Function::Option);
    // The log was not cleared, so this one call covers switchOn and both listings together.
    ASSERT_EQ(optionCalls.size(), 1u);
    EXPECT_EQ(optionCalls[0].code, OSTREL_OPTION_BUS_RESCAN);
    EXPECT_EQ(optionCalls[0].index, OSTREL_OPTION_SET);
    EXPECT_EQ(OstrelSim::busRescan(), 0u);
}

TEST_F(CacheWrappersTest, WithTheCacheOffEnumerationsBuildNoTreeAndTouchNoOption)
{
    controllers();
    EXPECT_TRUE(calls(OstrelSim::Function::Option).empty());
    EXPECT_EQ(OstrelSim::busRescan(), 1u);
    switchOn();
    void *controller = controllers().at(0);
    options({kOff, kOff, kOff, kOff});
    // The controller was listed while the cache was on, yet its state is gone after the switch to
    // off.
    CachedOstrelObjectState record{controller, kAsk, kAsk, kAsk};
    EXPECT_NE(CachedOstrelCacheObjectState(&record), OSTREL_STATUS_SUCCESS);
}

TEST_F(CacheWrappersTest, EnumeratingIndexZeroStartsTheClassListAgain)
{
    // The tree is seen through the cache root: a drive listed below the controller inherits from it.
    switchOn();
    void *controller = controllers().at(0);
    void *first = nullptr;
    void *second = nullptr;
    ASSERT_EQ(CachedOstrelEnumObject(controller, OSTREL_CLASS_LOGICAL_DRIVE, 0, &first, 0, 0), 0u);
    ASSERT_EQ(CachedOstrelEnumObject(controller, OSTREL_CLASS_LOGICAL_DRIVE, 1, &second, 0, 0), 0u);
    EXPECT_EQ(CachedOstrelFindCacheRoot(first), controller);
    EXPECT_EQ(CachedOstrelFindCacheRoot(second), controller);

    void *again = nullptr;
    // Index 1 and then index 0: the handles in again do not matter, just the effect of the order
    // on the controller's list.
    ASSERT_EQ(CachedOstrelEnumObject(controller, OSTREL_CLASS_LOGICAL_DRIVE, 1, &again, 0, 0), 0u);
    ASSERT_EQ(CachedOstrelEnumObject(controller, OSTREL_CLASS_LOGICAL_DRIVE, 0, &again, 0, 0), 0u);
    EXPECT_EQ(CachedOstrelFindCacheRoot(first), controller);
    EXPECT_EQ(CachedOstrelFindCacheRoot(second), second) << "index 0 replaced the list by the one drive";

    // An enumeration that fails past the end leaves the list as it was, so the first drive keeps
    // its root.
    void *none = nullptr;
    EXPECT_NE(CachedOstrelEnumObject(controller, OSTREL_CLASS_LOGICAL_DRIVE, 999, &none, 0, 0), 0u);
    EXPECT_EQ(CachedOstrelFindCacheRoot(first), controller);
}

TEST_F(CacheWrappersTest, APropertyReadOfTheRecordedLengthIsServedFromTheCache)
{
    struct Case {
        const char *name;
        bool enabled;
        uint32_t length;
        // GetObjectInfo calls expected to reach the library for the second read.
        std::size_t libraryCalls;
    };
    const Case cases[] = {
        {"same length: served", true, sizeof(OSTREL_HOST_DEVICE_INFO), 0},
        {"shorter: asked again", true, 600, 1},
        {"disabled: asked again", false, sizeof(OSTREL_HOST_DEVICE_INFO), 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        options({kOff, kOff, kOff, kOff});
        // Virtual state off, new objects as the case says, no inheritance.
        switchOn(false, c.enabled, false);
        void *controller = controllers().at(0);
        ASSERT_EQ(readProperty(controller, OSTREL_INFO_HOST_DEVICE, sizeof(OSTREL_HOST_DEVICE_INFO)), 0u);
        // A rescan request between the two reads must not cost the recorded reply: the first case
        // still expects no library call.
        uint8_t rescan[10] = {};
        uint32_t rescanLength = sizeof rescan;
        CachedOstrelSetObjectInfo(controller, OSTREL_SET_RESCAN, 0, rescan, &rescanLength);
        OstrelSim::clearRequestLog();

        // Starts zeroed, so a bus type of 2 can only have been filled in by the read below.
        OSTREL_HOST_DEVICE_INFO info{};
        uint32_t length = c.length;
        CachedOstrelGetObjectInfo(controller, OSTREL_INFO_HOST_DEVICE, 0, &info, &length);
        EXPECT_EQ(calls(OstrelSim::Function::GetObjectInfo).size(), c.libraryCalls);
        if (c.libraryCalls == 0) {
            EXPECT_EQ(info.busType, 2u);
            EXPECT_EQ(length, c.length);
        }
    }
}

} // namespace
} // namespace CacheTest
