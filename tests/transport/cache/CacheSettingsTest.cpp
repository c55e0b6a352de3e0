/*
 * Checks the four option bytes of the cached layer and the per-handle settings that follow from
 * them: enabled, inheriting and holding contents. The tests share the CacheScene fixture, which
 * switches the cache on, lists controllers and their children, and reads a handle's state back.
 * Listing the drives below a controller is what links them to it, so the tests list first, then
 * change a setting or flush, then ask again. Turning the cache off drops the states, so handles
 * are listed anew after the cache is switched on again.
 */
#include "CacheScene.h"

#include "transport/cache/CacheStatus.h"

namespace CacheTest {
namespace {

using CacheSettingsTest = CacheScene;

// Sends the ask value in all four places, so the answer shows the options in force without setting
// any.
Options asked()
{
    return CacheScene::options({kAsk, kAsk, kAsk, kAsk});
}

TEST_F(CacheSettingsTest, OptionBytesSetOnlyWithTwoAndTheOthersOnlyWhileTheCacheIsOn)
{
    struct Case {
        const char *name;
        Options given;
        Options answered;
    };
    // Each case sets all four bytes, so nothing carries over from the case before. In the last two
    // the first byte is not on, and the other three read back off although 2 was given.
    const Case cases[] = {
        {"all on", {kOn, kOn, kOn, kOn}, {kOn, kOn, kOn, kOn}},
        {"1, 3 and 255 mean off", {kOn, kOff, 3, 255}, {kOn, kOff, kOff, kOff}},
        {"nothing on without the cache", {kOff, kOn, kOn, kOn}, {kOff, kOff, kOff, kOff}},
        {"3 is not on for the cache", {3, kOn, kOn, kOn}, {kOff, kOff, kOff, kOff}},
    };
    EXPECT_EQ(asked(), (Options{kOff, kOff, kOff, kOff}));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        options(c.given);
        EXPECT_EQ(asked(), c.answered);
    }
    EXPECT_EQ(CachedOstrelSetCacheOptions(nullptr), CACHE_STATUS_MISSING_ARGUMENT);
    // The loop above has set options, so the log is emptied before the one question whose calls
    // are counted.
    OstrelSim::clearRequestLog();
    asked();
    EXPECT_TRUE(calls(OstrelSim::Function::Option).empty()) << "a question leaves the bus rescan alone";
}

TEST_F(CacheSettingsTest, OnlyAChangeOfTheSwitchDropsTheStatesAndOffTurnsTheBusRescanBackOn)
{
    switchOn();
    void *controller = controllers().at(0);
    EXPECT_EQ(OstrelSim::busRescan(), 0u);
    // On while already on is no change: the controller's state survives and still answers enabled.
    options({kOn, kAsk, kAsk, kAsk});
    EXPECT_EQ(ask(controller).enabled, kOn);

    options({kOff, kAsk, kAsk, kAsk});
    // Once the cache is off the handle has no state at all, which differs from a state that is
    // merely disabled.
    CachedOstrelObjectState record;
    record.handle = controller;
    EXPECT_EQ(CachedOstrelCacheObjectState(&record), CACHE_STATUS_NO_STATE);
    EXPECT_EQ(OstrelSim::busRescan(), 1u);
    EXPECT_EQ(CachedOstrelCacheObjectState(nullptr), CACHE_STATUS_MISSING_ARGUMENT);
}

TEST_F(CacheSettingsTest, NewObjectsTakeTheDefaultOrInheritTheirParentsSetting)
{
    struct Case {
        const char *name;
        bool newObjectsEnabled;
        bool inherit;
        CachedOstrelObjectState controller;
        CachedOstrelObjectState drive;
    };
    // Only enabled and inherits are compared; the null handles and the last byte just fill the
    // records. A controller never inherits here, whatever the option says, as it has no parent
    // handle.
    const Case cases[] = {
        {"enabled, inheriting", true, true, {nullptr, kOn, kOff, kOff}, {nullptr, kOn, kOn, kOff}},
        {"enabled, own setting", true, false, {nullptr, kOn, kOff, kOff}, {nullptr, kOn, kOff, kOff}},
        {"disabled, inheriting", false, true, {nullptr, kOff, kOff, kOff}, {nullptr, kOff, kOn, kOff}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Dropping the states first makes the controller and drive new objects again, so they take
        // this case's defaults.
        options({kOff, kOff, kOff, kOff});
        switchOn(false, c.newObjectsEnabled, c.inherit);
        void *controller = controllers().at(0);
        void *drive = children(controller, OSTREL_CLASS_LOGICAL_DRIVE).at(0);
        const CachedOstrelObjectState controllerState = ask(controller);
        const CachedOstrelObjectState driveState = ask(drive);
        EXPECT_EQ(controllerState.enabled, c.controller.enabled);
        EXPECT_EQ(controllerState.inherits, c.controller.inherits);
        EXPECT_EQ(driveState.enabled, c.drive.enabled);
        EXPECT_EQ(driveState.inherits, c.drive.inherits);
    }
}

TEST_F(CacheSettingsTest, DisablingAControllerDisablesAndEmptiesTheObjectsThatInheritFromIt)
{
    switchOn();
    const std::vector<void *> all = controllers();
    void *controller = all.at(0);
    const std::vector<void *> drives = children(controller, OSTREL_CLASS_LOGICAL_DRIVE);
    ASSERT_GE(drives.size(), 2u);
    void *inheriting = drives[0];
    void *own = drives[1];
    EXPECT_EQ(setEnabled(own, true), OSTREL_STATUS_SUCCESS);
    EXPECT_EQ(ask(own).inherits, kOff) << "an explicit setting ends the inheritance even when it is the same";
    // Fills both drives, so that an empty one further down must have been emptied by the
    // disabling.
    for (void *drive : drives)
        EXPECT_EQ(readProperty(drive, OSTREL_INFO_LOGICAL_DRIVE, sizeof(OSTREL_LOGICAL_DRIVE_INFO)), 0u);

    EXPECT_EQ(setEnabled(controller, false), OSTREL_STATUS_SUCCESS);
    EXPECT_EQ(ask(inheriting).enabled, kOff);
    EXPECT_EQ(ask(inheriting).contents, kOff);
    EXPECT_EQ(ask(own).enabled, kOn);
    EXPECT_EQ(ask(own).contents, kOn);

    // Enabling again reaches the inheriting drive as a setting, but what was dropped does not come
    // back until it is read again.
    EXPECT_EQ(setEnabled(controller, true), OSTREL_STATUS_SUCCESS);
    EXPECT_EQ(ask(inheriting).enabled, kOn);
    EXPECT_EQ(ask(inheriting).contents, kOff);
}

TEST_F(CacheSettingsTest, AFlushEmptiesTheHandleAndWhenRecursiveItsInheritingGroupOnly)
{
    struct Case {
        const char *name;
        bool recursive;
        uint8_t inheritingContents;
    };
    const Case cases[] = {
        {"recursive", true, kOff},
        {"alone", false, kOn},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        options({kOff, kOff, kOff, kOff});
        switchOn();
        void *controller = controllers().at(0);
        const std::vector<void *> drives = children(controller, OSTREL_CLASS_LOGICAL_DRIVE);
        ASSERT_GE(drives.size(), 2u);
        // An explicit setting takes the second drive out of the controller's group, so even the
        // recursive flush stops short of it.
        setEnabled(drives[1], true);
        readProperty(controller, OSTREL_INFO_HOST_DEVICE, sizeof(OSTREL_HOST_DEVICE_INFO));
        for (void *drive : drives)
            readProperty(drive, OSTREL_INFO_LOGICAL_DRIVE, sizeof(OSTREL_LOGICAL_DRIVE_INFO));
        EXPECT_EQ(ask(controller).contents, kOn);

        EXPECT_EQ(flush(controller, c.recursive), OSTREL_STATUS_SUCCESS);
        EXPECT_EQ(ask(controller).contents, kOff);
        EXPECT_EQ(ask(drives[0]).contents, c.inheritingContents);
        EXPECT_EQ(ask(drives[1]).contents, kOn) << "a sibling group with its own setting";
    }
}

TEST_F(CacheSettingsTest, AFlushRequestOnADisabledHandleDoesNothing)
{
    // A flush also empties the open wrapper's memo, so the next open of the collection would carry
    // the top-level flag again.
    switchOn();
    void *controller = controllers().at(0);
    setEnabled(controller, false);
    // Lists once more after the disabling, so the memo is filled when the flush request arrives.
    controllers();
    OstrelSim::clearRequestLog();
    EXPECT_EQ(flush(controller, true), OSTREL_STATUS_SUCCESS);
    controllers();
    const std::vector<OstrelSim::LogEntry> opens = calls(OstrelSim::Function::OpenObject);
    ASSERT_EQ(opens.size(), 1u);
    // Still no top-level flag: the request reported success but left the memo alone.
    EXPECT_EQ(opens[0].code, OSTREL_CLASS_ARRAY_CONTROLLERS & ~OSTREL_CLASS_TOP_LEVEL_FLAG);
}

TEST_F(CacheSettingsTest, AStateThatAWalkCreatesIsNeitherEnabledNorInheriting)
{
    switchOn();
    // No listing returned this value. Looking for its root creates the state, which stays disabled
    // although switchOn enables listed objects.
    void *unknown = reinterpret_cast<void *>(0x1234567890);
    EXPECT_EQ(CachedOstrelFindCacheRoot(unknown), unknown);
    const CachedOstrelObjectState state = ask(unknown);
    EXPECT_EQ(state.enabled, kOff);
    EXPECT_EQ(state.inherits, kOff);
    EXPECT_EQ(state.contents, kOff);
}

TEST_F(CacheSettingsTest, TheCacheRootIsTheTopmostObjectOfTheInheritingGroup)
{
    switchOn();
    void *controller = controllers().at(0);
    const std::vector<void *> drives = children(controller, OSTREL_CLASS_LOGICAL_DRIVE);
    ASSERT_GE(drives.size(), 2u);
    // Now the second drive is its own root, while the first still leads up to the controller.
    setEnabled(drives[1], true);
    EXPECT_EQ(CachedOstrelFindCacheRoot(drives[0]), controller);
    EXPECT_EQ(CachedOstrelFindCacheRoot(drives[1]), drives[1]);
    EXPECT_EQ(CachedOstrelFindCacheRoot(controller), controller);
}

} // namespace
} // namespace CacheTest
