/*
 * Exercises the flash of processors behind a controller, from their selection by product or unique
 * id, through downloads on worker threads and activation, to the wait, the rescan and the search
 * for them afterwards. A test describes the processors, performs one flash and then judges it by
 * the simulator's request log, the firmware revisions and the sleeps a substitute clock saw. That
 * clock must exist before the flash starts, or the waits would be real. Sleeper, faults and
 * attachment belong to the simulator, so tests that change them for a while put them back.
 */
#include "FlashScene.h"

#include "operations/flash/FlashVocabulary.h"

#include "core/Vocabulary.h"
#include "foundation/RecordingClock.h"
#include "platform/kernel/Faults.h"
#include "schema/Vocabulary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <functional>
#include <map>
#include <thread>
#include <tuple>

namespace {

using namespace FlashScene;
using namespace std::chrono_literals;
using Trail = std::vector<std::string>;
using Sleeps = std::vector<std::chrono::milliseconds>;

// Downloads and activations are both SCSI WRITE BUFFER commands. Byte 1 of the command tells them
// apart: 0x0E is a download, 0x0F an activation, which the command trail shows as 15 in lines such
// as "wb sep1 15 0 0".
constexpr uint8_t kWriteBuffer = 0x3B;
// Padded with spaces to 16 characters, the width of the product field in SCSI INQUIRY data. Other
// tests build the same form from the short name.
constexpr char qev26[] = "Qev26           ";

// Processors of one product numbered 1 to n, box n + 1 - number, so that a flash that orders them
// by falling box number takes them by rising device number.
std::string processorsOf(const char *product, int count)
{
    // With a count of 7, sep1 sits in box 7 and sep7 in box 1. A comma goes before each entry but
    // the first, so a caller can append further entries that bring their own comma.
    std::string seps;
    for (int number = 1; number <= count; ++number) {
        seps += std::string(number == 1 ? "" : ",") + R"({"name": "sep)" + std::to_string(number) + R"(", "number": )" +
                std::to_string(number) + R"(, "productId": ")" + product +
                R"(", "firmwareRevision": "1.20", "port": "1E", "box": )" + std::to_string(count + 1 - number) + "}";
    }
    return seps;
}

std::vector<uint8_t> textImage()
{
    // Small enough to go in one transfer.
    return OstrelSim::firmwareImage("1.50", OstrelSim::ImageFormat::SRecord, 1024);
}

// The extra arguments follow those of the image and may repeat a name: a list of processors is
// given as several unique ids. The image must outlive the flash, since only its address is in the
// arguments.
Arguments withImage(const std::vector<uint8_t> &image, Arguments more)
{
    Arguments arguments = imageArguments(image);
    arguments.insert(arguments.end(), more.begin(), more.end());
    return arguments;
}

// Compares whole lines, so "pause 1" does not count any longer line that contains it.
std::size_t count(const Trail &trail, const std::string &line)
{
    return static_cast<std::size_t>(std::count(trail.begin(), trail.end(), line));
}

// The processors in the order their downloads reached them.
std::vector<std::string> downloadOrder()
{
    std::vector<std::string> order;
    for (const OstrelSim::LogEntry &entry : OstrelSim::requestLog()) {
        // Activations carry the same opcode and would otherwise add their processor a second time.
        if (entry.opcode == kWriteBuffer && entry.cdb[1] == 0x0E)
            order.push_back(entry.device);
    }
    return order;
}

