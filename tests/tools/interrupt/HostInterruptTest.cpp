#include "tools/state/StateSandbox.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <csignal>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <sys/file.h>

namespace {

using namespace statesandbox;
using namespace std::chrono_literals;

constexpr char notice[] = "kiva-update: asked to stop: the run stops once the flash in progress has ended and "
                          "background activity is resumed\n";

const char *signalName(int signal)
{
    return signal == SIGINT ? "SIGINT" : signal == SIGTERM ? "SIGTERM" : signal == SIGQUIT ? "SIGQUIT" : "SIGKILL";
}

struct Fleet {
    const char *name;
    const char *file; // of the component sweep's folder; null: the built-in fleet
    const char *controller; // ctl0's unique id
    std::vector<std::string> seps;
};

const Fleet defaultFleet{"the default fleet", nullptr, "AC:SIMCTL0001", {"ctl0/enc0/sep0", "ctl0/enc1/sep0"}};
const Fleet dualDomain{"the dual-domain fleet",
                       "dual-domain-fleet.json",
                       "AC:SIMCTL001",
                       {"ctl0/sep0", "ctl0/sep1", "ctl0/sep2", "ctl0/sep3", "ctl0/sep4", "ctl0/sep5", "ctl0/sep6",
                        "ctl0/sep7"}};

class HostInterrupt : public StateSandbox {
protected:
    fs::path engineLog() const { return drives() / "C" / "zovsystem" / "log" / "Qev-Z7100.log"; }
    fs::path record() const { return drives() / "C" / "zovsystem" / "log" / "PausedControllers.txt"; }

    // The settings that run the fleet, on a machine where nothing ran yet.
    std::vector<std::string> freshMachine(const Fleet &fleet) const
    {
        fs::remove(stateFile());
        fs::remove(engineLog());
        if (fleet.file == nullptr)
            return {};
        const std::string source = std::string(std::getenv("KIVA_SOURCE_DIR")) + "/tests/src/component/sweep/";
        writeFile(root() / fleet.file, readText(source + fleet.file));
        return {"KIVA_FLEET_FILE=" + (root() / fleet.file).string()};
    }

    // Waits, a millisecond at a time and at most a minute, until the check holds.
    static bool await(const std::function<bool()> &holds)
    {
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        while (!holds()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }

    // The controllers that the state keeps paused.
    std::vector<std::string> pausedInState() const
    {
        const nlohmann::json state = nlohmann::json::parse(readText(stateFile()), nullptr, false);
        if (!state.is_object() || !state.contains("backgroundActivityPaused"))
            return {};
        return state["backgroundActivityPaused"].get<std::vector<std::string>>();
    }

    bool allUpdated(const Fleet &fleet) const
    {
        const std::map<std::string, std::string> found = revisions();
        for (const std::string &sep : fleet.seps) {
            if (!found.contains(sep) || found.at(sep) != "2.14")
                return false;
        }
        return true;
    }

    static int nullOutput() { return ::open("/dev/null", O_WRONLY | O_CLOEXEC); }
};

// A signal to stop at a spread of moments of a flash, from the pause to the resume: the host says
// at once that it stops once the flash has ended and background activity is resumed, finishes the
// flash of its one controller, resumes it and ends with its outcome; the run again finds the
// controller running and says nothing of it.
TEST_F(HostInterrupt, ASignalDuringAFlashEndsTheRunOnlyOnceTheControllerIsResumed)
{
    // The moments: an engine log's line, or, from the machine's state, the controller just paused
    // or the first processor activated (the run then waits for the processors to come back).
    constexpr char paused[] = "(the controller paused)";
    constexpr char activated[] = "(a processor activated)";
    struct Case {
        const Fleet &fleet;
        const char *moment;
        int signal;
    };
    const Case cases[] = {
        {defaultFleet, "Requesting SEP flash.", SIGQUIT},
        {defaultFleet, paused, SIGINT},
        {defaultFleet, activated, SIGTERM},
        {dualDomain, "Disabled Background activity & Hotplug events on controller", SIGTERM},
        {dualDomain, activated, SIGQUIT},
        {dualDomain, "Requesting SEP flash for SEPs in port: 2E.", SIGINT},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.fleet.name) + ", " + signalName(c.signal) + " after " + c.moment);
        const std::vector<std::string> settings = freshMachine(c.fleet);
        const int output = nullOutput();
        const pid_t host = start(update, output, settings);
        ::close(output);
        const auto reached = [&] {
            if (c.moment == paused)
                return !pausedInState().empty();
            if (c.moment == activated)
                return has(readText(stateFile()), "2.14");
            return has(readText(engineLog()), c.moment);
        };
        ASSERT_TRUE(await(reached)) << readText(errors());
        ASSERT_EQ(::kill(host, c.signal), 0);
        const int status = wait(host);

