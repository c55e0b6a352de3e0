#include "FailingCalls.h"
#include "InstallScene.h"

#include "foundation/RecordingClock.h"
#include "install/CRegistryKey.h"
#include "install/CServiceControl.h"
#include "platform/devices/DevicesControl.h"
#include "platform/registry/RegistryControl.h"
#include "platform/registry/RegistryStore.h"
#include "platform/services/ServicesControl.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using installtest::InstallScene;

constexpr registry::Root machine = registry::Root::LocalMachine;
const std::u16string serviceKey = u"System\\CurrentControlSet\\Services\\zovsvc";
const std::u16string eventSource = u"System\\CurrentControlSet\\Services\\EventLog\\System\\zovsvc";

// Creates the service with type 1 and start type 3, the values that later tests compare against.
// The event-log source is added by hand so that a deletion has something to remove there. Create
// takes the database lock, so a lock held by the test delays this helper too.
void createService(const char16_t *display = u"Zov service")
{
    CServiceControl service(u"zovsvc");
    ASSERT_EQ(service.Create(display, u"C:\\Windows\\system32\\drivers\\zovsvc.sys", 1, 3, u"", u""), 1);
    ASSERT_EQ(registry::createKey(machine, eventSource, false), registry::Success);
}

// The created service, running when the case says so, and then the case's own preparation.
void prepareService(bool running, void (*prepare)())
{
    createService();
    if (running)
        services::control::setState(u"zovsvc", services::Running);
    // Runs last, so that a failure armed here meets the operation under test and not the creation
    // above.
    prepare();
}

// Gives nullopt when the key is missing as well as when only the value is, so one comparison
// covers a deleted service and an absent value. Check keyExists as well where the difference
// matters.
std::optional<std::uint32_t> serviceDword(const char16_t *name)
{
    registry::Value value;
    if (registry::queryValue(machine, serviceKey, name, value) != registry::Success)
        return std::nullopt;
    return registry::dwordOf(value);
}

bool keyExists(const std::u16string &path)
{
    return registry::openKey(machine, path) == registry::Success;
}

// The expected sleep list for a number of equal waits. A count of 0 gives an empty list, which
// demands that the code did not sleep at all.
std::vector<std::chrono::milliseconds> repeated(std::size_t count, std::chrono::milliseconds wait)
{
    return std::vector<std::chrono::milliseconds>(count, wait);
}

TEST(CServiceControl, CreatesTheServiceKeyAsTheSystemKeepsIt)
{
    InstallScene scene;
    createService();
    EXPECT_EQ(serviceDword(u"Start"), 3u);
    EXPECT_EQ(serviceDword(u"Type"), 1u);
    registry::Value path;
    ASSERT_EQ(registry::queryValue(machine, serviceKey, u"ImagePath", path), registry::Success);
    EXPECT_EQ(registry::stringOf(path), u"C:\\Windows\\system32\\drivers\\zovsvc.sys");

    CServiceControl again(u"zovsvc");
    EXPECT_EQ(again.Create(u"Other", u"x.sys", 1, 3, u"", u""), 0) << "the name is in use";
    // A free service name is not enough: the display name must be unique too, and it is compared
    // without case, as "zov SERVICE" collides with "Zov service".
    CServiceControl sameDisplay(u"othersvc");
    EXPECT_EQ(sameDisplay.Create(u"zov SERVICE", u"x.sys", 1, 3, u"", u""), 0) << "the display name is in use";
    CServiceControl remote(u"\\\\far", u"remotesvc");
    EXPECT_EQ(remote.Create(u"Remote", u"x.sys", 1, 3, u"", u""), 0);
}