// Holds each one-transfer download until all downloads of its batch are in flight, so a batch
// shows as downloads at once; waits for real at most a second, and only when a batch falls short.
void holdDownloadsInBatchesOf(unsigned bound, unsigned total)
{
    // Static because the sleeper goes on using it after this function has returned, and atomic
    // because the sleeper runs on the threads of several workers at once. It is set back to 0 for
    // each new flash.
    static std::atomic<unsigned> arrivals{0};
    arrivals = 0;
    OstrelSim::Match writeBuffer;
    writeBuffer.code = kWriteBuffer;
    // The latency is there to have the sleeper called for each WRITE BUFFER; its length does not
    // matter, as the sleeper ignores it.
    OstrelSim::setLatency(1us, writeBuffer);
    OstrelSim::setSleeper([bound, total](std::chrono::microseconds) {
        // A WRITE BUFFER that arrives while no download is in flight, such as an activation, must
        // not be counted as a member of a batch.
        if (OstrelSim::downloads("ctl0").current == 0)
            return;
        // With a bound of 3 and 7 in total, arrivals 0 to 2 are batch 0, 3 to 5 batch 1 and
        // arrival 6 is batch 2, which expects min(3, 7 - 6) = 1 download. The bound is a divisor
        // and must not be 0, so a flash without a bound passes the total.
        const unsigned batch = arrivals++ / bound;
        const unsigned expected = std::min(bound, total - batch * bound);
        const auto deadline = std::chrono::steady_clock::now() + 1s;
        while (OstrelSim::downloads("ctl0").current < expected && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
    });
}

TEST(FlashBehindController, FlashesAProductsProcessorsInBatchesWithOnePauseResetWaitAndRescan)
{
    struct Case {
        const char *bound;
        unsigned batch;
        std::vector<std::string> order;
    };
    const std::vector<std::string> rising = {"sep1", "sep2", "sep3", "sep4", "sep5", "sep6", "sep7"};
    // A bound of "0" means no bound: all seven downloads run at once, so the batch to expect is 7.
    const Case cases[] = {{"3", 3, rising}, {"0", 7, rising}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bound);
        discoverForFlash(processorsOf("Qev26", 7));
        holdDownloadsInBatchesOf(c.batch, 7);
        const std::vector<uint8_t> image = textImage();
        Common::RecordingClock clock;
        const Core::OperationReturn result = perform(
            controller(), flashOperation(),
            withImage(image, {{ATTR_NAME_PRODUCT_ID, qev26}, {ATTR_NAME_MAX_SEPS_PARALLEL_FLASHABLE, c.bound}}));
        // Taken out before the checks, so that the downloads of a later flash are not held back by
        // this batch size.
        OstrelSim::setSleeper({});

        EXPECT_EQ(result.GetAttribute(ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);
        // A lower maximum would mean that the workers did not overlap, a higher one that the bound
        // was not kept.
        EXPECT_EQ(OstrelSim::downloads("ctl0").maximum, c.batch);
        const Trail trail = commandTrail();
        EXPECT_EQ(trail.front(), "pause 1");
        EXPECT_EQ(trail.back(), "resume 1");
        // One pause at the front and one resume at the end already make two, so the sum leaves
        // room for no further pair between the batches.
        EXPECT_EQ(count(trail, "pause 1") + count(trail, "resume 1"), 2u);
        EXPECT_EQ(count(trail, "rescan"), 1u);
        // One wait of 135 seconds serves the whole product, however many batches it took.
        EXPECT_EQ(clock.sleeps(), Sleeps{135000ms});
        // A batch is joined before the next starts: its downloads all come before the next's.
        std::vector<std::string> order = downloadOrder();
        // Threads of one batch reach the log in any order, so the order is sorted within each
        // batch only. With a batch of 3 the slices are 0 to 2, 3 to 5 and 6 alone; a processor
        // taken in the wrong batch still shows as a difference.
        for (std::size_t first = 0; first < order.size(); first += c.batch) {
            const auto end = order.begin() + static_cast<long>(std::min(first + c.batch, order.size()));
            std::sort(order.begin() + static_cast<long>(first), end);
        }
        EXPECT_EQ(order, c.order);
        for (const std::string &sep : rising) {
            EXPECT_EQ(OstrelSim::sepState(sep)->firmwareRevision, "1.50");
            for (const OstrelSim::LogEntry &entry : requestsTo(sep, kWriteBuffer)) {
                // Compares two truth values, so it fails both for an activation on a worker's
                // thread and for a download on the caller's.
                EXPECT_EQ(entry.thread == std::this_thread::get_id(), entry.cdb[1] == 0x0F)
                    << "downloads on the workers' threads, activations on the caller's";
            }
        }
    }
}

TEST(FlashBehindController, FlashesAListByUniqueIdWithoutPauseOrReset)
{
    // The third processor has another product id, so the list of ids selects across products. It
    // is number 6, and its unique id ends in S:6.
    discoverForFlash(processorsOf("Qev26", 2) +
                     R"(, {"name": "w960", "number": 6, "productId": "W960", "firmwareRevision": "1.20"})");
    const std::vector<uint8_t> image = textImage();
    Common::RecordingClock clock;
    // The product id UNKNOWN counts as no product, so it may stand beside unique ids, where a real
    // product id would be refused as an invalid combination.
    const Core::OperationReturn result = perform(controller(), flashOperation(),
                                                 withImage(image, {{ATTR_NAME_PRODUCT_ID, "UNKNOWN"},
                                                                   {ATTR_NAME_UNIQUE_ID, "AC:SIMCTL001,S:2"},
                                                                   {ATTR_NAME_UNIQUE_ID, "AC:SIMCTL001,S:6"}}));
    EXPECT_EQ(result.GetAttribute(ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);
    const Trail trail = commandTrail();
    EXPECT_EQ(count(trail, "pause 1") + count(trail, "resume 1") + count(trail, "rescan"), 0u);
    EXPECT_EQ(count(trail, "wb sep2 15 0 0"), 0u);
    EXPECT_FALSE(requestsTo("sep2", kWriteBuffer).empty());
    EXPECT_FALSE(requestsTo("w960", kWriteBuffer).empty());
    // sep1 has the same product as sep2 but is not in the list, so it must not be touched.
    EXPECT_TRUE(requestsTo("sep1", kWriteBuffer).empty());
    EXPECT_TRUE(clock.sleeps().empty());
    EXPECT_EQ(OstrelSim::sepState("sep2")->firmwareRevision, "1.20") << "downloaded, not activated";
}

TEST(FlashBehindController, RefusesASelectionItCannotMakeBeforeSendingAnything)
{
    discoverForFlash(processorsOf("Qev26", 2));
    const std::vector<uint8_t> image = textImage();
    struct Case {
        const char *name;
        Arguments arguments;
        Attributes result;
    };
    // The rows cover what is missing, unknown, contradictory or out of range. In the third row S:1
    // exists and S:9 does not, and the empty trail shows that the list is refused as a whole.
    // 65536 is one more than 16 bits can hold.
    const Case cases[] = {
        {"no selection",
         {},
         {{ATTR_NAME_STATUS, ATTR_VALUE_STATUS_ARGUMENT_MISSING}, {ATTR_NAME_ARGUMENT_NAME, ATTR_NAME_UNIQUE_ID}}},
        {"UNKNOWN alone",
         {{ATTR_NAME_PRODUCT_ID, "UNKNOWN"}},
         {{ATTR_NAME_STATUS, ATTR_VALUE_STATUS_ARGUMENT_MISSING}, {ATTR_NAME_ARGUMENT_NAME, ATTR_NAME_UNIQUE_ID}}},
        {"an id of no processor",
         {{ATTR_NAME_UNIQUE_ID, "AC:SIMCTL001,S:1"}, {ATTR_NAME_UNIQUE_ID, "AC:SIMCTL001,S:9"}},
         {{ATTR_NAME_STATUS, ATTR_VALUE_STATUS_ARGUMENT_INVALID}, {ATTR_NAME_ARGUMENT_NAME, ATTR_NAME_UNIQUE_ID}}},
        {"product and unique id",
         {{ATTR_NAME_PRODUCT_ID, qev26}, {ATTR_NAME_UNIQUE_ID, "AC:SIMCTL001,S:1"}},
         {{ATTR_NAME_STATUS, ATTR_VALUE_STATUS_FAILURE},
          {ATTR_NAME_OPERATION_FAILURE_REASON, ATTR_VALUE_OPERATION_FAILURE_REASON_INVALID_ARGUMENT_COMBINATION}}},
        {"batch bound past 16 bits",
         {{ATTR_NAME_PRODUCT_ID, qev26}, {ATTR_NAME_MAX_SEPS_PARALLEL_FLASHABLE, "65536"}},
         {{ATTR_NAME_STATUS, ATTR_VALUE_STATUS_ARGUMENT_INVALID},
          {ATTR_NAME_ARGUMENT_NAME, ATTR_NAME_MAX_SEPS_PARALLEL_FLASHABLE}}},
        {"negative rescan delay",
         {{ATTR_NAME_PRODUCT_ID, qev26}, {ATTR_NAME_RESCAN_DELAY, "-1"}},
         {{ATTR_NAME_STATUS, ATTR_VALUE_STATUS_ARGUMENT_INVALID}, {ATTR_NAME_ARGUMENT_NAME, ATTR_NAME_RESCAN_DELAY}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OstrelSim::clearRequestLog();
        Attributes result = attributesOf(perform(controller(), flashOperation(), withImage(image, c.arguments)));
        // The answer may also name the device and the operation. The table leaves both out, so
        // they are removed before the maps are compared for exact equality.
        result.erase(ATTR_NAME_UNIQUE_ID);
        result.erase(ATTR_NAME_OPERATION_NAME);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(commandTrail(), Trail{});
    }
}

// The third argument is the information field of the sense, not its ASCQ, which is 0 here:
// checkCondition(5, 0x2C, 5) gives the sense {5, 0x2C, 0, 5}. This differs from refuseOnce in
// ControllerScene, whose last argument is the ASCQ.
OstrelSim::Fault checkCondition(uint8_t key, uint8_t asc, uint32_t information = 0)
{
    OstrelSim::Fault fault;
    fault.scsiStatus = 2;
    fault.sense = {key, asc, 0, information};
    return fault;
}

// Meant for an answer whose status says that it holds a list of answers, one for each processor
// that failed.
Core::OperationReturnList failuresOf(const Core::OperationReturn &result)
{
    return result.GetAttributeValue(ATTR_NAME_OPERATION_RETURN_LIST).asOperationReturnList();
}

TEST(FlashBehindController, AfterAFailedWorkerResetsAsTheProductsRuleSays)
{
    struct Case {
        const char *name;
        const char *product;
        const char *flashType;
        OstrelSim::Fault fault;
        std::vector<std::string> activated;
        Sleeps sleeps;
        const char *failedStatus;
    };
    // In the serial flash sep1 is activated before sep2 fails, so the wait still takes place. In a
    // parallel flash the decision falls after the downloads, so one failure can keep even sep1
    // from being activated. Only a device flash error on the product that resets after it
    // activates all three, the failed one included, followed by that product's longer wait of 255
    // seconds.
    const Case cases[] = {
        // The second fails; the third is flashed but not reset, as the decision sees the failure.
        {"serial",
         "Qev26",
         ATTR_VALUE_FLASH_TYPE_SERIAL,
         checkCondition(5, 0x24),
         {"sep1"},
         {135000ms},
         ATTR_VALUE_STATUS_FAILURE},
        {"parallel, other failure",
         "MV27xM6BP",
         ATTR_VALUE_FLASH_TYPE_PARALLEL,
         checkCondition(5, 0x24),
         {},
         {},
         ATTR_VALUE_STATUS_FAILURE},
        {"parallel, device flash error, reset after it",
         "MV27xM6BP",
         ATTR_VALUE_FLASH_TYPE_PARALLEL,
         checkCondition(5, 0x2C, 5),
         {"sep1", "sep2", "sep3"},
         {255000ms},
         ATTR_VALUE_STATUS_DEVICE_FLASH_ERROR},
        {"parallel, device flash error, no reset after it",
         "Qev26",
         ATTR_VALUE_FLASH_TYPE_PARALLEL,
         checkCondition(5, 0x2C, 5),
         {},
         {},
         ATTR_VALUE_STATUS_DEVICE_FLASH_ERROR},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        discoverForFlash(processorsOf(c.product, 3));
        // Aimed at the WRITE BUFFER of sep2 alone, so the downloads of sep1 and sep3 succeed and
        // show what is done with healthy processors beside a failed one.
        failPassThrough("sep2", kWriteBuffer, c.fault);
        const std::vector<uint8_t> image = textImage();
        Common::RecordingClock clock;
        const Core::OperationReturn result = perform(
            controller(), flashOperation(),
            withImage(image, {{ATTR_NAME_PRODUCT_ID, c.product + std::string(16 - std::string(c.product).size(), ' ')},
                              {ATTR_NAME_FLASH_TYPE, c.flashType}}));

        EXPECT_EQ(result.GetAttribute(ATTR_NAME_STATUS), ATTR_VALUE_STATUS_OPERATION_RETURN_LIST);
        const Core::OperationReturnList failures = failuresOf(result);
        ASSERT_EQ(failures.size(), 1u);
        EXPECT_EQ((*failures.begin()).GetAttribute(ATTR_NAME_UNIQUE_ID), "AC:SIMCTL001,S:2");
        EXPECT_EQ((*failures.begin()).GetAttribute(ATTR_NAME_STATUS), c.failedStatus);
        std::vector<std::string> activated;
        // Read from the trail, not from the firmware revision, because a processor whose download
        // failed may still be sent an activation.
        for (const char *sep : {"sep1", "sep2", "sep3"}) {
            if (count(commandTrail(), std::string("wb ") + sep + " 15 0 0") != 0)
                activated.push_back(sep);
        }
        EXPECT_EQ(activated, c.activated);
        EXPECT_EQ(clock.sleeps(), c.sleeps);
        EXPECT_EQ(count(commandTrail(), "resume 1"), 0u) << "a failed flash leaves the controller paused";
    }
}

// Requests of any kind that reached the device.
std::size_t requestsReaching(const std::string &device)
{
    const std::vector<OstrelSim::LogEntry> log = OstrelSim::requestLog();
    return static_cast<std::size_t>(
        std::count_if(log.begin(), log.end(), [&](const OstrelSim::LogEntry &entry) { return entry.device == device; }));
}

// A worker whose thread the system refuses has sent nothing and never will: its processor gets no
// download and no activation, also from a product that resets after flash errors, and the failure
// names the system's reason. The workers that started run as before.
TEST(FlashBehindController, AWorkerWhoseThreadCannotStartSendsNothingToItsProcessor)
{
    for (const char *product : {"Qev26", "MV27xM6BP"}) {
        SCOPED_TRACE(product);
        discoverForFlash(processorsOf(product, 3));
        const std::vector<uint8_t> image = textImage();
        Common::RecordingClock clock;
        // Discovery has already sent requests to the processors; they would spoil the check that
        // nothing reached sep1.
        OstrelSim::clearRequestLog();
        // Only the next thread creation fails, and the first worker is the one for sep1, which
        // sits in the highest box. EAGAIN is the error a system gives when it lacks the resources
        // for another thread.
        kernel::failNext(kernel::Call::CreateThread, EAGAIN);
        const Core::OperationReturn result = perform(
            controller(), flashOperation(),
            withImage(image, {{ATTR_NAME_PRODUCT_ID, product + std::string(16 - std::string(product).size(), ' ')}}));

        EXPECT_EQ(result.GetAttribute(ATTR_NAME_STATUS), ATTR_VALUE_STATUS_OPERATION_RETURN_LIST);
        const Core::OperationReturnList failures = failuresOf(result);
        ASSERT_EQ(failures.size(), 1u);
        // The whole set of attributes is compared, so the failure may carry no SCSI status or
        // sense, which would suggest that a command had been sent.
        EXPECT_EQ(attributesOf(*failures.begin()),
                  (Attributes{{ATTR_NAME_OPERATION_FAILURE_REASON, ATTR_VALUE_OPERATION_FAILURE_REASON_THREAD_NOT_STARTED},
                              {ATTR_NAME_STATUS, ATTR_VALUE_STATUS_FAILURE},
                              {ATTR_NAME_SYSTEM_ERROR, "cannot start a thread: Resource temporarily unavailable"},
                              {ATTR_NAME_UNIQUE_ID, "AC:SIMCTL001,S:1"}}));
        EXPECT_EQ(requestsReaching("sep1"), 0u) << "the processor whose worker never ran";
        EXPECT_EQ(OstrelSim::sepState("sep1")->firmwareRevision, "1.20");
        for (const char *sep : {"sep2", "sep3"}) {
            EXPECT_FALSE(requestsTo(sep, kWriteBuffer).empty()) << sep;
            EXPECT_EQ(count(commandTrail(), std::string("wb ") + sep + " 15 0 0"), 0u)
                << "a failure that is no flash error resets nothing";
        }
    }
    // Kernel faults are shared by the process and must not reach the next test's threads.
    kernel::clearFaults();
}

TEST(FlashBehindController, GivesTheEnclosureProductsAPauseBeforeTheirResetAndTakesTheCallersRescanDelay)
{
    discoverForFlash(processorsOf("KDQ450", 2));
    const std::vector<uint8_t> image = OstrelSim::firmwareImage("1.50", OstrelSim::ImageFormat::Binary, 100);
    Common::RecordingClock clock;
    const Core::OperationReturn result =
        perform(controller(), flashOperation(),
                withImage(image, {{ATTR_NAME_PRODUCT_ID, "KDQ450          "}, {ATTR_NAME_RESCAN_DELAY, "60"}}));
    EXPECT_EQ(result.GetAttribute(ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);
    // The 2 seconds come before the reset of this product. The caller's delay of "60" is in
    // seconds and appears as 60000 ms in place of the product's own wait.
    EXPECT_EQ(clock.sleeps(), (Sleeps{2000ms, 60000ms}));
    EXPECT_EQ(OstrelSim::sepState("sep2")->firmwareRevision, "1.50");
}

// Records nothing and returns at once, as the recording clock does, and while the flash waits for
// the processors to come back, changes what comes back.
class ChangingClock final : public Common::Clock {
public:
    // The members are initialised in the order of their declaration, so the callback is in place
    // before install makes this clock reachable. The previous clock is kept for the destructor,
    // and copying is ruled out because a copy would restore it a second time.
    explicit ChangingClock(std::function<void()> whileWaiting)
        : whileWaiting_(std::move(whileWaiting)), previous_(Common::Clock::install(this))
    {
    }
    ~ChangingClock() override { Common::Clock::install(previous_); }
    ChangingClock(const ChangingClock &) = delete;
    ChangingClock &operator=(const ChangingClock &) = delete;

    WallTime now() const override { return {}; }
    SteadyTime steadyNow() const override { return {}; }
    // Runs the change at each sleep, not once per flash. A product that also pauses before its
    // reset would trigger it twice, and a change that injects faults would then inject them twice.
    void sleep(std::chrono::milliseconds) override { whileWaiting_(); }
    std::chrono::milliseconds blockingTime(std::chrono::milliseconds) override { return 0ms; }

private:
    std::function<void()> whileWaiting_;
    Common::Clock *previous_;
};

// The requests after the controller's rescan: how many LUN report requests, and how often each
// device was identified (by the request parameter that carries its number).
struct AfterRescan {
    std::size_t reports = 0;
    std::map<uint32_t, std::size_t> identifies;
};

AfterRescan afterRescan()
{
    AfterRescan seen;
    // The flash also reports and identifies before the rescan, to find the processors it selects.
    // Those requests are skipped until the rescan has been seen.
    bool rescanned = false;
    for (const OstrelSim::LogEntry &entry : OstrelSim::requestLog()) {
        if (entry.function != OstrelSim::Function::ControlObject)
            continue;
        // SCSI and BMIC commands number their opcodes separately, so an opcode means something
        // only together with the kind of request it came in.
        const bool scsi = entry.code != OSTREL_CONTROL_BMIC;
        if (scsi && entry.opcode == 0x02)
            rescanned = true;
        else if (rescanned && scsi && entry.opcode == 0xC3)
            ++seen.reports;
        else if (rescanned && !scsi && entry.opcode == 0x15)
            ++seen.identifies[entry.parameter];
    }
    return seen;
}

TEST(FlashBehindController, AfterTheRescanAsksTheControllerOnceForEachEntryAndFindsWhatEachSearchFindsAlone)
{
    constexpr char renamed[] = "MV27x25SFF";
    const auto nothing = [] {};
    const auto loseFifth = [] { OstrelSim::setAttached("sep5", false); };
    // The searches identify the entries in the report's order: the fifth identify is the fifth
    // entry's.
    const auto failFifthIdentify = [] {
        // A fault with command status 0 changes nothing in the answer; it is there to use up the
        // first four identifies. The real fault has the same match and was injected after it, so
        // it meets the fifth.
        OstrelSim::Fault pass;
        pass.match.controlCode = OSTREL_CONTROL_BMIC;
        pass.match.code = 0x15;
        pass.commandStatus = 0;
        pass.times = 4;
        OstrelSim::injectFault(pass);
        OstrelSim::Fault fault;
        fault.match = pass.match;
        fault.scsiStatus = 2;
        fault.sense = {5, 0x24, 0, 0};
        OstrelSim::injectFault(fault);
    };
    // The first report after the rescan fails: the first processor's search finds nothing.
    const auto failFirstReport = [] {
        OstrelSim::Fault fault;
        fault.match.code = 0xC3;
        fault.scsiStatus = 2;
        fault.sense = {5, 0x24, 0, 0};
        OstrelSim::injectFault(fault);
    };
    struct Case {
        const char *name;
        const char *product;
        OstrelSim::ImageFormat format;
        std::function<void()> whileWaiting;
        std::vector<std::string> notFound;
        // LUN report requests: a whole report is its header, then the whole list.
        std::size_t reports;
        std::size_t entriesIdentified;
        // Entries identified a second time: after a failed identify, by the next search to reach them.
        std::size_t askedAgain;
    };
    // With eight processors a walk that finds them all identifies 8 entries and reads the report
    // in 2 requests, where a separate walk for each processor would repeat both. Detaching sep5
    // leaves 7 entries. In the last row the failed request adds one to the usual two, which gives
    // 3.
    const Case cases[] = {
        {"all come back", "Qev26", OstrelSim::ImageFormat::SRecord, nothing, {}, 2, 8, 0},
        // Its search reaches every entry and ends with none, as its own walk would.
        {"one does not come back", "Qev26", OstrelSim::ImageFormat::SRecord, loseFifth, {"AC:SIMCTL001,S:5"}, 2, 7, 0},
        // A product whose processors come back renamed takes any processor of the product: every
        // search ends at the first entry, also the lost processor's.
        {"found by product alone", renamed, OstrelSim::ImageFormat::Binary, loseFifth, {}, 2, 1, 0},
        // Once: the search that met the failure ends there, the next one asks that entry again and
        // finds the healthy processors listed after it.
        {"an entry whose identify fails once",
         "Qev26",
         OstrelSim::ImageFormat::SRecord,
         failFifthIdentify,
         {"AC:SIMCTL001,S:5"},
         2,
         8,
         1},
        // Likewise: the next search reads the report again.
        {"a report that fails once",
         "Qev26",
         OstrelSim::ImageFormat::SRecord,
         failFirstReport,
         {"AC:SIMCTL001,S:1"},
         3,
         8,
         0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        discoverForFlash(processorsOf(c.product, 8));
        const std::vector<uint8_t> image = OstrelSim::firmwareImage("1.50", c.format, 1024);
        const std::string product = c.product + std::string(16 - std::string(c.product).size(), ' ');
        OstrelSim::clearRequestLog();
        Core::OperationReturn result;
        {
            // The inner scope ends the clock's life right after the flash, so the checks run with
            // the previous clock installed again; the result is declared outside to outlive it.
            ChangingClock clock(c.whileWaiting);
            result = perform(controller(), flashOperation(),
                             withImage(image, {{ATTR_NAME_PRODUCT_ID, product},
                                               {ATTR_NAME_MAX_SEPS_PARALLEL_FLASHABLE, "4"}}));
        }

        const AfterRescan seen = afterRescan();
        EXPECT_EQ(seen.reports, c.reports);
        EXPECT_EQ(seen.identifies.size(), c.entriesIdentified);
        std::size_t askedAgain = 0;
        for (const auto &[parameter, identifies] : seen.identifies) {
            // The parameter names the entry, so a count above 2 would mean that an entry was asked
            // again although it had already answered or had failed just once.
            EXPECT_LE(identifies, 2u) << "parameter " << parameter;
            askedAgain += identifies == 2 ? 1 : 0;
        }
        EXPECT_EQ(askedAgain, c.askedAgain);
        std::vector<std::string> notFound;
        if (result.GetAttribute(ATTR_NAME_STATUS) == ATTR_VALUE_STATUS_OPERATION_RETURN_LIST) {
            for (const Core::OperationReturn &failure : failuresOf(result)) {
                // The unique id is compared with itself only to complete the map; whether it is
                // the right processor is decided by the list of those not found below. 2147483648
                // is 0x80000000 written as decimal text.
                EXPECT_EQ(attributesOf(failure), (Attributes{{ATTR_NAME_STATUS, ATTR_VALUE_STATUS_DEVICE_FLASH_ERROR},
                                                             {ATTR_NAME_ADDITIONAL_STATUS, "2147483648"},
                                                             {ATTR_NAME_UNIQUE_ID, failure.GetAttribute(ATTR_NAME_UNIQUE_ID).c_str()}}));
                notFound.push_back(failure.GetAttribute(ATTR_NAME_UNIQUE_ID).c_str());
            }
        } else {
            EXPECT_EQ(result.GetAttribute(ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);
        }
        EXPECT_EQ(notFound, c.notFound);
        // All eight hold the new revision, also those reported as not found: their download and
        // activation succeeded, and only the search after the rescan missed them.
        for (int number = 1; number <= 8; ++number)
            EXPECT_EQ(OstrelSim::sepState("sep" + std::to_string(number))->firmwareRevision, "1.50");
        // Undone for each row, since a detached sep5 or a fault that was never met would carry
        // over into the next row.
        OstrelSim::setAttached("sep5", true);
        OstrelSim::clearFaults();
    }
}

TEST(FlashBehindController, TakesABladeProductsProcessorsByRisingDeviceNumberAndOthersByFallingBox)
{
    struct Case {
        const char *product;
        std::vector<std::string> order;
    };
    // Listed, by rising device number and by falling box number in three different orders.
    const Case cases[] = {
        {"QUARN 3G SAS PTM", {"sepA", "sepB", "sepC"}},
        {qev26, {"sepC", "sepA", "sepB"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.product);
        std::string seps;
        // Sorted by number this gives sepA 1, sepB 2, sepC 3; by falling box it gives sepC 3, sepA
        // 2, sepB 1. The listed order B, C, A matches neither, so a flash that did not sort would
        // fail both rows.
        const std::tuple<const char *, int, int> listed[] = {{"sepB", 2, 1}, {"sepC", 3, 3}, {"sepA", 1, 2}};
        for (const auto &[name, number, box] : listed)
            seps += std::string(seps.empty() ? "" : ",") + R"({"name": ")" + name + R"(", "number": )" +
                    std::to_string(number) + R"(, "productId": ")" + c.product +
                    R"(", "firmwareRevision": "1.20", "port": "1E", "box": )" + std::to_string(box) + "}";
        discoverForFlash(seps);
        const std::vector<uint8_t> image = textImage();
        Common::RecordingClock clock;
        // A bound of "1" makes each batch a single processor, so the order of the downloads in the
        // log is the order in which the processors were taken.
        const Core::OperationReturn result =
            perform(controller(), flashOperation(),
                    withImage(image, {{ATTR_NAME_PRODUCT_ID, c.product}, {ATTR_NAME_MAX_SEPS_PARALLEL_FLASHABLE, "1"}}));
        EXPECT_EQ(result.GetAttribute(ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);
        std::vector<std::string> order = downloadOrder();
        // Drops only neighbouring repeats, which come from an image sent in several pieces. A
        // flash that went back to an earlier processor would still show it twice.
        order.erase(std::unique(order.begin(), order.end()), order.end());
        EXPECT_EQ(order, c.order);
    }
}

} // namespace
