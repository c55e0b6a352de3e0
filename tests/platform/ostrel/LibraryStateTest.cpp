/*
 * Checks the state the library keeps between calls: event registrations, the bus rescan option,
 * the version text, and how it answers requests that set something. Tests register callbacks
 * through OstrelSetObjectInfo, raise events through OstrelSim and then look at the notices the
 * callbacks left in file-level variables. Callbacks run on a thread other than the test's, so the
 * notices have a mutex, and a second mutex with a condition variable forms a gate that holds one
 * call open while another thread withdraws it. The fixture clears these variables before each
 * case.
 */
#include "OstrelTestSupport.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

using namespace OstrelTest;

// One callback as it arrived: its four arguments and the thread it ran on.
struct Notice {
    uint32_t kind;
    uint32_t event;
    uint32_t reserved;
    void *context;
    std::thread::id thread;
};

// Held while a callback appends. The tests read the list without it, which relies on triggerEvent
// and setAttached returning only after their callbacks have finished.
std::mutex noticesMutex;
std::vector<Notice> notices;

// A caller frees its context once its withdrawal answers, so a call in flight must end first.
std::mutex gateMutex;
// Signals both ways: the callback announces that it has entered, and the test announces that it
// may leave. The two plain flags below are read and written under gateMutex while threads run.
std::condition_variable gateChanged;
bool callEntered = false;
bool callReleased = false;
// Atomic because the withdrawing thread reads it without taking gateMutex.
std::atomic<bool> callEnded(false);

uint32_t recordNotice(uint32_t kind, uint32_t event, uint32_t reserved, void *context)
{
    std::lock_guard lock(noticesMutex);
    notices.push_back({kind, event, reserved, context, std::this_thread::get_id()});
    return 0;
}

// A callback may call the library again; the library calls it without holding its own locks.
uint32_t callBack(uint32_t kind, uint32_t event, uint32_t reserved, void *context)
{
    // If the library held a lock of its own during the callback, this call could block on it and
    // the test would hang.
    EXPECT_EQ(OstrelInitStatus(), OSTREL_STATUS_SUCCESS);
    return recordNotice(kind, event, reserved, context);
}

uint32_t registerCallback(uint32_t kind, uint32_t tolerance, void *context,
                          OSTREL_EVENT_CALLBACK callback = recordNotice)
{
    // The record may live on the stack because registrations are looked at and triggered after
    // this function has returned. The context pointer in it has to stay valid until it is
    // withdrawn.
    OSTREL_EVENT_REGISTRATION record{kind, tolerance, callback, context};
    uint32_t length = sizeof record;
    return OstrelSetObjectInfo(nullptr, OSTREL_SET_EVENT_CALLBACK, 0, &record, &length);
}

uint32_t withdrawCallback(uint32_t kind, void *context)
{
    // A registration is found by kind and context together; the callback is not part of the
    // record.
    OSTREL_EVENT_WITHDRAWAL record{kind, context};
    uint32_t length = sizeof record;
    return OstrelSetObjectInfo(nullptr, OSTREL_SET_EVENT_WITHDRAW, 0, &record, &length);
}

// The callbacks record into statics, so each case starts from none recorded and the gate shut.
class LibraryState : public ::testing::Test {
protected:
    void SetUp() override
    {
        notices.clear();
        callEntered = false;
        callReleased = false;
        callEnded = false;
    }
};

