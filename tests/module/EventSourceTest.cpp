#include "EventWatching.h"

#include "module/EventRefreshPredicate.h"
#include "module/EventSourceKivaModTreeDelta.h"

#include "platform/kernel/Faults.h"

#include <cerrno>

namespace {

using namespace eventtest;

using TreeDelta = Watching;

// Runs an action once from within a library request of a watching thread, once armed: every
// control request waits out a latency through the simulator's sleeper, which is this.
class DuringRefresh {
public:
    explicit DuringRefresh(std::function<void()> action) : action_(std::move(action))
    {
        OstrelSim::setSleeper([this](std::chrono::microseconds) {
            if (std::this_thread::get_id() != test_ && armed_.exchange(false))
                action_();
        });
        OstrelSim::setLatency(std::chrono::microseconds(1));
    }
    ~DuringRefresh()
    {
        OstrelSim::setLatency(std::chrono::microseconds(0));
        OstrelSim::setSleeper({});
    }

    void Arm() { armed_ = true; }

private:
    std::function<void()> action_;
    std::thread::id test_ = std::this_thread::get_id();
    std::atomic<bool> armed_{false};
};

bool isControllerOpen(const OstrelSim::LogEntry &entry)
{
    return entry.function == OstrelSim::Function::OpenObject &&
           (entry.code | OSTREL_CLASS_TOP_LEVEL_FLAG) == OSTREL_CLASS_ARRAY_CONTROLLERS;
}

// Opens of the array-controller collection by threads other than the test's: refreshes of a
// watched copy.
std::size_t controllerOpensByWatchers()
{
    const std::thread::id test = std::this_thread::get_id();
    const std::vector<OstrelSim::LogEntry> log = OstrelSim::requestLog();
    return std::count_if(log.begin(), log.end(), [test](const OstrelSim::LogEntry &entry) {
        return entry.thread != test && isControllerOpen(entry);
    });
}

// Waits, in steps of a millisecond and at most ten seconds for a test that fails, until the count
// reaches the number; then a further 50 ms, so that a refresh too many would have shown.
std::size_t settledOpens(std::size_t atLeast)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (controllerOpensByWatchers() < atLeast && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return controllerOpensByWatchers();
}

TEST_F(TreeDelta, APollerReportsAControllerThatGoesAndComesBackOnce)
{
    Common::shared_ptr<Recorder> recorder(new Recorder());
    Common::shared_ptr<EventSubscriptionSet> set =
        watch(EVENT_SOURCE_KIVAMOD_TREE_DELTA, ATTR_NAME_POLL_INTERVAL_DELAY, "1000", recorder);

    unplugAndReplug(*recorder);
    set = Common::shared_ptr<EventSubscriptionSet>();

    expectOneRemovalAndOneAddition(recorder->Events());
}

TEST_F(TreeDelta, TheFirstWatchSetsTheIntervalAndLaterOnesOnlyShortenIt)
{
    struct Case {
        const char *name;
        std::vector<const char *> asked; // nullptr: a watch without the attribute
        std::uint32_t interval;
    };
    const Case cases[] = {
        {"no watch yet", {}, 300001},
        {"shortened", {"5000", "10000", "2000"}, 2000},
        {"first without the attribute", {nullptr, "5000"}, 0},
        {"first not a number", {"soon", "7000"}, 0},
        {"later zero ignored", {"4000", "0"}, 4000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EventSourceKivaModTreeDelta source;
        for (const char *asked : c.asked) {
            Core::AttributeMap attributes;
            if (asked != nullptr)
                attributes.insert(Core::Attribute(ATTR_NAME_POLL_INTERVAL_DELAY, Core::AttributeValue(asked)));
            // Not the module root: the watch sets the interval, and its thread ends at once.
            Common::shared_ptr<Recorder> recorder(new Recorder());
            Core::DevicePtr loose = (*root->BeginChildren())->Clone();
            source.Watch(attributes, loose, recorder, Core::EventContextPtr());
            source.Unwatch(loose, recorder);
        }
        EXPECT_EQ(source.PollInterval(), c.interval);
    }
}

TEST_F(TreeDelta, EachConsumerGetsEveryEventAndOneLeavingKeepsThePoller)
{
    Common::shared_ptr<Recorder> first(new Recorder());
    Common::shared_ptr<Recorder> second(new Recorder());
    Common::shared_ptr<EventSubscriptionSet> firstSet =
        watch(EVENT_SOURCE_KIVAMOD_TREE_DELTA, ATTR_NAME_POLL_INTERVAL_DELAY, "0", first);
    Common::shared_ptr<EventSubscriptionSet> secondSet =
        watch(EVENT_SOURCE_KIVAMOD_TREE_DELTA, ATTR_NAME_POLL_INTERVAL_DELAY, "0", second);

    ASSERT_TRUE(OstrelSim::setAttached("ctl0", false));
    ASSERT_TRUE(first->WaitFor(about(ATTR_VALUE_EVENT_QUALIFIER_DELETED_DEVICE, controller)));
    ASSERT_TRUE(second->WaitFor(about(ATTR_VALUE_EVENT_QUALIFIER_DELETED_DEVICE, controller)));
    firstSet = Common::shared_ptr<EventSubscriptionSet>();
    ASSERT_TRUE(OstrelSim::setAttached("ctl0", true));
    ASSERT_TRUE(second->WaitFor(about(ATTR_VALUE_EVENT_QUALIFIER_NEW_DEVICE, controller)));
    secondSet = Common::shared_ptr<EventSubscriptionSet>();

    EXPECT_EQ(count(first->Events(), about(ATTR_VALUE_EVENT_QUALIFIER_NEW_DEVICE, controller)), 0u);
    expectOneRemovalAndOneAddition(second->Events());
}

// A watch whose thread cannot start is refused, not kept as a watch that watches nothing: the
// next watch of the same tree starts a poller of its own and reports.
TEST_F(TreeDelta, AWatchWhoseThreadCannotStartIsRefusedAndNotKept)
{
    Common::shared_ptr<Recorder> refused(new Recorder());
    Common::shared_ptr<EventSubscriptionSet> refusedSet =
        subscribe(EVENT_SOURCE_KIVAMOD_TREE_DELTA, ATTR_NAME_POLL_INTERVAL_DELAY, "0");
    kernel::failNext(kernel::Call::CreateThread, EAGAIN);
    EXPECT_THROW(refusedSet->Watch(root, refused, Core::EventContextPtr()), std::exception);
    kernel::clearFaults();

    Common::shared_ptr<Recorder> recorder(new Recorder());
    Common::shared_ptr<EventSubscriptionSet> set =
        watch(EVENT_SOURCE_KIVAMOD_TREE_DELTA, ATTR_NAME_POLL_INTERVAL_DELAY, "0", recorder);
    unplugAndReplug(*recorder);
    set = Common::shared_ptr<EventSubscriptionSet>();
    refusedSet = Common::shared_ptr<EventSubscriptionSet>();
    EXPECT_TRUE(refused->Events().empty());
}

// A watch withdrawn while a cycle may be running: the withdrawal waits for no thread that waits
// for the lock it holds, and no event reaches a consumer after its last watch is gone.
TEST_F(TreeDelta, AWatchWithdrawnDuringACycleEndsIt)
{
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        Common::shared_ptr<Recorder> recorder(new Recorder());
        Common::shared_ptr<EventSubscriptionSet> set =
            watch(EVENT_SOURCE_KIVAMOD_TREE_DELTA, ATTR_NAME_POLL_INTERVAL_DELAY, "0", recorder);
        ASSERT_TRUE(OstrelSim::setAttached("ctl0", round % 2 != 0));
        set = Common::shared_ptr<EventSubscriptionSet>();
        const std::size_t seen = recorder->Events().size();
        ASSERT_TRUE(OstrelSim::setAttached("ctl0", round % 2 == 0));
        EXPECT_EQ(recorder->Events().size(), seen);
    }
}

// A device that goes while the poller reads the tree is reported once: by that cycle or the next.
TEST_F(TreeDelta, AControllerThatGoesDuringACycleIsReportedOnce)
{
    DuringRefresh during([] { OstrelSim::setAttached("ctl0", false); });
    Common::shared_ptr<Recorder> recorder(new Recorder());
    during.Arm();
    Common::shared_ptr<EventSubscriptionSet> set =
        watch(EVENT_SOURCE_KIVAMOD_TREE_DELTA, ATTR_NAME_POLL_INTERVAL_DELAY, "1000", recorder);
    ASSERT_TRUE(recorder->WaitFor(about(ATTR_VALUE_EVENT_QUALIFIER_DELETED_DEVICE, controller)));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    set = Common::shared_ptr<EventSubscriptionSet>();
    EXPECT_EQ(count(recorder->Events(), about(ATTR_VALUE_EVENT_QUALIFIER_DELETED_DEVICE, controller)), 1u);
}

using OstrelHub = Watching;

std::vector<OstrelSim::EventRegistration> registrations()
{
    return OstrelSim::eventRegistrations();
}

// Waits until the library thread has registered both kinds.
bool registered()
{
    for (int i = 0; i < 20000; ++i) {
        if (registrations().size() == 2)
            return true;
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return false;
}

TEST_F(OstrelHub, RegistersBothKindsWithTheToleranceInSecondsAndWithdrawsThemAtTheEnd)
{
    struct Case {
        const char *name;
        const char *tolerance; // nullptr: no attribute
        std::uint32_t seconds;
    };
    const Case cases[] = {{"5000 ms", "5000", 5}, {"under a second", "999", 0}, {"not given", nullptr, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Common::shared_ptr<Recorder> recorder(new Recorder());
        Common::shared_ptr<EventSubscriptionSet> set =
            c.tolerance == nullptr ? watch(EVENT_SOURCE_OSTREL_HUB, "", "", recorder)
                                   : watch(EVENT_SOURCE_OSTREL_HUB, ATTR_NAME_DELAY_TOLERANCE, c.tolerance, recorder);
        ASSERT_TRUE(registered());
        const std::vector<OstrelSim::EventRegistration> made = registrations();
        EXPECT_EQ(made[0].kind, OSTREL_NOTIFY_CONFIGURATION);
        EXPECT_EQ(made[1].kind, OSTREL_NOTIFY_STATUS);
        for (const OstrelSim::EventRegistration &registration : made) {
            EXPECT_EQ(registration.delayTolerance, c.seconds);
            EXPECT_EQ(registration.context, made[0].context);
        }
        set = Common::shared_ptr<EventSubscriptionSet>();
        EXPECT_TRUE(registrations().empty());
        EXPECT_TRUE(recorder->Events().empty());
    }
}

TEST_F(OstrelHub, HotPlugCallbacksBringOneRemovalAndOneAddition)
{
    Common::shared_ptr<Recorder> recorder(new Recorder());
    Common::shared_ptr<EventSubscriptionSet> set =
        watch(EVENT_SOURCE_OSTREL_HUB, ATTR_NAME_DELAY_TOLERANCE, "1000", recorder);
    ASSERT_TRUE(registered());

    unplugAndReplug(*recorder);
    set = Common::shared_ptr<EventSubscriptionSet>();

    expectOneRemovalAndOneAddition(recorder->Events());
}

// The library calls back on a thread of its own while the watch goes away: the thread object
// stays alive until its withdrawal has answered, so no callback reaches a freed thread (the
// sanitizers see one that did), and none comes after.
TEST_F(OstrelHub, CallbacksInFlightWhileTheWatchGoesAreHarmless)
{
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        Common::shared_ptr<Recorder> recorder(new Recorder());
        Common::shared_ptr<EventSubscriptionSet> set = watch(EVENT_SOURCE_OSTREL_HUB, "", "", recorder);
        ASSERT_TRUE(registered());
        std::atomic<bool> stop(false);
        std::thread library([&] {
            while (!stop)
                OstrelSim::triggerEvent(round % 2 == 0 ? OSTREL_NOTIFY_STATUS : OSTREL_NOTIFY_CONFIGURATION);
        });
        set = Common::shared_ptr<EventSubscriptionSet>();
        EXPECT_TRUE(registrations().empty());
        EXPECT_EQ(OstrelSim::triggerEvent(OSTREL_NOTIFY_STATUS), 0u);
        stop = true;
        library.join();
    }
}

// A callback that comes while the library source refreshes its copy is not lost: exactly one more
// refresh follows. Without it, the change would wait for a callback that may never come.
TEST_F(OstrelHub, ACallbackDuringARefreshBringsExactlyOneMoreRefresh)
{
    // What one refresh opens, counted on this thread; the watching thread is idle until called.
    OstrelSim::clearRequestLog();
    root->Reenumerate(EventRefreshPredicate());
    const std::vector<OstrelSim::LogEntry> log = OstrelSim::requestLog();
    const std::size_t perRefresh = std::count_if(log.begin(), log.end(), isControllerOpen);
    ASSERT_GT(perRefresh, 0u);
    Common::shared_ptr<Recorder> recorder(new Recorder());
    Common::shared_ptr<EventSubscriptionSet> set = watch(EVENT_SOURCE_OSTREL_HUB, "", "", recorder);
    ASSERT_TRUE(registered());
    DuringRefresh during([] { OstrelSim::triggerEvent(OSTREL_NOTIFY_STATUS); });

    OstrelSim::clearRequestLog();
    during.Arm();
    OstrelSim::triggerEvent(OSTREL_NOTIFY_CONFIGURATION);
    EXPECT_EQ(settledOpens(2 * perRefresh), 2 * perRefresh);
    set = Common::shared_ptr<EventSubscriptionSet>();
}

} // namespace
