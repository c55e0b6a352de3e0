/*
 * Puts the simulator under load from several threads at once. The first test gives each thread a
 * SEP of its own beside one shared controller, then checks the answers, the counters and the
 * request log against the exact number of calls. The second replaces the fleet while threads are
 * using it and accepts no failure except an invalid handle. Threads only count errors in atomics,
 * and the checks on those follow after every thread has been joined.
 */
#include "OstrelTestSupport.h"

#include <atomic>
#include <map>
#include <set>
#include <thread>

namespace {

using namespace OstrelTest;

constexpr int kThreads = 8;
constexpr int kRounds = 150;

// Must give the same address as fleetWithSeps writes in text: for 3, six zero bytes, then 03 and
// 41.
std::array<uint8_t, 8> sepAddress(int i)
{
    return {0, 0, 0, 0, 0, 0, static_cast<uint8_t>(i), 0x41};
}

// One controller with a SEP per thread; each SEP answers READ BUFFER with its own number.
std::string fleetWithSeps()
{
    std::string targets;
    for (int i = 0; i < kThreads; ++i) {
        // Eight bytes as hexadecimal make 16 characters, and the terminator makes 17.
        char address[17];
        std::snprintf(address, sizeof address, "000000000000%02X41", i);
        targets += std::string(i ? "," : "") + R"({"name": "sep)" + std::to_string(i) +
                   R"(", "kind": "sep", "address": ")" + address + R"("})";
    }
    return R"({"controllers": [{"name": "ctl", "accessId": "SHARED", "targets": [)" + targets + "]}]}";
}

TEST(Concurrency, RequestsFromSeveralThreadsEachGetTheirOwnAnswer)
{
    loadFleet(fleetWithSeps());
    void *controller = arrayControllers().at(0);
    for (int i = 0; i < kThreads; ++i) {
        // The first data byte is the SEP's own number, so an answer that reached the wrong thread
        // is noticed. The reply has to stay in force for all rounds, not just for one request.
        OstrelSim::scriptReply({.match = {.device = "sep" + std::to_string(i), .code = 0x3C},
                                .data = {static_cast<uint8_t>(i), 0xA5},
                                .times = OstrelSim::kAlways});
    }
    // Emptied before the threads start, so that the calls counted below are theirs.
    OstrelSim::clearRequestLog();
    std::atomic<int> wrongAnswers{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The thread number is captured by value because the loop changes it while earlier threads
        // already run.
        threads.emplace_back([&, t] {
            for (int round = 0; round < kRounds; ++round) {
                ScsiCall readBuffer({0x3C, 0x01, 0xD0, 0, 0, 0, 0, 0, 2, 0}, 2);
                if (readBuffer.sendTo(controller, sepAddress(t)) != OSTREL_STATUS_SUCCESS ||
                    readBuffer.data != std::vector<uint8_t>{static_cast<uint8_t>(t), 0xA5}) {
                    ++wrongAnswers;
                }
                BmicCall parameters(0x64);
                // The letter is the first of the accessId "SHARED" in the fleet.
                if (parameters.send(controller) != OSTREL_STATUS_SUCCESS || parameters.data[140] != 'S') {
                    ++wrongAnswers;
                }
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(wrongAnswers, 0);

    OstrelSim::Concurrency all = OstrelSim::concurrency();
    // Two calls in each of 150 rounds on 8 threads make 2400.
    EXPECT_EQ(all.requests, 2u * kThreads * kRounds);
    EXPECT_EQ(all.current, 0u);
    EXPECT_GE(all.maximum, 1u);
    // A thread has at most one request under way, so the number of threads is the upper bound. The
    // lower bound is just 1, since real overlap depends on the scheduler.
    EXPECT_LE(all.maximum, static_cast<uint32_t>(kThreads));
    // Half of the total: requests addressed to a SEP count for that SEP and not for its
    // controller.
    EXPECT_EQ(OstrelSim::concurrency("ctl").requests, static_cast<uint64_t>(kThreads * kRounds));
    EXPECT_EQ(OstrelSim::concurrency("sep3").requests, static_cast<uint64_t>(kRounds));
    EXPECT_EQ(OstrelSim::concurrency("sep3").maximum, 1u); // each SEP hears from one thread

    // Every thread's requests are in the log under its own thread, each addressed to its own SEP.
    std::map<std::thread::id, std::set<std::string>> devicesByThread;
    std::size_t controlCalls = 0;
    for (const OstrelSim::LogEntry &entry : OstrelSim::requestLog()) {
        // Other kinds of call may be in the log as well and are not part of the expected count.
        if (entry.function != OstrelSim::Function::ControlObject)
            continue;
        ++controlCalls;
        devicesByThread[entry.thread].insert(entry.device);
    }
    EXPECT_EQ(controlCalls, 2u * kThreads * kRounds);
    ASSERT_EQ(devicesByThread.size(), static_cast<std::size_t>(kThreads));
    for (const auto &[thread, devices] : devicesByThread) {
        // One is the shared controller and the other the thread's own SEP; a third would mean that
        // an entry was logged under the wrong thread.
        EXPECT_EQ(devices.size(), 2u);
        EXPECT_TRUE(devices.contains("ctl"));
    }
}

TEST(Concurrency, ReloadingTheFleetWhileThreadsWorkLeavesOnlyStaleHandles)
{
    std::atomic<bool> stop{false};
    std::atomic<int> unexpected{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            while (!stop) {
                void *collection = nullptr;
                // A failed open leaves no collection to close, so the round simply starts again.
                if (OstrelOpenObject(nullptr, OSTREL_CLASS_ARRAY_CONTROLLERS, &collection, 0, 0) != 0)
                    continue;
                void *controller = nullptr;
                uint32_t status = OstrelEnumObject(collection, OSTREL_CLASS_MEMBER, 0, &controller, 0, 0);
                // Closed before the status is looked at, so the collection is released on the
                // failing path too.
                OstrelCloseObject(collection);
                // A reload between the open and this call makes the collection stale, so an
                // invalid handle is an expected outcome.
                if (status != OSTREL_STATUS_SUCCESS && status != OSTREL_STATUS_INVALID_HANDLE)
                    ++unexpected;
                if (status != OSTREL_STATUS_SUCCESS)
                    continue;
                BmicCall parameters(0x64);
                // The controller can also go stale after it was found, so the same two results are
                // allowed here.
                status = parameters.send(controller);
                if (status != OSTREL_STATUS_SUCCESS && status != OSTREL_STATUS_INVALID_HANDLE)
                    ++unexpected;
            }
        });
    }
    for (int i = 0; i < 20; ++i)
        OstrelSim::useDefaultFleet();
    // Set only after the last reload, so the threads keep working through all 20.
    stop = true;
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(unexpected, 0);
    // After the reloads the default fleet is whole, with its single controller.
    EXPECT_EQ(arrayControllers().size(), 1u);
}

} // namespace