TEST_F(LibraryState, EventCallbacksComeFromALibraryThreadUntilWithdrawn)
{
    int context = 0;
    ASSERT_EQ(registerCallback(OSTREL_NOTIFY_CONFIGURATION, 5, &context, callBack), OSTREL_STATUS_SUCCESS);
    // Both registrations share one context, so the withdrawal below can only tell them apart by
    // kind.
    ASSERT_EQ(registerCallback(OSTREL_NOTIFY_STATUS, 5, &context), OSTREL_STATUS_SUCCESS);
    std::vector<OstrelSim::EventRegistration> registered = OstrelSim::eventRegistrations();
    ASSERT_EQ(registered.size(), 2u);
    EXPECT_EQ(registered[0].kind, OSTREL_NOTIFY_CONFIGURATION);
    EXPECT_EQ(registered[0].delayTolerance, 5u);
    EXPECT_EQ(registered[0].context, &context);

    // The returned count is the number of callbacks called: one, as the status registration does
    // not match this kind.
    EXPECT_EQ(OstrelSim::triggerEvent(OSTREL_NOTIFY_CONFIGURATION, 7), 1u);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].kind, OSTREL_NOTIFY_CONFIGURATION);
    EXPECT_EQ(notices[0].event, 7u);
    EXPECT_EQ(notices[0].reserved, 0u);
    EXPECT_EQ(notices[0].context, &context);
    EXPECT_NE(notices[0].thread, std::this_thread::get_id());

    EXPECT_EQ(withdrawCallback(OSTREL_NOTIFY_CONFIGURATION, &context), OSTREL_STATUS_SUCCESS);
    EXPECT_EQ(OstrelSim::triggerEvent(OSTREL_NOTIFY_CONFIGURATION), 0u);
    // The status registration survives the withdrawal of its neighbour, which brings the notices
    // to two.
    EXPECT_EQ(OstrelSim::triggerEvent(OSTREL_NOTIFY_STATUS), 1u);
    EXPECT_EQ(notices.size(), 2u);
}

TEST_F(LibraryState, HotPlugCallsTheConfigurationCallbacksEachWay)
{
    int context = 0;
    ASSERT_EQ(registerCallback(OSTREL_NOTIFY_CONFIGURATION, 0, &context), OSTREL_STATUS_SUCCESS);
    ASSERT_EQ(registerCallback(OSTREL_NOTIFY_STATUS, 0, &context), OSTREL_STATUS_SUCCESS);
    // Has to name a controller of the fleet in place, since this test loads none.
    const std::string controller = "ctl0";

    ASSERT_TRUE(OstrelSim::setAttached(controller, false));
    ASSERT_TRUE(OstrelSim::setAttached(controller, true));

    // Detaching and attaching give one notice each. A call to the status registration as well
    // would make four.
    ASSERT_EQ(notices.size(), 2u);
    for (const Notice &notice : notices) {
        EXPECT_EQ(notice.kind, OSTREL_NOTIFY_CONFIGURATION);
        EXPECT_EQ(notice.context, &context);
        EXPECT_NE(notice.thread, std::this_thread::get_id());
    }
}

// Stays inside the call until the test opens the gate. Waiting releases gateMutex, which lets the
// test see callEntered and later set callReleased. callEnded is set last, so it is still false for
// as long as the call is held.
uint32_t heldCallback(uint32_t, uint32_t, uint32_t, void *)
{
    std::unique_lock lock(gateMutex);
    callEntered = true;
    gateChanged.notify_all();
    gateChanged.wait(lock, [] { return callReleased; });
    callEnded = true;
    return 0;
}