TEST(CServiceControl, DeletesOrOnlyDisablesByRunStateAndForce)
{
    struct Case {
        const char *name;
        bool running;
        bool force;
        int answer;
        bool serviceLeft;
        std::optional<std::uint32_t> start;
        std::optional<std::uint32_t> deleteFlag;
        bool eventSourceLeft;
    };
    // Without force, a running service only has its start type changed from 3 to 4, and its
    // event-log source stays. With force, it keeps start type 3 and gets DeleteFlag 1, and the
    // source goes at once although the service key is still there. For a stopped service the key
    // itself goes, so neither value can be read.
    const Case cases[] = {
        {"a running service without force is disabled and kept", true, false, 1, true, 4u, std::nullopt, true},
        {"a running service with force waits for its stop", true, true, 1, true, 3u, 1u, false},
        {"a stopped service goes at once", false, false, 1, false, std::nullopt, std::nullopt, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        InstallScene scene;
        createService();
        if (c.running)
            services::control::setState(u"zovsvc", services::Running);
        CServiceControl service(u"zovsvc");
        EXPECT_EQ(service.Delete(c.force), c.answer);
        EXPECT_EQ(keyExists(serviceKey), c.serviceLeft);
        EXPECT_EQ(serviceDword(u"Start"), c.start);
        EXPECT_EQ(serviceDword(u"DeleteFlag"), c.deleteFlag);
        EXPECT_EQ(keyExists(eventSource), c.eventSourceLeft);
    }
}

TEST(CServiceControl, AServiceMarkedForDeletionGoesWhenItStops)
{
    InstallScene scene;
    createService();
    services::control::setState(u"zovsvc", services::Running);
    CServiceControl service(u"zovsvc");
    ASSERT_EQ(service.Delete(true), 1);
    EXPECT_EQ(service.IsMarkedForDeletion(), 1);
    // Answers 1 because the service is already running, even though it is marked for deletion.
    EXPECT_EQ(service.Start(), 1) << "it still runs";
    EXPECT_EQ(service.Stop(), 1);
    // The stop completes the deletion that Delete could only mark, so no second Delete call is
    // needed.
    EXPECT_FALSE(keyExists(serviceKey));
    EXPECT_EQ(service.Exists(), 0);
}

TEST(CServiceControl, TellsAMarkForDeletionFromEitherFlag)
{
    struct Case {
        const char *name;
        bool service;
        std::optional<std::uint32_t> deleteFlag;
        std::optional<std::uint32_t> statusFlags;
        int marked;
    };
    // The two StatusFlags values differ only in bit 0x40000: 0x40008 has it and counts as marked,
    // while 0x8 alone does not. DeleteFlag counts by its value, as a stored 0 leaves the service
    // unmarked.
    const Case cases[] = {
        {"DeleteFlag 1", true, 1u, std::nullopt, 1},
        {"DeleteFlag 0", true, 0u, std::nullopt, 0},
        {"only the legacy device's StatusFlags, the service gone", false, std::nullopt, 0x40008u, 1},
        {"other StatusFlags", false, std::nullopt, 0x8u, 0},
        {"nothing", false, std::nullopt, std::nullopt, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        InstallScene scene;
        // The StatusFlags cases leave the service out, which shows that the mark is found on the
        // legacy device even when no service key remains.
        if (c.service)
            createService();
        if (c.deleteFlag)
            registry::setValue(machine, serviceKey, u"DeleteFlag", registry::dwordValue(*c.deleteFlag));
        if (c.statusFlags) {
            const std::u16string device = u"System\\CurrentControlSet\\Enum\\Root\\LEGACY_ZOVSVC\\0000";
            registry::createKey(machine, device, false);
            registry::setValue(machine, device, u"StatusFlags", registry::dwordValue(*c.statusFlags));
        }
        CServiceControl service(u"zovsvc");
        EXPECT_EQ(service.IsMarkedForDeletion(), c.marked);
    }
}

TEST(CServiceControl, StartTypeAndDisabling)
{
    InstallScene scene;
    CServiceControl missing(u"zovsvc");
    EXPECT_EQ(missing.Disable(), 0);
    createService();
    // Written straight into the registry, so the service carries the mark while remaining in place
    // for the calls below.
    registry::setValue(machine, serviceKey, u"DeleteFlag", registry::dwordValue(1));
    CServiceControl service(u"zovsvc");
    EXPECT_EQ(service.IsDisabled(), 0);
    EXPECT_EQ(service.Disable(), 1);
    EXPECT_EQ(service.IsDisabled(), 1);
    EXPECT_EQ(service.Start(), 0) << "a disabled service does not start";
    // Changing the start type does two things: it replaces the 4 that Disable left with 2, and it
    // removes DeleteFlag.
    EXPECT_EQ(service.SetStartType(2), 1);
    EXPECT_EQ(serviceDword(u"Start"), 2u);
    EXPECT_EQ(serviceDword(u"DeleteFlag"), std::nullopt) << "a new start type withdraws the deletion";
}

TEST(CServiceControl, WaitsForAStartOrAStopAtMostSixtySeconds)
{
    struct Case {
        const char *name;
        bool running;
        void (*prepare)();
        // A member pointer lets one loop drive both Start and Stop through the same checks.
        int (CServiceControl::*request)();
        int answer;
        // Expected number of 100 ms sleeps. The limit of sixty seconds is 600 * 100 ms, and 0
        // means the answer came without waiting.
        std::size_t polls;
        services::State after;
    };
    // A refused start ends at once, since only a pending state is worth polling. For the service
    // that already runs, a start failure is armed as well, so an answer of 1 proves that no start
    // was requested. Running out of time does not undo the request: the service stays in
    // StartPending or StopPending. Stopping a stopped service answers 0, whereas starting a
    // running one answers 1.
    const Case cases[] = {
        {"a start that completes", false, [] {}, &CServiceControl::Start, 1, 0, services::Running},
        {"a start that never runs", false, [] { services::control::hangStart(u"zovsvc"); }, &CServiceControl::Start, 0,
         600, services::StartPending},
        {"a refused start", false, [] { services::control::failStart(u"zovsvc", 1053); }, &CServiceControl::Start, 0, 0,
         services::Stopped},
        {"a start of a running service asks nothing", true, [] { services::control::failStart(u"zovsvc", 1053); },
         &CServiceControl::Start, 1, 0, services::Running},
        {"a stop that completes", true, [] {}, &CServiceControl::Stop, 1, 0, services::Stopped},
        {"a stop that never ends", true, [] { services::control::hangStop(u"zovsvc"); }, &CServiceControl::Stop, 0, 600,
         services::StopPending},
        {"a stop of a stopped service", false, [] {}, &CServiceControl::Stop, 0, 0, services::Stopped},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        InstallScene scene;
        prepareService(c.running, c.prepare);
        // The clock is not passed to the service; it takes effect by existing, so it has to be
        // constructed before the request.
        Common::RecordingClock clock;
        CServiceControl service(u"zovsvc");
        EXPECT_EQ((service.*c.request)(), c.answer);
        EXPECT_EQ(clock.sleeps(), repeated(c.polls, 100ms));
        services::State state = services::Stopped;
        // Asks for the state afresh, because the request's answer alone does not tell a pending
        // service from a stopped one.
        EXPECT_EQ(service.Control(services::interrogateControl, &state), 1);
        EXPECT_EQ(state, c.after);
    }
}

TEST(CServiceControl, AStartStillPendingIsWaitedForAgainAndFailsAgain)
{
    InstallScene scene;
    createService();
    services::control::hangStart(u"zovsvc");
    Common::RecordingClock clock;
    CServiceControl service(u"zovsvc");
    EXPECT_EQ(service.Start(), 0);
    EXPECT_EQ(service.Start(), 0) << "the service is still not running";
    // Two starts of 600 polls each. The second does not fail early on finding the service still
    // pending, but waits its full sixty seconds again.
    EXPECT_EQ(clock.sleeps(), repeated(1200, 100ms)) << "each start waited its whole time";
    services::control::setState(u"zovsvc", services::Running);
    EXPECT_EQ(service.Start(), 1);
}

TEST(CServiceControl, ADeletionAnswersWhetherWhatItRemovesIsGone)
{
    constexpr std::uint32_t accessDenied = 5;
    constexpr std::uint32_t registryIoFailed = 1016;
    struct Case {
        const char *name;
        bool running;
        void (*prepare)();
        bool serviceLeft;
        bool eventSourceLeft;
    };
    // The service and its event-log source are removed independently: in the first three cases the
    // service stays and the source still goes, and in the last two it is the other way round.
    // Either failure alone makes the answer 0, so 0 does not mean that nothing was deleted.
    const Case cases[] = {
        {"the deletion fails", false,
         [] { faults::control::onStandInCall(installtest::failNth("services.delete", 1, accessDenied)); }, true, false},
        {"the service does not open", false,
         [] { faults::control::onStandInCall(installtest::failNth("services.open", 1, accessDenied)); }, true, false},
        {"a running service's mark for deletion fails", true,
         [] { faults::control::onStandInCall(installtest::failNth("services.delete", 1, accessDenied)); }, true, false},
        {"the event-log source is protected", false, [] { registry::control::protectKey(machine, eventSource, false); },
         false, true},
        {"the event-log source's deletion fails", false,
         [] { faults::control::onStandInCall(installtest::failNth("registry.deleteKey", 1, registryIoFailed)); },
         false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        InstallScene scene;
        prepareService(c.running, c.prepare);
        CServiceControl service(u"zovsvc");
        EXPECT_EQ(service.Delete(true), 0);
        faults::control::onStandInCall({});
        EXPECT_EQ(keyExists(serviceKey), c.serviceLeft);
        // Holds in all five cases, either because the service key is gone or because the mark was
        // never set.
        EXPECT_EQ(serviceDword(u"DeleteFlag"), std::nullopt);
        EXPECT_EQ(keyExists(eventSource), c.eventSourceLeft);
    }
}

TEST(CServiceControl, AStartTypeThatLeavesTheDeletionMarkFails)
{
    InstallScene scene;
    createService();
    registry::setValue(machine, serviceKey, u"DeleteFlag", registry::dwordValue(1));
    // Armed after the service and its mark are in place, so the first value deletion to fail is
    // the one with which SetStartType removes DeleteFlag.
    installtest::FailingCalls failing(installtest::failNth("registry.deleteValue", 1, 1016));
    CServiceControl service(u"zovsvc");
    EXPECT_EQ(service.SetStartType(2), 0);
    EXPECT_EQ(serviceDword(u"DeleteFlag"), 1u);
}

TEST(CServiceControl, CreationWithoutTheDatabaseLockFailsAndSaysWhy)
{
    struct Case {
        const char *name;
        void (*prepare)();
        std::uint32_t error;
        std::size_t waits;
    };
    // Only a locked database is retried. 61 refusals outlast the first attempt and its 60 retries,
    // so error 1055 is what remains after 60 waits. Error 5 is final and ends the creation without
    // a single wait. In both cases no service key is written.
    const Case cases[] = {
        {"another installer holds it beyond the retries", [] { services::control::holdLock(61); }, 1055, 60},
        {"the lock call fails",
         [] { faults::control::onStandInCall(installtest::failNth("services.lock", 1, 5)); }, 5, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        InstallScene scene;
        // Runs without createService before it, whose own locking would use up the refusals or the
        // armed failure.
        c.prepare();
        Common::RecordingClock clock;
        CServiceControl service(u"zovsvc");
        EXPECT_EQ(service.Create(u"Zov service", u"zovsvc.sys", 1, 3, u"", u""), 0);
        EXPECT_EQ(service.GetLastError(), c.error);
        EXPECT_EQ(clock.sleeps(), repeated(c.waits, 1000ms));
        EXPECT_FALSE(keyExists(serviceKey));
    }
}

TEST(CServiceManagerLock, RetriesALockedDatabaseEverySecondAtMostSixtyTimes)
{
    struct Case {
        const char *name;
        std::uint32_t heldFor;
        int answer;
        std::size_t waits;
    };
    // One attempt plus 60 retries makes 61 tries with a wait before each retry. Held for 60
    // refusals, the lock is won on the 61st try after 60 waits; held for 61, every try fails, and
    // no wait follows the last.
    const Case cases[] = {
        {"free", 0, 1, 0},
        {"held for three refusals", 3, 1, 3},
        {"free on the last retry", 60, 1, 60},
        {"held beyond the retries", 61, 0, 60},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        InstallScene scene;
        services::control::holdLock(c.heldFor);
        Common::RecordingClock clock;
        CServiceManagerLock lock;
        // Open has to come first, because Lock works on the manager handle it obtains.
        ASSERT_EQ(lock.Open(), 1);
        EXPECT_EQ(lock.Lock(), c.answer);
        EXPECT_EQ(clock.sleeps(), repeated(c.waits, 1000ms));
        lock.Close();
        EXPECT_EQ(lock.GetHandle(), nullptr);
        // Close clears the handle, so a later Lock answers 0 and needs another Open to succeed.
        EXPECT_EQ(lock.Lock(), 0) << "a closed manager locks nothing";
    }
}

TEST(CServiceManagerLock, WaitForDatabaseUnlockLooksAtMostAHundredTimes)
{
    struct Case {
        const char *name;
        std::uint32_t heldFor;
        bool managerFails;
        bool statusFails;
        int answer;
        std::size_t waits;
    };
    // The answer runs opposite to the other calls here: 0 means unlocked, and 1 means still locked
    // or not known. Without a manager or a lock status it gives 1 at once. Locked throughout, it
    // looks 100 times with 99 waits of 5 seconds between them, 495 seconds in all, and does not
    // wait after the last look.
    const Case cases[] = {
        {"unlocked", 0, false, false, 0, 0},
        {"unlocked after three looks", 3, false, false, 0, 3},
        {"locked throughout", 1000, false, false, 1, 99},
        {"no manager", 3, true, false, 1, 0},
        {"no lock status", 3, false, true, 1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        InstallScene scene;
        services::control::holdLock(c.heldFor);
        services::control::failManager(c.managerFails);
        services::control::failLockStatus(c.statusFails);
        Common::RecordingClock clock;
        EXPECT_EQ(WaitForDatabaseUnlock(), c.answer);
        EXPECT_EQ(clock.sleeps(), repeated(c.waits, 5000ms));
    }
}

TEST(CServiceControl, CreationWaitsForAnotherInstallersLock)
{
    InstallScene scene;
    services::control::holdLock(2);
    Common::RecordingClock clock;
    createService();
    // Two refusals cost two waits of a second and the third attempt gets the lock. That the
    // creation succeeded is asserted inside createService.
    EXPECT_EQ(clock.sleeps(), repeated(2, 1000ms));
}

TEST(CServiceControl, LegacyDeviceKeysAndEnumEntries)
{
    InstallScene scene;
    CServiceControl service(u"zovsvc");
    EXPECT_EQ(service.LegacyKeyExists(), 0);
    EXPECT_EQ(service.LegacyDeviceKeyExists(), 0);
    EXPECT_EQ(service.HasEnumEntries(), 0);
    // The key named after the service is one question and its 0000 subkey another, so this first
    // step satisfies LegacyKeyExists alone.
    registry::createKey(machine, u"System\\CurrentControlSet\\Enum\\Root\\LEGACY_ZOVSVC", false);
    EXPECT_EQ(service.LegacyKeyExists(), 1);
    EXPECT_EQ(service.LegacyDeviceKeyExists(), 0);
    registry::createKey(machine, u"System\\CurrentControlSet\\Enum\\Root\\LEGACY_ZOVSVC\\0000", false);
    EXPECT_EQ(service.LegacyDeviceKeyExists(), 1);

    // Spelled in capitals while the service is opened as zovsvc, since registry paths are compared
    // without case.
    const std::u16string enumKey = u"System\\CurrentControlSet\\Services\\ZOVSVC\\Enum";
    registry::createKey(machine, enumKey, false);
    registry::setValue(machine, enumKey, u"Count", registry::dwordValue(0));
    // The Enum key existing is not enough; its Count must be above zero.
    EXPECT_EQ(service.HasEnumEntries(), 0);
    registry::setValue(machine, enumKey, u"Count", registry::dwordValue(2));
    EXPECT_EQ(service.HasEnumEntries(), 1);
}

TEST(CServiceControl, RemovesTheLegacyDeviceOfAKnownClass)
{
    InstallScene scene;
    const std::u16string classKey =
        u"System\\CurrentControlSet\\Control\\Class\\{4d36e97d-e325-11ce-bfc1-08002be10318}";
    registry::createKey(machine, classKey, false);
    // The class is found by this value, not by the name of its key, and without regard to case:
    // "system" finds "System".
    registry::setValue(machine, classKey, u"Class", registry::stringValue(u"System"));
    const std::u16string device = u"System\\CurrentControlSet\\Enum\\Root\\LEGACY_zovsvc\\0000";
    // The subkey gives the device a child, so its removal has to take a whole tree and not just an
    // empty key.
    registry::createKey(machine, device + u"\\Control", false);

    struct Case {
        const char *name;
        const char16_t *service;
        const char16_t *className;
        int answer;
    };
    // These cases share one scene and depend on their order: the first three must leave the device
    // alone, the fourth removes it, and the fifth repeats the request to find it gone and answer
    // 0.
    const Case cases[] = {
        {"an empty class", u"zovsvc", u"", 0},
        {"an unknown class", u"zovsvc", u"Nothing", 0},
        {"an empty service", u"", u"System", 0},
        {"the device of a known class", u"zovsvc", u"system", 1},
        {"a device that is gone", u"zovsvc", u"System", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CServiceControl service(c.service);
        EXPECT_EQ(service.RemoveLegacyDevice(c.className), c.answer);
    }
    EXPECT_FALSE(keyExists(device));
}

} // namespace