        ASSERT_TRUE(WIFEXITED(status)) << "status " << status << ": " << readText(errors());
        const std::string said = readText(errors());
        EXPECT_EQ(said.find(notice), said.rfind(notice)) << said;
        EXPECT_TRUE(has(said, notice)) << said;
        EXPECT_EQ(WEXITSTATUS(status), 0) << "the flash in progress covers every processor: " << said;
        EXPECT_TRUE(allUpdated(c.fleet));
        const std::string log = readText(engineLog());
        EXPECT_TRUE(has(log, "Enabled Background activity and Hotplug events on controller")) << log;
        EXPECT_EQ(pausedInState(), std::vector<std::string>{});
        EXPECT_FALSE(fs::exists(record()));

        const Run again = run(update, settings);
        EXPECT_EQ(again.exitCode(), 0) << again.errors;
        EXPECT_FALSE(has(again.output, "which an earlier run left paused")) << again.output;
        EXPECT_EQ(pausedInState(), std::vector<std::string>{});
    }
}

// Outside a flash a signal keeps its meaning: a run that waits for the state's lock ends by it at
// once.
TEST_F(HostInterrupt, ASignalOutsideAFlashEndsTheRunAtOnce)
{
    for (const int signal : {SIGINT, SIGTERM, SIGQUIT}) {
        SCOPED_TRACE(signalName(signal));
        std::vector<std::string> settings = freshMachine(defaultFleet);
        settings.push_back("KIVA_STATE_LOCK_WAIT=60");
        const std::string lockFile = stateFile().string() + ".lock";
        const int lock = ::open(lockFile.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
        ASSERT_EQ(::flock(lock, LOCK_EX), 0);
        if (::geteuid() == 0)
            ::lchown(lockFile.c_str(), ordinaryUser, ordinaryUser);
        const int output = nullOutput();
        const pid_t host = start(update, output, settings);
        ::close(output);
        std::this_thread::sleep_for(50ms);
        ASSERT_EQ(::kill(host, signal), 0);
        const int status = wait(host);
        ::close(lock);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "status " << status;
        EXPECT_FALSE(has(readText(errors()), notice));
    }
}

// A host killed between the pause and the resume leaves the controller paused and named in the
// record; the next run resumes it before it inspects anything, says so, and updates.
TEST_F(HostInterrupt, AControllerThatAKilledRunLeftPausedIsResumedFirstByTheNextRun)
{
    for (const Fleet *fleet : {&defaultFleet, &dualDomain}) {
        SCOPED_TRACE(fleet->name);
        const std::vector<std::string> settings = freshMachine(*fleet);
        const int output = nullOutput();
        const pid_t host = start(update, output, settings);
        ::close(output);
        ASSERT_TRUE(await([&] { return pausedInState() == std::vector<std::string>{"ctl0"}; })) << readText(errors());
        ASSERT_EQ(::kill(host, SIGKILL), 0);
        wait(host);
        EXPECT_EQ(pausedInState(), std::vector<std::string>{"ctl0"});
        EXPECT_EQ(readText(record()), fleet->controller + std::string("\n"));

        const Run next = run(update, settings);
        EXPECT_EQ(next.exitCode(), 0) << next.errors;
        const std::size_t resumed =
            next.output.find("Resumed background activity and hot-plug events on the controller in slot 1 (" +
                             std::string(fleet->controller) + "), which an earlier run left paused.");
        EXPECT_NE(resumed, std::string::npos) << next.output;
        EXPECT_LT(resumed, next.output.find("Inspecting Controller:")) << next.output;
        EXPECT_EQ(pausedInState(), std::vector<std::string>{});
        EXPECT_FALSE(fs::exists(record()));
        EXPECT_TRUE(allUpdated(*fleet));
    }
}

// A record of paused controllers that cannot be written stops the flash before the pause, naming
// the record and why: nothing is flashed, and the controller runs.
TEST_F(HostInterrupt, ARecordThatCannotBeWrittenStopsTheFlashBeforeThePause)
{
    const std::vector<std::string> settings = freshMachine(defaultFleet);
    fs::create_directories(record());
    for (fs::path made = record(); ::geteuid() == 0 && made != drives(); made = made.parent_path())
        ::lchown(made.c_str(), ordinaryUser, ordinaryUser);
    const Run result = run(update, settings);
    EXPECT_EQ(result.exitCode(), 1) << result.errors;
    const std::string shown = fs::absolute(record()).string();
    EXPECT_TRUE(has(result.output, "Not continuing with the flash: the record of paused controllers " + shown +
                                       " cannot be written: " + shown + " is a folder."))
        << result.output;
    EXPECT_FALSE(has(result.output, "Requesting SEP flash.")) << result.output;
    EXPECT_EQ(pausedInState(), std::vector<std::string>{});
    EXPECT_FALSE(allUpdated(defaultFleet));
}

} // namespace