TEST_F(LibraryState, AWithdrawalWaitsForItsCallInFlightAndNoCallFollowsIt)
{
    int context = 0;
    ASSERT_EQ(registerCallback(OSTREL_NOTIFY_STATUS, 0, &context, heldCallback), OSTREL_STATUS_SUCCESS);
    // triggerEvent does not return while its callback is held, so it needs a thread of its own.
    // From here to the joins the checks must be ones that carry on after a failure: an ASSERT
    // would return and destroy a joinable thread, which ends the program.
    std::thread trigger([] { EXPECT_EQ(OstrelSim::triggerEvent(OSTREL_NOTIFY_STATUS), 1u); });
    {
        std::unique_lock lock(gateMutex);
        // The withdrawal may start only once the call is known to be running; otherwise it could
        // win the race and there would be nothing to wait for.
        gateChanged.wait(lock, [] { return callEntered; });
    }
    std::atomic<bool> withdrawn(false);
    std::thread withdrawal([&] {
        EXPECT_EQ(withdrawCallback(OSTREL_NOTIFY_STATUS, &context), OSTREL_STATUS_SUCCESS);
        // Once the withdrawal has answered, the held call must already have run to its end.
        EXPECT_TRUE(callEnded);
        withdrawn = true;
    });
    // The withdrawal has had time to answer too early, were it going to.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(withdrawn);
    {
        std::lock_guard lock(gateMutex);
        // Set under the mutex so that the callback cannot check the flag, miss the notification
        // and then sleep for good.
        callReleased = true;
    }
    gateChanged.notify_all();
    withdrawal.join();
    trigger.join();

    EXPECT_EQ(OstrelSim::triggerEvent(OSTREL_NOTIFY_STATUS), 0u);
    EXPECT_TRUE(OstrelSim::eventRegistrations().empty());
}

TEST_F(LibraryState, EventRecordsOfTheWrongShapeAreRefused)
{
    int context = 0;
    void *controller = arrayControllers().at(0);
    OSTREL_EVENT_REGISTRATION registration{1, 0, recordNotice, &context};
    OSTREL_EVENT_REGISTRATION noCallback{1, 0, nullptr, &context};
    struct Case {
        const char *name;
        void *handle;
        uint32_t code;
        void *record;
        uint32_t length;
    };
    // With 64-bit pointers a registration takes 4 + 4 + 8 + 8 = 24 bytes, so 16, four fields of
    // four bytes, is refused. The last case passes the registration's bytes as a withdrawal;
    // nothing is registered at that point, so no context they yield can match.
    const Case cases[] = {
        {"registration on a device", controller, OSTREL_SET_EVENT_CALLBACK, &registration, sizeof registration},
        {"registration of the 32-bit length", nullptr, OSTREL_SET_EVENT_CALLBACK, &registration, 16},
        {"registration without a callback", nullptr, OSTREL_SET_EVENT_CALLBACK, &noCallback, sizeof noCallback},
        {"withdrawal of a context never registered", nullptr, OSTREL_SET_EVENT_WITHDRAW, &registration,
         sizeof(OSTREL_EVENT_WITHDRAWAL)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        uint32_t length = c.length;
        EXPECT_EQ(OstrelSetObjectInfo(c.handle, c.code, 0, c.record, &length), OSTREL_STATUS_INVALID_PARAMETER);
    }
    EXPECT_TRUE(OstrelSim::eventRegistrations().empty());
}

TEST_F(LibraryState, RescanAndLogicalDriveNoticesGoToControllers)
{
    void *controller = arrayControllers().at(0);
    void *logicalDrive = enumerate(controller, OSTREL_CLASS_LOGICAL_DRIVE).at(0);
    void *physicalDrive = enumerate(controller, OSTREL_CLASS_PHYSICAL_DRIVE).at(0);
    void *adapter = hostBusAdapters().at(0);
    struct Case {
        const char *name;
        void *handle;
        uint32_t code;
        uint32_t length;
        uint32_t status;
    };
    // A rescan takes a record of 10 bytes and goes to controllers and adapters, not to drives. The
    // logical drive notice takes 2 bytes and is accepted on the controller as well as on a logical
    // drive.
    const Case cases[] = {
        {"rescan of a controller", controller, OSTREL_SET_RESCAN, 10, OSTREL_STATUS_SUCCESS},
        {"rescan of an adapter", adapter, OSTREL_SET_RESCAN, 10, OSTREL_STATUS_SUCCESS},
        {"rescan with a short record", controller, OSTREL_SET_RESCAN, 9, OSTREL_STATUS_INVALID_PARAMETER},
        {"rescan of a drive", physicalDrive, OSTREL_SET_RESCAN, 10, OSTREL_STATUS_NOT_SUPPORTED},
        {"logical drives changed", controller, OSTREL_SET_LOGICAL_DRIVES_CHANGED, 2, OSTREL_STATUS_SUCCESS},
        {"logical drive changed", logicalDrive, OSTREL_SET_LOGICAL_DRIVES_CHANGED, 2, OSTREL_STATUS_SUCCESS},
        {"unknown code", controller, 0x6005, 2, OSTREL_STATUS_NOT_SUPPORTED},
        {"unknown handle", reinterpret_cast<void *>(8), OSTREL_SET_RESCAN, 10, OSTREL_STATUS_INVALID_HANDLE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        uint8_t zeros[10] = {};
        uint32_t length = c.length;
        EXPECT_EQ(OstrelSetObjectInfo(c.handle, c.code, 0, zeros, &length), c.status);
        // Refused requests are logged too, with the code and length as they were passed, even when
        // the handle is unknown.
        OstrelSim::LogEntry entry = OstrelSim::requestLog().back();
        EXPECT_EQ(entry.function, OstrelSim::Function::SetObjectInfo);
        EXPECT_EQ(entry.code, c.code);
        EXPECT_EQ(entry.length, c.length);
    }
}

TEST_F(LibraryState, BusRescanOptionKeepsWhatWasSet)
{
    // 7 is not a value the option is given here, so reading 1 back shows that the call wrote the
    // default.
    uint32_t value = 7;
    EXPECT_EQ(OstrelOption(OSTREL_OPTION_BUS_RESCAN, &value, OSTREL_OPTION_READ), OSTREL_STATUS_SUCCESS);
    EXPECT_EQ(value, 1u);
    value = 0;
    EXPECT_EQ(OstrelOption(OSTREL_OPTION_BUS_RESCAN, &value, OSTREL_OPTION_SET), OSTREL_STATUS_SUCCESS);
    EXPECT_EQ(OstrelSim::busRescan(), 0u);
    value = 7;
    EXPECT_EQ(OstrelOption(OSTREL_OPTION_BUS_RESCAN, &value, OSTREL_OPTION_READ), OSTREL_STATUS_SUCCESS);
    EXPECT_EQ(value, 0u);
    // The three refusals differ: an option the library does not know is not supported, while a
    // null value or a mode other than read and set is a bad parameter.
    EXPECT_EQ(OstrelOption(2, &value, OSTREL_OPTION_READ), OSTREL_STATUS_NOT_SUPPORTED);
    EXPECT_EQ(OstrelOption(OSTREL_OPTION_BUS_RESCAN, nullptr, OSTREL_OPTION_READ), OSTREL_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(OstrelOption(OSTREL_OPTION_BUS_RESCAN, &value, 2), OSTREL_STATUS_INVALID_PARAMETER);
    OstrelSim::reset();
    EXPECT_EQ(OstrelSim::busRescan(), 1u);
}

TEST_F(LibraryState, VersionTextFitsTheCallersBuffer)
{
    char buffer[32];
    // Without the filler, a missing terminator could go unnoticed.
    std::fill(std::begin(buffer), std::end(buffer), 'x');
    EXPECT_NE(OstrelGetVersion(buffer, sizeof buffer), 0u);
    EXPECT_STREQ(buffer, "8.60.2.0");
    // Four bytes hold three characters and the terminator, so the text is cut to fit and the call
    // still succeeds.
    EXPECT_NE(OstrelGetVersion(buffer, 4), 0u);
    EXPECT_STREQ(buffer, "8.6");
    EXPECT_EQ(OstrelGetVersion(buffer, 0), 0u);
    EXPECT_EQ(OstrelGetVersion(nullptr, 32), 0u);
    // A good buffer is not enough: with no controller in the fleet the call returns 0.
    loadFleet(R"({"controllers": []})");
    EXPECT_EQ(OstrelGetVersion(buffer, sizeof buffer), 0u);
}

} // namespace
