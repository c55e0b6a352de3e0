#include "tools/state/StateSandbox.h"
#include "tests/support/HeldStateLock.h"
#include "tests/support/PausedControllerLines.h"
#include "tests/support/planted/UserPlants.h"
#include "platform/files/WholeFile.h"

#include "tests/support/source/SourceFolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <csignal>
#include <functional>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>

namespace {

using namespace statesandbox;
using testsupport::mayBeRemoved;
using testsupport::nothingToDo;
using testsupport::removingLetsItGoOn;
using testsupport::resumedFromOthersLine;
using testsupport::resumedLine;
using namespace std::chrono_literals;

constexpr char notice[] = "kiva-update: asked to stop: the run stops once the flash in progress has ended and "
                          "background activity is resumed\n";

const char *signalName(int signal)
{
    return signal == SIGINT ? "SIGINT" : signal == SIGTERM ? "SIGTERM" : signal == SIGQUIT ? "SIGQUIT" : "SIGKILL";
}

struct Fleet {
    const char *name;
    const char *file;       // in the checkout; null: the built-in fleet
    const char *controller; // ctl0's unique id
    std::vector<std::string> seps;
};

const Fleet defaultFleet{"the default fleet", nullptr, "AC:SIMCTL0001", {"ctl0/enc0/sep0", "ctl0/enc1/sep0"}};
const Fleet dualDomain{
    "the dual-domain fleet",
    "tests/src/component/sweep/dual-domain-fleet.json",
    "AC:SIMCTL001",
    {"ctl0/sep0", "ctl0/sep1", "ctl0/sep2", "ctl0/sep3", "ctl0/sep4", "ctl0/sep5", "ctl0/sep6", "ctl0/sep7"}};
const Fleet threeControllers{"three controllers",
                             "tests/tools/interrupt/three-controller-fleet.json",
                             "AC:SIMCTL000",
                             {"ctl0/sep0", "ctl1/sep0", "ctl2/sep0"}};

class HostInterrupt : public StateSandbox {
protected:
    fs::path logFolder() const { return drives() / "C" / "zovsystem" / "log"; }
    fs::path engineLog() const { return logFolder() / "Qev-Z7100.log"; }
    fs::path record() const { return logFolder() / "PausedControllers.txt"; }
    // What the engine logged, wherever its log had to go: the log folder or the package folder.
    std::string engineLogs() const { return readText(engineLog()) + readText(package() / "Qev-Z7100.log"); }
    void emptyEngineLogs() const
    {
        for (const fs::path &log : {engineLog(), package() / "Qev-Z7100.log"}) {
            std::error_code absent;
            fs::resize_file(log, 0, absent);
        }
    }
    // The user's, when the tests run as root.
    static void giveToUser(const fs::path &path)
    {
        if (::geteuid() == 0)
            ::lchown(path.c_str(), ordinaryUser, ordinaryUser);
    }

    // The settings that run the fleet, on a machine where nothing ran yet: no logs, no record, the
    // drive as a new machine has it.
    std::vector<std::string> freshMachine(const Fleet &fleet) const
    {
        fs::remove(stateFile());
        if (fs::is_directory(logFolder()))
            fs::permissions(logFolder(), fs::perms::owner_all);
        fs::remove_all(drives() / "C");
        for (const char *name : {"Qev-Z7100.log", "zovsetup.log", "PausedControllers.txt"})
            fs::remove(package() / name);
        if (fleet.file == nullptr)
            return {};
        const fs::path file = root() / fs::path(fleet.file).filename();
        writeFile(file, readText(testsupport::sourceFolder() + "/" + fleet.file));
        return {"KIVA_FLEET_FILE=" + file.string()};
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
    std::vector<std::string> pausedInState() const { return pausedIn(stateFile()); }
    static std::vector<std::string> pausedIn(const fs::path &stateFile)
    {
        const nlohmann::json state = nlohmann::json::parse(readText(stateFile), nullptr, false);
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

    // Whether a line ending in `line` is followed by one ending in `next`, whatever the log or the
    // console puts in front of each.
    static bool saidThen(const std::string &text, const std::string &line, const std::string &next)
    {
        for (std::size_t at = 0; (at = text.find(line + "\n", at)) != std::string::npos; ++at) {
            const std::size_t start = at + line.size() + 1;
            const std::size_t end = text.find('\n', start);
            if (end != std::string::npos && end - start >= next.size() &&
                text.compare(end - next.size(), next.size(), next) == 0)
                return true;
        }
        return false;
    }

    // Every record file in the log folder, whoever made it, in the order of their names.
    std::vector<fs::path> recordFiles() const
    {
        std::vector<fs::path> found;
        std::error_code absent;
        for (const auto &entry : fs::directory_iterator(logFolder(), absent)) {
            const std::string name = entry.path().filename().string();
            if (name == "PausedControllers.txt" || (name.starts_with("PausedControllers-") && name.ends_with(".txt")))
                found.push_back(entry.path());
        }
        std::sort(found.begin(), found.end());
        return found;
    }

    // The lock files of every user's runs in the log folder, in the order of their names.
    std::vector<fs::path> lockFiles() const
    {
        std::vector<fs::path> found;
        std::error_code absent;
        for (const auto &entry : fs::directory_iterator(logFolder(), absent)) {
            const std::string name = entry.path().filename().string();
            if (name.starts_with("kiva-update-") && name.ends_with(".lock"))
                found.push_back(entry.path());
        }
        std::sort(found.begin(), found.end());
        return found;
    }

    // Starts an update and kills it outright once the state shows ctl0 paused and the record is at
    // the path (and, when asked, every processor runs the new version); one that ends before that
    // ends by itself. Whether it was killed.
    bool killOnceCtl0Paused(const std::vector<std::string> &settings, const fs::path &recordAt,
                            bool updated = false, const Fleet &fleet = defaultFleet)
    {
        return killOnceCtl0PausedWhen(settings, [&] { return fs::exists(recordAt); }, updated, fleet);
    }
    bool killOnceCtl0PausedWhen(const std::vector<std::string> &settings, const std::function<bool()> &recorded,
                                bool updated = false, const Fleet &fleet = defaultFleet)
    {
        const int output = nullOutput();
        const pid_t host = start(update, output, settings);
        ::close(output);
        bool ended = false;
        const bool reached = await([&] {
            int status = 0;
            ended = ended || ::waitpid(host, &status, WNOHANG) == host;
            return ended || (pausedInState() == std::vector<std::string>{"ctl0"} && recorded() &&
                             (!updated || allUpdated(fleet)));
        });
        EXPECT_TRUE(reached) << readText(errors());
        if (ended)
            return false;
        ::kill(host, SIGKILL);
        wait(host);
        return true;
    }

    // Starts an update, lets the plant act once the state shows ctl0 paused and the engine log is at
    // the path, and waits for the run's end: its status, its standard output and its errors.
    Run runPlantingOnceCtl0Paused(const std::vector<std::string> &settings, const fs::path &engineLogAt,
                                  const std::function<void()> &plant)
    {
        const fs::path console = root() / "console.txt";
        const int output = ::open(console.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const pid_t host = start(update, output, settings);
        ::close(output);
        bool ended = false;
        EXPECT_TRUE(await([&] {
            int status = 0;
            ended = ended || ::waitpid(host, &status, WNOHANG) == host;
            return ended || (pausedInState() == std::vector<std::string>{"ctl0"} && fs::exists(engineLogAt));
        })) << readText(errors());
        EXPECT_FALSE(ended) << "the run ended before ctl0 was paused: " << readText(errors());
        if (ended)
            return {-1, readText(console), readText(errors())};
        plant();
        const int status = wait(host);
        return {status, readText(console), readText(errors())};
    }

    // A run of its own as root or as the ordinary user, whichever the fixture's runs are.
    Run runAs(bool asRoot, const std::vector<std::string> &settings)
    {
        const bool before = runsAsRoot;
        runsAsRoot = asRoot;
        Run result = run(update, settings);
        runsAsRoot = before;
        return result;
    }
};

// Two runs of one user that keep their records in one log folder (one drive root) are kept apart as
// two runs on one state are, whatever else their environments say: another state file, another
// HOME (one of the user's own, or one the user may not write, as a shell with someone else's HOME
// has it) or another XDG_STATE_HOME. While the first flashes with ctl0 paused (held there), the
// second is refused as busy, with its line, or waits for the first to end, saying once what it waits
// for and how long at most; it never resumes the controller that the first paused nor takes its
// record out, and both machines end updated with nothing paused. Either run may be the first.
TEST_F(HostInterrupt, RunsThatShareTheLogFolderRunOneAtATime)
{
    const fs::path otherState = stateFile().parent_path() / "other-state.json";
    const fs::path otherHome = root() / "other-home";
    const fs::path foreignHome = root() / "foreign-home";
    const std::string busy = "kiva-update: another update keeps its record of paused controllers in the log folder " +
                             logFolder().string() + "; try again when it has ended\n";
    const std::string waits = "kiva-update: another update holds the lock of the log folder " + logFolder().string() +
                              "; waiting for it to end, at most 60 seconds\n";
    struct Case {
        const char *name;
        std::vector<std::string> first;
        std::vector<std::string> second;
    };
    const Case cases[] = {
        {"another state file second", {}, {"KIVA_STATE_FILE=" + otherState.string()}},
        {"another state file first", {"KIVA_STATE_FILE=" + otherState.string()}, {}},
        {"another HOME", {}, {"KIVA_STATE_FILE=" + otherState.string(), "HOME=" + otherHome.string()}},
        {"a HOME the user may not write",
         {"HOME=" + foreignHome.string()},
         {"KIVA_STATE_FILE=" + otherState.string(), "HOME=" + otherHome.string()}},
        {"another XDG_STATE_HOME",
         {"XDG_STATE_HOME=" + (otherHome / "state").string()},
         {"KIVA_STATE_FILE=" + otherState.string()}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> settings = freshMachine(defaultFleet);
        fs::remove(otherState);
        fs::remove_all(otherHome);
        fs::create_directories(otherHome);
        giveToUser(otherHome);
        fs::create_directories(foreignHome);
        ::chmod(foreignHome.c_str(), 0555);
        std::vector<std::string> first = settings;
        std::vector<std::string> second = settings;
        first.insert(first.end(), c.first.begin(), c.first.end());
        second.insert(second.end(), c.second.begin(), c.second.end());
        const auto stateOf = [&](const std::vector<std::string> &run) {
            return std::find(run.begin(), run.end(), "KIVA_STATE_FILE=" + otherState.string()) != run.end() ? otherState
                                                                                                          : stateFile();
        };
        const fs::path firstState = stateOf(first);
        const fs::path secondState = stateOf(second);

        const int output = nullOutput();
        const pid_t flashing = start(update, output, first);
        ::close(output);
        bool ended = false;
        ASSERT_TRUE(await([&] {
            int status = 0;
            ended = ended || ::waitpid(flashing, &status, WNOHANG) == flashing;
            return ended || (pausedIn(firstState) == std::vector<std::string>{"ctl0"} && fs::exists(record()));
        }));
        ASSERT_FALSE(ended) << "the first run ended before ctl0 was paused: " << readText(errors());
        ASSERT_EQ(::kill(flashing, SIGSTOP), 0);

        second.push_back("KIVA_STATE_LOCK_WAIT=0");
        const Run refused = run(update, second);
        EXPECT_EQ(refused.exitCode(), 1) << refused.output << refused.errors;
        EXPECT_TRUE(has(refused.errors, busy)) << refused.errors;
        EXPECT_FALSE(has(refused.errors, waits)) << "a run that does not wait says it waits: " << refused.errors;
        EXPECT_FALSE(has(refused.output, "which an earlier run")) << refused.output;
        EXPECT_EQ(readText(record()), "AC:SIMCTL0001\n");
        EXPECT_EQ(pausedIn(firstState), std::vector<std::string>{"ctl0"});

        second.back() = "KIVA_STATE_LOCK_WAIT=60";
        const fs::path console = root() / "waiting-console.txt";
        const int waitingOutput = ::open(console.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const pid_t waiting = start(update, waitingOutput, second, {}, waitingOutput);
        ::close(waitingOutput);
        EXPECT_TRUE(await([&] { return has(readText(console), waits); })) << readText(console);
        int status = 0;
        EXPECT_EQ(::waitpid(waiting, &status, WNOHANG), 0) << "the second run did not wait: " << readText(console);
        EXPECT_EQ(readText(record()), "AC:SIMCTL0001\n");
        ASSERT_EQ(::kill(flashing, SIGCONT), 0);
        const int firstStatus = wait(flashing);
        const int secondStatus = wait(waiting);

        EXPECT_TRUE(WIFEXITED(firstStatus) && WEXITSTATUS(firstStatus) == 0) << "status " << firstStatus;
        EXPECT_TRUE(WIFEXITED(secondStatus) && WEXITSTATUS(secondStatus) == 0) << readText(console);
        const std::string said = readText(console);
        EXPECT_FALSE(has(said, "which an earlier run")) << said;
        EXPECT_EQ(said.find("waiting for it"), said.rfind("waiting for it")) << said;
        for (const fs::path &state : {firstState, secondState}) {
            EXPECT_EQ(pausedIn(state), std::vector<std::string>{}) << state;
            EXPECT_TRUE(has(readText(state), "\"ctl0/enc0/sep0\": \"2.14\"")) << readText(state);
            EXPECT_TRUE(has(readText(state), "\"ctl0/enc1/sep0\": \"2.14\"")) << readText(state);
        }
        EXPECT_EQ(recordFiles(), std::vector<fs::path>{});
        EXPECT_EQ(lockFiles(), std::vector<fs::path>{}) << "a run that ended left its lock";
    }
}

// Three runs of one user on one log folder, each with its own state, one after another: the second
// waits for the first, which removes its lock as it ends; the second then holds the log folder, so
// that the third, started while the second flashes, is refused as busy rather than flashing beside
// it.
TEST_F(HostInterrupt, ARunThatTookOverFromAnEndedRunKeepsTheNextOut)
{
    const std::string busy = "kiva-update: another update keeps its record of paused controllers in the log folder " +
                             logFolder().string() + "; try again when it has ended\n";
    const std::vector<std::string> settings = freshMachine(defaultFleet);
    std::vector<std::vector<std::string>> runs;
    std::vector<fs::path> states;
    for (const char *name : {"first.json", "second.json", "third.json"}) {
        states.push_back(stateFile().parent_path() / name);
        fs::remove(states.back());
        runs.push_back(settings);
        runs.back().push_back("KIVA_STATE_FILE=" + states.back().string());
    }
    const auto stopOnceCtl0Paused = [&](pid_t host, const fs::path &state) {
        bool ended = false;
        EXPECT_TRUE(await([&] {
            int status = 0;
            ended = ended || ::waitpid(host, &status, WNOHANG) == host;
            return ended || (pausedIn(state) == std::vector<std::string>{"ctl0"} && fs::exists(record()));
        })) << readText(errors());
        EXPECT_FALSE(ended) << "the run ended before ctl0 was paused";
        return !ended && ::kill(host, SIGSTOP) == 0;
    };

    const int output = nullOutput();
    const pid_t first = start(update, output, runs[0]);
    ASSERT_TRUE(stopOnceCtl0Paused(first, states[0]));
    runs[1].push_back("KIVA_STATE_LOCK_WAIT=60");
    const fs::path console = root() / "second-console.txt";
    const int secondOutput = ::open(console.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const pid_t second = start(update, secondOutput, runs[1], {}, secondOutput);
    ::close(secondOutput);
    EXPECT_TRUE(await([&] { return has(readText(console), "waiting for it to end"); })) << readText(console);
    ASSERT_EQ(::kill(first, SIGCONT), 0);
    const int firstStatus = wait(first);
    ASSERT_TRUE(stopOnceCtl0Paused(second, states[1])) << readText(console);

    const Run third = run(update, runs[2]);
    ASSERT_EQ(::kill(second, SIGCONT), 0);
    const int secondStatus = wait(second);
    ::close(output);

    EXPECT_TRUE(WIFEXITED(firstStatus) && WEXITSTATUS(firstStatus) == 0) << "status " << firstStatus;
    EXPECT_TRUE(WIFEXITED(secondStatus) && WEXITSTATUS(secondStatus) == 0) << readText(console);
    EXPECT_EQ(third.exitCode(), 1) << third.output << third.errors;
    EXPECT_TRUE(has(third.errors, busy)) << third.errors;
    EXPECT_FALSE(has(third.output + readText(console), "which an earlier run")) << third.output << readText(console);
    EXPECT_EQ(pausedIn(states[1]), std::vector<std::string>{});
    EXPECT_EQ(pausedIn(states[2]), std::vector<std::string>{});
    EXPECT_EQ(lockFiles(), std::vector<fs::path>{});
}

// Another user who may read root's log folder (a shared sticky one) or root's state folder holds,
// as long as they like, a lock on what they can open there: the log folder itself (root's HOME its
// own, the other user's, or one that cannot be made), or the state's lock as earlier runs left it,
// open to every user. Root's run neither waits for them nor is refused as busy, updates, and leaves
// no lock of its own behind, in its home or in the log folder; the state's lock is left for root
// alone.
TEST_F(HostInterrupt, AnotherUserHoldingWhatTheyCanOpenNeverStopsRootsFlash)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "two users' runs need root";
    const fs::path rootsHome = root() / "roots-home";
    const fs::path usersHome = root() / "home";
    const fs::path rootsState = root() / "roots-state" / "fleet-state.json";
    const fs::path stateLock = rootsState.string() + ".lock";
    struct Case {
        const char *name;
        fs::path home;
        fs::path held;
    };
    const Case cases[] = {
        {"the log folder, root's HOME its own", rootsHome, logFolder()},
        {"the log folder, root with the user's HOME", usersHome, logFolder()},
        {"the log folder, root's HOME one that cannot be made", stateLock / "home", logFolder()},
        {"the state's lock as earlier runs made it", rootsHome, stateLock},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> settings = freshMachine(defaultFleet);
        fs::create_directories(logFolder());
        ::chmod(logFolder().c_str(), 01777);
        fs::remove_all(rootsHome);
        fs::create_directories(rootsHome);
        ::chmod(rootsHome.c_str(), 0700);
        fs::remove_all(rootsState.parent_path());
        fs::create_directories(rootsState.parent_path());
        ::chmod(rootsState.parent_path().c_str(), 0755);
        writeFile(stateLock, "");
        ASSERT_EQ(::lchown(stateLock.c_str(), 0, 0), 0);
        ::chmod(stateLock.c_str(), 0644);
        settings.insert(settings.end(), {"HOME=" + c.home.string(), "KIVA_STATE_FILE=" + rootsState.string(),
                                         "KIVA_STATE_LOCK_WAIT=1"});

        const std::string held = c.held.string();
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t holder = ::fork();
        if (holder == 0) {
            ::close(ready[0]);
            const bool dropped =
                ::setgroups(0, nullptr) == 0 && ::setgid(ordinaryUser) == 0 && ::setuid(ordinaryUser) == 0;
            const int lock = dropped ? ::open(held.c_str(), O_RDONLY) : -1;
            if (lock < 0 || ::flock(lock, LOCK_EX) != 0 || ::write(ready[1], "x", 1) != 1)
                ::_exit(1);
            ::pause();
            ::_exit(0);
        }
        ::close(ready[1]);
        char said = 0;
        const bool holding = ::read(ready[0], &said, 1) == 1;
        ::close(ready[0]);
        runsAsRoot = true;
        const Run rootsRun = holding ? run(update, settings) : Run{};
        runsAsRoot = false;
        ::kill(holder, SIGKILL);
        wait(holder);

        ASSERT_TRUE(holding) << "the other user could not take the lock";
        EXPECT_EQ(rootsRun.exitCode(), 0) << rootsRun.output << rootsRun.errors;
        EXPECT_FALSE(has(rootsRun.errors, "another update")) << rootsRun.errors;
        EXPECT_TRUE(has(readText(rootsState), "\"ctl0/enc0/sep0\": \"2.14\"")) << readText(rootsState);
        EXPECT_EQ(pausedIn(rootsState), std::vector<std::string>{});
        EXPECT_EQ(recordFiles(), std::vector<fs::path>{});
        EXPECT_EQ(lockFiles(), std::vector<fs::path>{});
        std::vector<std::string> locks;
        for (const auto &entry : fs::recursive_directory_iterator(rootsHome)) {
            if (entry.path().extension() == ".lock")
                locks.push_back(entry.path().string());
        }
        EXPECT_EQ(locks, std::vector<std::string>{});
        EXPECT_EQ(fs::status(stateLock).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    }
}

// What stands at a name of the user's lock in the log folder and is not a file that only the user
// can open (one that others may open, a hard link, a folder, another user's file) is passed over as
// it is, while a run of another user holds it: the run neither waits for it nor is refused, updates,
// and leaves it where it was.
TEST_F(HostInterrupt, WhatOthersCouldHoldAtTheLocksNameNeverHoldsTheRun)
{
    const std::string lockName = "kiva-update-" + std::to_string(::geteuid() == 0 ? ordinaryUser : ::geteuid());
    enum class Planted { OpenFile, HardLink, Folder, OthersFile };
    struct Case {
        const char *name;
        Planted planted;
    };
    const Case cases[] = {
        {"a file of the user's that others may open", Planted::OpenFile},
        {"a hard link of the user's", Planted::HardLink},
        {"a folder of the user's", Planted::Folder},
        {"another user's file", Planted::OthersFile},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.planted == Planted::OthersFile && ::geteuid() != 0)
            continue;
        std::vector<std::string> settings = freshMachine(defaultFleet);
        settings.push_back("KIVA_STATE_LOCK_WAIT=1");
        fs::create_directories(logFolder());
        for (fs::path made = logFolder(); made != drives(); made = made.parent_path())
            giveToUser(made);
        const fs::path planted = logFolder() / (lockName + "-plantedAAAAAAAA.lock");
        if (c.planted == Planted::Folder) {
            fs::create_directory(planted);
        } else {
            writeFile(planted, "");
            ::chmod(planted.c_str(), c.planted == Planted::OpenFile ? 0644 : 0600);
        }
        if (c.planted == Planted::HardLink)
            fs::create_hard_link(planted, root() / "second-name");
        if (c.planted == Planted::OthersFile)
            ASSERT_EQ(::lchown(planted.c_str(), 0, 0), 0);
        const int held = ::open(planted.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_EQ(::flock(held, LOCK_EX), 0);

        const Run result = run(update, settings);
        ::close(held);

        EXPECT_EQ(result.exitCode(), 0) << result.errors;
        EXPECT_FALSE(has(result.errors, "another update")) << result.errors;
        EXPECT_TRUE(allUpdated(defaultFleet));
        EXPECT_EQ(lockFiles(), std::vector<fs::path>{planted});
        EXPECT_EQ(fs::is_directory(planted), c.planted == Planted::Folder);
        fs::remove_all(planted);
        fs::remove(root() / "second-name");
    }
}

// A log folder that the run's user may write but not read (root's, sticky, 1733) cannot be locked
// by that user's run, which would keep a record there beside runs that it cannot be kept apart
// from: it is refused before the engine, naming the folder, and nothing is paused or flashed.
TEST_F(HostInterrupt, ALogFolderThatTheUserCannotReadIsRefused)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "the folder must be another user's";
    const std::vector<std::string> settings = freshMachine(defaultFleet);
    fs::create_directories(logFolder());
    ::chmod(logFolder().c_str(), 01733);
    const Run refused = run(update, settings);
    ::chmod(logFolder().c_str(), 0755);

    EXPECT_EQ(refused.exitCode(), 2) << refused.errors;
    EXPECT_TRUE(has(refused.errors, "kiva-update: the log folder " + logFolder().string() +
                                        " cannot be locked: Permission denied\n"))
        << refused.errors;
    EXPECT_FALSE(has(refused.output, "Installed version:")) << refused.output;
    EXPECT_EQ(pausedInState(), std::vector<std::string>{});
    EXPECT_FALSE(allUpdated(defaultFleet));
}

// Sets or clears the folder's immutable attribute; false where its file system keeps none.
bool makeImmutable(const fs::path &folder, bool immutable)
{
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    int flags = 0;
    bool set = descriptor >= 0 && ::ioctl(descriptor, FS_IOC_GETFLAGS, &flags) == 0;
    flags = immutable ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    set = set && ::ioctl(descriptor, FS_IOC_SETFLAGS, &flags) == 0;
    if (descriptor >= 0)
        ::close(descriptor);
    return set;
}

// A log folder that takes no new file, whatever the reason, takes no record of paused controllers
// either: the flash stops before its pause (exit 1), saying why and what lets the update go on, as
// for a folder that the user may not write.
TEST_F(HostInterrupt, ALogFolderThatTakesNoFileStopsTheFlashBeforeThePause)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root, to make a folder immutable or mount a file system";
    struct Case {
        const char *name;
        const char *tmpfs; // the options of a file system mounted on the folder
        bool immutable;
        const char *reason;
    };
    const Case cases[] = {
        {"an immutable log folder", nullptr, true, "Operation not permitted"},
        {"a file system with no inode left", "nr_inodes=1,mode=0755,uid=65534,gid=65534", false,
         "No space left on device"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> settings = freshMachine(defaultFleet);
        fs::create_directories(logFolder());
        giveToUser(logFolder());
        Mount mounted(logFolder());
        if ((c.tmpfs != nullptr && !mounted.tmpfs(c.tmpfs)) || (c.immutable && !makeImmutable(logFolder(), true))) {
            std::cout << "skipped: " << c.name << " cannot be made here\n";
            continue;
        }
        const Run result = run(update, settings);
        if (c.immutable)
            makeImmutable(logFolder(), false);

        EXPECT_EQ(result.exitCode(), 1) << result.errors;
        EXPECT_TRUE(has(result.output, "Not continuing with the flash: the record of paused controllers cannot be "
                                       "written at its place: " + record().string() + ": " + c.reason + ".")) << result.output;
        EXPECT_TRUE(has(result.output, testsupport::aPlaceLetsItGoOn(logFolder().string()))) << result.output;
        EXPECT_FALSE(has(result.errors, "cannot be locked")) << result.errors;
        EXPECT_EQ(pausedInState(), std::vector<std::string>{});
        EXPECT_FALSE(allUpdated(defaultFleet));
    }
}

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
        EXPECT_FALSE(has(again.output, "which an earlier run")) << again.output;
        EXPECT_EQ(pausedInState(), std::vector<std::string>{});
    }
}

// Outside a flash a signal keeps its meaning: a run that waits for the state's lock, and says so
// once, ends by it at once.
TEST_F(HostInterrupt, ASignalOutsideAFlashEndsTheRunAtOnce)
{
    for (const int signal : {SIGINT, SIGTERM, SIGQUIT}) {
        SCOPED_TRACE(signalName(signal));
        std::vector<std::string> settings = freshMachine(defaultFleet);
        settings.push_back("KIVA_STATE_LOCK_WAIT=60");
        const std::string lockFile = stateFile().string() + ".lock";
        const int lock = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_TRUE(testsupport::holdStateLock(lock));
        if (::geteuid() == 0)
            ::lchown(lockFile.c_str(), ordinaryUser, ordinaryUser);
        const int output = nullOutput();
        const pid_t host = start(update, output, settings);
        ::close(output);
        EXPECT_TRUE(await([&] {
            return readText(errors()) == "kiva-update: another update holds the state's lock " + lockFile +
                                             "; waiting for it to end, at most 60 seconds\n";
        })) << readText(errors());
        ASSERT_EQ(::kill(host, signal), 0);
        const int status = wait(host);
        ::close(lock);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "status " << status;
        EXPECT_FALSE(has(readText(errors()), notice));
    }
}

// A stop that comes while the record of paused controllers is written, before anything is paused,
// ends the run at once, as any stop before the first pause does: no notice of a flash in progress,
// nothing flashed or paused. The record is left whole under its save name: the next run reads it,
// resumes the controllers it names (running ones, which a resume leaves as they are), says so, and
// updates.
TEST_F(HostInterrupt, ASignalWhileTheRecordIsWrittenEndsTheRunAtOnce)
{
    const fs::path flush = root() / "flush";
    const char *asan = std::getenv("ASAN_OPTIONS");
    for (const int signal : {SIGINT, SIGTERM, SIGQUIT}) {
        SCOPED_TRACE(signalName(signal));
        const std::vector<std::string> settings = freshMachine(threeControllers);
        fs::remove_all(flush);
        fs::create_directories(flush);
        giveToUser(flush);
        std::vector<std::string> held = settings;
        // A sanitized g++ build loads the sanitizer's runtime as a library, which would refuse to come
        // after the preloaded one.
        held.insert(held.end(), {std::string("LD_PRELOAD=") + HELD_RECORD_FLUSH, "KIVA_TEST_HELD_FLUSH=" + flush.string(),
                                 std::string("ASAN_OPTIONS=") + (asan != nullptr ? asan : "") + ":verify_asan_link_order=0"});
        const int output = nullOutput();
        const pid_t host = start(update, output, held);
        ::close(output);
        ASSERT_TRUE(await([&] { return fs::exists(flush / "flushing"); })) << readText(errors());
        ASSERT_EQ(::kill(host, signal), 0);
        writeFile(flush / "go", "");
        const int status = wait(host);

        const std::string said = readText(errors());
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "status " << status << ": " << said;
        EXPECT_FALSE(has(said, notice)) << said;
        EXPECT_FALSE(has(readText(engineLog()), "Stopped on request")) << readText(engineLog());
        EXPECT_EQ(pausedInState(), std::vector<std::string>{});
        EXPECT_FALSE(has(readText(stateFile()), "2.14"));

        const Run next = run(update, settings);
        EXPECT_EQ(next.exitCode(), 0) << next.errors;
        EXPECT_TRUE(has(next.output, "which an earlier run named in the record of paused controllers and ended "
                                     "before resuming."))
            << next.output;
        EXPECT_TRUE(allUpdated(threeControllers));
        EXPECT_EQ(recordFiles(), std::vector<fs::path>{});
    }
}

// Under "/s" a stop says nothing at the signal: a run whose flash in progress covers every processor
// ends as an update, with nothing on standard error, and one that leaves controllers unflashed says
// in its one line that it was stopped.
TEST_F(HostInterrupt, ASilentRunStoppedDuringAFlashSaysAtMostItsOneLine)
{
    struct Case {
        const Fleet &fleet;
        int exitCode;
        const char *said;
    };
    const Case cases[] = {
        {defaultFleet, 0, ""},
        {threeControllers, 1,
         "kiva-update: the update failed: stopped on request: not every processor runs the offered version 2.14 (one "
         "or more still run 2.10); see the engine log\n"},
    };
    std::vector<std::string> silentUpdate = update;
    silentUpdate.insert(silentUpdate.begin(), "/s");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fleet.name);
        std::vector<std::string> settings = freshMachine(c.fleet);
        // The sanitizers' own summary is no line of the run's.
        settings.push_back("LSAN_OPTIONS=print_suppressions=0");
        const int output = nullOutput();
        const pid_t host = start(silentUpdate, output, settings);
        ::close(output);
        ASSERT_TRUE(await([&] { return has(readText(engineLog()), "Requesting SEP flash."); })) << readText(errors());
        ASSERT_EQ(::kill(host, SIGTERM), 0);
        const int status = wait(host);

        ASSERT_TRUE(WIFEXITED(status)) << "status " << status << ": " << readText(errors());
        EXPECT_EQ(WEXITSTATUS(status), c.exitCode);
        EXPECT_EQ(readText(errors()), c.said);
        EXPECT_TRUE(has(readText(engineLog()), "Stopped on request") || c.exitCode == 0);
    }
}

// A signal that the host was started with ignored (a shell's background job starts with SIGINT and
// SIGQUIT ignored) changes nothing, before the flash or inside it: every controller is flashed. A
// signal that it was not started with ignored keeps its meaning.
TEST_F(HostInterrupt, ASignalInheritedAsIgnoredStaysIgnoredForTheWholeRun)
{
    struct Case {
        std::vector<int> ignored;
        const char *moment; // an engine log's line
        int signal;
        bool stops;
    };
    const Case cases[] = {
        {{SIGINT}, "Inspecting Controller", SIGINT, false},
        {{SIGTERM}, "Requesting SEP flash.", SIGTERM, false},
        {{SIGQUIT}, "Requesting SEP flash.", SIGQUIT, false},
        {{SIGINT, SIGQUIT}, "Requesting SEP flash.", SIGINT, false},
        {{SIGINT, SIGQUIT}, "Requesting SEP flash.", SIGTERM, true},
    };
    for (const Case &c : cases) {
        std::string ignored;
        for (const int signal : c.ignored)
            ignored += std::string(ignored.empty() ? "" : " and ") + signalName(signal);
        SCOPED_TRACE(std::string(signalName(c.signal)) + " after " + c.moment + ", started with " + ignored +
                     " ignored");
        const std::vector<std::string> settings = freshMachine(threeControllers);
        const int output = nullOutput();
        const pid_t host = start(update, output, settings, {}, -1, c.ignored);
        ::close(output);
        ASSERT_TRUE(await([&] { return has(readText(engineLog()), c.moment); })) << readText(errors());
        ASSERT_EQ(::kill(host, c.signal), 0);
        const int status = wait(host);

        const std::string said = readText(errors());
        if (!WIFEXITED(status)) {
            ADD_FAILURE() << "ended by signal " << WTERMSIG(status) << ": " << said;
            continue;
        }
        const std::string log = readText(engineLog());
        EXPECT_EQ(has(said, notice), c.stops) << said;
        EXPECT_EQ(has(log, "Stopped on request"), c.stops) << log;
        // A stopped run says that some processors still run the old version, as any run that did not
        // update them all, never as if it had flashed none: ctl0's processor runs the new one.
        EXPECT_EQ(has(said, "kiva-update: the update failed: not every processor runs the offered version 2.14 (one "
                            "or more still run 2.10); see the log above\n"),
                  c.stops)
            << said;
        EXPECT_EQ(WEXITSTATUS(status), c.stops ? 1 : 0) << said;
        // Stopped, the run flashes no controller after the first.
        const char *later = c.stops ? "2.10" : "2.14";
        const std::map<std::string, std::string> expected = {
            {"ctl0/sep0", "2.14"}, {"ctl1/sep0", later}, {"ctl2/sep0", later}};
        EXPECT_EQ(revisions(), expected);
        EXPECT_EQ(pausedInState(), std::vector<std::string>{});
    }
}

// A host killed once the record names the controller and the state shows it paused (in some cases
// once every processor runs the new version, so that the next run has nothing to flash) leaves
// both; the next run resumes it before it inspects anything, says so, and updates, wherever the
// next run's logs go: (b) a run as root in a log folder of another user that everybody may write
// (sticky): the next run refuses the engine log there, but the record stays root's and is read; (c)
// a log folder made read-only after the kill: the record is read but cannot be taken out, which
// every later run says, resuming it again.
TEST_F(HostInterrupt, AControllerThatAKilledRunLeftPausedIsResumedFirstByTheNextRun)
{
    const auto nothing = [] {};
    struct Case {
        const char *name;
        const Fleet &fleet;
        bool asRoot;
        std::function<void()> before;  // the drive before the killed run
        std::function<void()> between; // after the kill
        fs::path record;               // where the killed run keeps it
        bool takenOut;
        bool updatedWhenKilled;
    };
    const Case cases[] = {
        {"the log folder", defaultFleet, false, nothing, nothing, record(), true, false},
        {"the log folder, dual domain", dualDomain, false, nothing, nothing, record(), true, false},
        {"(b) as root, another user's log folder that everybody may write", defaultFleet, true,
         [&] {
             fs::create_directories(logFolder());
             for (fs::path made = logFolder(); made != drives(); made = made.parent_path())
                 giveToUser(made);
             ::chmod(logFolder().c_str(), 01777);
         },
         nothing, record(), true, true},
        {"(c) a log folder made read-only after the kill", defaultFleet, false, nothing,
         [&] { ::chmod(logFolder().c_str(), 0555); }, record(), false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.asRoot && ::geteuid() != 0)
            continue;
        runsAsRoot = c.asRoot;
        const std::vector<std::string> settings = freshMachine(c.fleet);
        c.before();
        ASSERT_TRUE(killOnceCtl0Paused(settings, c.record, c.updatedWhenKilled, c.fleet));
        EXPECT_EQ(pausedInState(), std::vector<std::string>{"ctl0"});
        EXPECT_EQ(readText(c.record), c.fleet.controller + std::string("\n"));
        struct stat kept {};
        if (::geteuid() == 0 && ::stat(c.record.c_str(), &kept) == 0)
            EXPECT_EQ(kept.st_uid, c.asRoot ? 0u : ordinaryUser) << "a run as root keeps its record root's";
        c.between();

        for (const char *later : {"the next run", "the run after"}) {
            SCOPED_TRACE(later);
            emptyEngineLogs();
            const Run next = run(update, settings);
            EXPECT_EQ(next.exitCode(), 0) << next.errors;
            EXPECT_EQ(has(next.output, "Nothing to update"),
                      c.updatedWhenKilled || later != std::string("the next run"))
                << next.output;
            const std::string log = engineLogs();
            const std::size_t resumed = log.find(resumedLine(c.fleet.controller));
            const bool resumes = !c.takenOut || later == std::string("the next run");
            EXPECT_EQ(resumed != std::string::npos, resumes) << log;
            if (resumes)
                EXPECT_LT(resumed, log.find("Inspecting Controller:")) << log;
            EXPECT_EQ(pausedInState(), std::vector<std::string>{});
            EXPECT_TRUE(allUpdated(c.fleet));
            EXPECT_EQ(fs::exists(c.record), !c.takenOut);
            EXPECT_EQ(has(log, "The record of paused controllers " + fs::absolute(c.record).string() +
                                   " still names the controller in slot 1 (" + c.fleet.controller +
                                   ") after its resume: Permission denied. A later run resumes it again.\n"),
                      !c.takenOut)
                << log;
            EXPECT_EQ(has(log, mayBeRemoved), !c.takenOut) << log;
        }
    }
}

// Root's whole record left under its save name (what a machine that stopped in the record's rename
// leaves), with the mode that the umask leaves, may be opened by another user, who holds a lock on it:
// root's next run reads it all the same, resumes the controller it names first, and updates.
TEST_F(HostInterrupt, AnotherUsersLockNeverKeepsRootFromItsRecord)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "two users need root";
    runsAsRoot = true;
    const std::vector<std::string> settings = freshMachine(defaultFleet);
    ASSERT_TRUE(killOnceCtl0Paused(settings, record()));
    unsigned long long seed = 1;
    const fs::path save =
        logFolder() / files::detail::savingName(files::detail::savingPrefix("PausedControllers.txt"), seed);
    fs::rename(record(), save);
    ASSERT_EQ(::chmod(save.c_str(), 0644), 0);
    const UserPlants::LockHolder another(save.string(), LOCK_EX);
    ASSERT_TRUE(another.holding()) << "the other user could not hold root's record";

    emptyEngineLogs();
    const Run next = run(update, settings);
    runsAsRoot = false;
    EXPECT_EQ(next.exitCode(), 0) << next.errors;
    const std::string log = engineLogs();
    EXPECT_LT(log.find(resumedLine(defaultFleet.controller)), log.find("Inspecting Controller:")) << log;
    EXPECT_EQ(pausedInState(), std::vector<std::string>{});
    EXPECT_TRUE(allUpdated(defaultFleet));
    EXPECT_EQ(recordFiles(), std::vector<fs::path>{});
}

// The record lies where every later run looks, whichever package folder it starts from (a newer
// package is commonly unpacked to a new folder): the log folder. Where a file stands in the way of
// the log folder, a run keeps no record in its package folder instead: its flash stops before the
// pause, and says which folder must take the record; a run from another package folder, with the
// log folder still in the way or usable again, finds no controller paused by the first.
TEST_F(HostInterrupt, AKilledRunLeavesNoControllerPausedForARunFromAnotherPackageFolder)
{
    const fs::path otherPackage = root() / "newer-package";
    fs::create_directories(otherPackage);
    for (const auto &file : fs::directory_iterator(package()))
        writeFile(otherPackage / file.path().filename(), readText(file.path()));
    giveToUser(otherPackage);
    const std::string stopped =
        "Not continuing with the flash: the record of paused controllers cannot be written at its place: " +
        record().string() + ": " + (drives() / "C" / "zovsystem").string() +
        " is not a folder. The controller's background activity is not paused.\n" +
        testsupport::aPlaceLetsItGoOn(logFolder().string()) + "\n";
    for (const bool asRoot : {true, false}) {
        SCOPED_TRACE(asRoot ? "as root" : "as an ordinary user");
        if (asRoot && ::geteuid() != 0)
            continue;
        runsAsRoot = asRoot;
        std::vector<std::string> settings = freshMachine(defaultFleet);
        fs::create_directories(drives() / "C");
        giveToUser(drives() / "C");
        writeFile(drives() / "C" / "zovsystem", "in the way\n");
        killOnceCtl0Paused(settings, package() / "PausedControllers.txt");
        EXPECT_FALSE(fs::exists(package() / "PausedControllers.txt"));

        settings.push_back("KIVA_PACKAGE_DIR=" + otherPackage.string());
        for (const bool blocked : {true, false}) {
            SCOPED_TRACE(blocked ? "the log folder still in the way" : "the log folder usable again");
            if (!blocked)
                fs::remove(drives() / "C" / "zovsystem");
            const Run next = run(update, settings);
            EXPECT_EQ(pausedInState(), std::vector<std::string>{});
            EXPECT_EQ(next.exitCode(), blocked ? 1 : 0) << next.errors;
            EXPECT_EQ(has(next.output, stopped), blocked) << next.output;
            EXPECT_EQ(allUpdated(defaultFleet), !blocked);
            EXPECT_FALSE(fs::exists(otherPackage / "PausedControllers.txt"));
        }
        EXPECT_FALSE(fs::exists(record()));
    }
}

// A resume does no harm, so a record that a run may not write is still read to resume what it
// names: root's record by any user's run, another user's own record by a run as root. It is never
// written, replaced or removed by that run, which says whose it is and which run takes it out; that
// run does. A flash that finds another user's record in the log folder goes on, with a record of its
// own beside it.
TEST_F(HostInterrupt, ARecordThatARunMayNotWriteIsReadToResumeWhatItNames)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "two users' runs need root";
    struct Case {
        const char *name;
        bool killedAsRoot;
        uid_t folderOwner;
        bool updatedWhenKilled;
    };
    const Case cases[] = {
        {"(a) root's record in the user's sticky log folder", true, ordinaryUser, true},
        {"(b) the user's record in the user's sticky log folder", false, ordinaryUser, true},
        {"(b) the user's record in root's sticky log folder", false, 0, true},
        {"(b) the user's record in root's sticky log folder, with processors to flash", false, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> settings = freshMachine(defaultFleet);
        fs::create_directories(logFolder());
        for (fs::path made = logFolder(); made != drives(); made = made.parent_path())
            ::lchown(made.c_str(), c.folderOwner, c.folderOwner);
        ::chmod(logFolder().c_str(), 01777);
        runsAsRoot = c.killedAsRoot;
        ASSERT_TRUE(killOnceCtl0Paused(settings, record(), c.updatedWhenKilled));
        const std::string killedRecord = readText(record());
        EXPECT_EQ(killedRecord, "AC:SIMCTL0001\n");
        const std::string owner = c.killedAsRoot ? "root" : "user 65534";

        emptyEngineLogs();
        const Run next = runAs(!c.killedAsRoot, settings);
        const std::string log = engineLogs();
        EXPECT_EQ(pausedInState(), std::vector<std::string>{}) << log;
        EXPECT_TRUE(saidThen(log, resumedFromOthersLine("AC:SIMCTL0001", owner), nothingToDo)) << log;
        EXPECT_FALSE(has(log, "ended before resuming")) << log;
        EXPECT_TRUE(saidThen(log,
                             "The record of paused controllers " + record().string() +
                                 " still names the controller in slot 1 (AC:SIMCTL0001) after its resume: it is " +
                                 owner + "'s, which this run reads but never writes. A run as " + owner +
                                 " takes it out.",
                             mayBeRemoved))
            << log;
        EXPECT_FALSE(has(log, "passed over")) << log;
        EXPECT_EQ(readText(record()), killedRecord) << "never written";
        struct stat kept {};
        ASSERT_EQ(::stat(record().c_str(), &kept), 0);
        EXPECT_EQ(kept.st_uid, c.killedAsRoot ? 0u : ordinaryUser);
        // Another user's record never stops the flash: the run names its controllers in a record of
        // its own, beside it, and takes them out at its end.
        EXPECT_EQ(next.exitCode(), 0) << next.errors;
        EXPECT_TRUE(has(next.output, c.updatedWhenKilled ? "Nothing to update" : "Updated:")) << next.output;
        EXPECT_FALSE(has(next.output, "Not continuing with the flash")) << next.output;
        EXPECT_EQ(recordFiles(), std::vector<fs::path>{record()});

        // The record's own user takes it out, and updates.
        const Run owners = runAs(c.killedAsRoot, settings);
        EXPECT_EQ(owners.exitCode(), 0) << owners.errors;
        EXPECT_FALSE(fs::exists(record()));
        EXPECT_TRUE(allUpdated(defaultFleet));
        EXPECT_EQ(pausedInState(), std::vector<std::string>{});
    }
}

// What a record that an earlier run left holds, as the next run meets it: a controller that runs
// (a run killed between the record and the pause leaves it so) is said as named, never as left
// paused; one named on 4,000 lines is resumed once; one not found stays named, with what the file is
// for. A record that cannot be read, or is damaged, stops the flash before the pause and is never
// written over, with a line that says what removing it does; removing it lets the update go on.
// Another user's record, or another user's link in its place, is passed over, with no advice to
// remove what the run did not resume, and stops no flash: the run keeps its own record beside it.
TEST_F(HostInterrupt, ARecordThatAnEarlierRunLeftIsSaidAsItIs)
{
    enum class Shape { Text, Fifo, Folder, Unreadable, OthersLink, OthersInSharedFolder };
    std::string repeated;
    for (int line = 0; line < 4000; ++line)
        repeated += "AC:SIMCTL0001\n";
    const char binary[] = "AC:SIMCTL0001\n\x7f" "ELF\x02\x01\x01\0\0\0\n";
    const std::string damaged(binary, sizeof binary - 1);
    const std::string unread =
        " The controllers it names are not resumed, and no flash pauses a controller while it is there.";
    const std::string passedOver = " This run neither reads nor replaces it.";
    const std::string cannotBeRead = "RECORD cannot be read: ";
    struct Case {
        const char *name;
        Shape shape;
        std::string text;
        std::string said; // RECORD stands for the record's path
        std::string next; // the line after it
        std::size_t resumed;
        bool left; // the record is still there, as it was
        // Where the flash stops before the pause: why (after "the record of paused controllers "), and
        // what lets it go on.
        std::string stop;
        std::string goesOn;
    };
    const Case cases[] = {
        {"a controller that runs", Shape::Text, "AC:SIMCTL0001\n", resumedLine("AC:SIMCTL0001"), nothingToDo, 1,
         false, "", ""},
        {"one controller on 4,000 lines", Shape::Text, repeated, resumedLine("AC:SIMCTL0001"), nothingToDo, 1, false,
         "", ""},
        {"a controller not found", Shape::Text, "AC:GONE\n",
         "The controller (AC:GONE), which an earlier run named in the record of paused controllers RECORD and ended "
         "before resuming, is not found: a later run resumes it.",
         testsupport::keepIt, 0, true, "", ""},
        {"a damaged record", Shape::Text, damaged,
         "The record of paused controllers RECORD cannot be read: it is damaged: it holds a control byte that no run "
         "writes there." + unread,
         removingLetsItGoOn, 0, true, cannotBeRead, removingLetsItGoOn},
        {"over 64 KiB", Shape::Text, std::string(70000, 'A') + "\n",
         "The record of paused controllers RECORD cannot be read: it is larger than 64 KiB." + unread,
         removingLetsItGoOn, 0, true, cannotBeRead, removingLetsItGoOn},
        {"a FIFO", Shape::Fifo, "",
         "The record of paused controllers RECORD cannot be read: it is not a regular file." + unread,
         removingLetsItGoOn, 0, true, cannotBeRead, removingLetsItGoOn},
        {"a folder", Shape::Folder, "",
         "The record of paused controllers RECORD cannot be read: RECORD is a folder." + unread, removingLetsItGoOn, 0,
         true, cannotBeRead, removingLetsItGoOn},
        {"unreadable", Shape::Unreadable, "AC:SIMCTL0001\n",
         "The record of paused controllers RECORD cannot be read: Permission denied." + unread, removingLetsItGoOn, 0,
         true, cannotBeRead, removingLetsItGoOn},
        {"another user's link", Shape::OthersLink, "",
         "The record of paused controllers RECORD is passed over: the symbolic link RECORD belongs to user 1, "
         "neither this user nor root." + passedOver,
         testsupport::recordPurpose + "a run as the user it belongs to resumes the controllers it names.", 0, true,
         "", ""},
        {"another user's record in a folder that everybody may write", Shape::OthersInSharedFolder, "AC:SIMCTL0001\n",
         "The record of paused controllers RECORD is passed over: it belongs to user 1, neither this user nor root." +
             passedOver,
         testsupport::recordPurpose + "a run as user 1 or as root resumes the controllers it names.", 0, true, "",
         ""},
    };
    const std::string shown = fs::absolute(record()).string();
    const auto naming = [&](std::string line) {
        for (std::size_t at; (at = line.find("RECORD")) != std::string::npos;)
            line.replace(at, 6, shown);
        return line;
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const bool othersFile = c.shape == Shape::OthersLink || c.shape == Shape::OthersInSharedFolder;
        if (othersFile && ::geteuid() != 0)
            continue;
        const std::vector<std::string> settings = freshMachine(defaultFleet);
        fs::create_directories(logFolder());
        for (fs::path made = logFolder(); made != drives(); made = made.parent_path())
            giveToUser(made);
        switch (c.shape) {
        case Shape::Fifo:
            ASSERT_EQ(::mkfifo(record().c_str(), 0600), 0);
            giveToUser(record());
            break;
        case Shape::Folder:
            fs::create_directories(record());
            giveToUser(record());
            break;
        case Shape::OthersLink:
            fs::create_symlink("/etc/hostname", record());
            ::lchown(record().c_str(), 1, 1);
            break;
        case Shape::OthersInSharedFolder:
            ::chmod(logFolder().c_str(), 01777);
            writeFile(record(), c.text);
            ::lchown(record().c_str(), 1, 1);
            break;
        default:
            writeFile(record(), c.text);
            if (c.shape == Shape::Unreadable)
                ::chmod(record().c_str(), 0);
        }
        const Run result = run(update, settings);
        EXPECT_TRUE(saidThen(result.output, naming(c.said), c.next)) << result.output;
        EXPECT_FALSE(has(result.output, "left paused")) << result.output;
        std::size_t resumed = 0;
        for (std::size_t at = 0; (at = result.output.find("Resumed background activity", at)) != std::string::npos; ++at)
            ++resumed;
        EXPECT_EQ(resumed, c.resumed);
        EXPECT_EQ(fs::symlink_status(record()).type() != fs::file_type::not_found, c.left);
        if (c.left && fs::is_regular_file(fs::symlink_status(record())) && c.shape != Shape::Unreadable)
            EXPECT_EQ(readText(record()), c.text) << "never written over";
        if (c.stop.empty()) {
            EXPECT_EQ(result.exitCode(), 0) << result.errors;
            EXPECT_TRUE(allUpdated(defaultFleet));
            EXPECT_EQ(recordFiles().size(), c.left ? 1u : 0u) << "the run's own record is gone";
            continue;
        }
        EXPECT_EQ(result.exitCode(), 1) << result.errors;
        EXPECT_TRUE(has(result.output, "Not continuing with the flash: the record of paused controllers " + naming(c.stop)))
            << result.output;
        EXPECT_TRUE(has(result.output, "The controller's background activity is not paused.\n" + c.goesOn + "\n"))
            << "on the console: " << result.output;
        EXPECT_FALSE(has(result.output, "Requesting SEP flash.")) << result.output;
        EXPECT_EQ(pausedInState(), std::vector<std::string>{});
        EXPECT_FALSE(allUpdated(defaultFleet));

        fs::remove_all(record());
        const Run afterRemoval = run(update, settings);
        EXPECT_EQ(afterRemoval.exitCode(), 0) << afterRemoval.errors;
        EXPECT_TRUE(allUpdated(defaultFleet));
    }
}

// What another user leaves at the record's place in a log folder that they can write (their own, as
// when root runs with their HOME or drive root, or a shared sticky one) never stops root's flash:
// root's run names its controllers in a record of its own beside it, which a killed run leaves for
// the next run to finish, and never writes, replaces or removes the other user's file. Run with the
// user's HOME, root keeps no lock there.
TEST_F(HostInterrupt, AnotherUsersFileAtTheRecordsPlaceNeverStopsRootsFlash)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "two users' runs need root";
    struct Case {
        const char *name;
        uid_t folderOwner;
        mode_t folderMode;
        bool fifo;
        std::string text;
        bool killed; // a run is also killed during its flash (once for each kind of folder)
    };
    const Case cases[] = {
        {"an unknown controller, in the user's own folder", ordinaryUser, 0755, false, "AC:UNKNOWN\n", true},
        {"a control byte, in a shared sticky folder", 0, 01777, false, "AC:SIMCTL0001\n\x1b[2K\rUpdated\n", true},
        {"more than 64 KiB, in the user's own folder", ordinaryUser, 0755, false, std::string(70000, 'A') + "\n",
         false},
        {"a FIFO, in a shared sticky folder", 0, 01777, true, "", false},
    };
    struct stat planted {};
    const auto plant = [&](const Case &c) {
        const std::vector<std::string> settings = freshMachine(defaultFleet);
        fs::create_directories(logFolder());
        for (fs::path made = logFolder(); made != drives(); made = made.parent_path())
            ::lchown(made.c_str(), c.folderOwner, c.folderOwner);
        ::chmod(logFolder().c_str(), c.folderMode);
        if (c.fifo)
            ::mkfifo(record().c_str(), 0600);
        else
            writeFile(record(), c.text);
        ::lchown(record().c_str(), ordinaryUser, ordinaryUser);
        ::lstat(record().c_str(), &planted);
        return settings;
    };
    const auto leftAsPlanted = [&](const Case &c) {
        struct stat now {};
        return ::lstat(record().c_str(), &now) == 0 && now.st_ino == planted.st_ino && now.st_uid == ordinaryUser &&
               now.st_mode == planted.st_mode && (c.fifo || readText(record()) == c.text);
    };
    const auto rootsRecords = [&] {
        std::vector<fs::path> roots;
        for (const fs::path &file : recordFiles()) {
            struct stat status {};
            if (::lstat(file.c_str(), &status) == 0 && status.st_uid == 0)
                roots.push_back(file);
        }
        return roots;
    };
    runsAsRoot = true;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> settings = plant(c);
        const Run whole = run(update, settings);
        EXPECT_EQ(whole.exitCode(), 0) << whole.output << whole.errors;
        EXPECT_FALSE(has(whole.output, "Not continuing with the flash")) << whole.output;
        EXPECT_TRUE(allUpdated(defaultFleet));
        EXPECT_EQ(pausedInState(), std::vector<std::string>{});
        EXPECT_TRUE(leftAsPlanted(c));
        EXPECT_EQ(recordFiles(), std::vector<fs::path>{record()}) << "root's own record is gone";
        if (!c.killed)
            continue;

        // Killed once the controller is paused, root's run leaves its own record, which the next run
        // reads, resumes and takes out.
        settings = plant(c);
        ASSERT_TRUE(killOnceCtl0PausedWhen(settings, [&] { return rootsRecords().size() == 1; }));
        // Its lock is not kept in the user's home, which is that user's to change: nothing of root's
        // is left there.
        for (const auto &entry : fs::recursive_directory_iterator(root() / "home")) {
            struct stat status {};
            ::lstat(entry.path().c_str(), &status);
            EXPECT_NE(status.st_uid, 0u) << entry.path();
        }
        const std::vector<fs::path> left = rootsRecords();
        ASSERT_EQ(left.size(), 1u);
        EXPECT_NE(left.front(), record());
        EXPECT_EQ(readText(left.front()), "AC:SIMCTL0001\n");
        emptyEngineLogs();
        const Run next = run(update, settings);
        EXPECT_EQ(next.exitCode(), 0) << next.output << next.errors;
        EXPECT_TRUE(has(engineLogs(), resumedLine("AC:SIMCTL0001"))) << engineLogs();
        EXPECT_TRUE(allUpdated(defaultFleet));
        EXPECT_EQ(pausedInState(), std::vector<std::string>{});
        EXPECT_TRUE(leftAsPlanted(c));
        EXPECT_EQ(recordFiles(), std::vector<fs::path>{record()});
    }
}

// However many files another user leaves in root's sticky log folder, root's run holds no
// descriptor for each: under a limit of 64 open files it reads all 100, resumes what they name,
// updates and keeps its state, and so does the run after it. The files stay as planted.
TEST_F(HostInterrupt, AnyNumberOfAnotherUsersFilesInTheLogFolderLeavesRootsRunItsDescriptors)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "two users' runs need root";
    constexpr int planted = 100;
    const std::vector<std::string> settings = freshMachine(defaultFleet);
    fs::create_directories(logFolder());
    for (fs::path made = logFolder(); made != drives(); made = made.parent_path())
        ::lchown(made.c_str(), 0, 0);
    ::chmod(logFolder().c_str(), 01777);
    for (int file = 0; file < planted; ++file) {
        char name[64];
        std::snprintf(name, sizeof name, "PausedControllers-x%06d.txt", file);
        writeFile(logFolder() / name, "AC:SIMCTL0001\n");
    }
    runsAsRoot = true;
    for (const char *run : {"the first run", "the run after it"}) {
        SCOPED_TRACE(run);
        const Run result = this->run(update, settings, {{RLIMIT_NOFILE, 64}});
        EXPECT_EQ(result.exitCode(), 0) << result.errors;
        EXPECT_FALSE(has(result.output + result.errors, "Too many open files")) << result.output << result.errors;
        EXPECT_FALSE(has(result.output, "Not continuing with the flash")) << result.output;
        EXPECT_TRUE(allUpdated(defaultFleet));
        EXPECT_EQ(pausedInState(), std::vector<std::string>{});
        EXPECT_EQ(recordFiles().size(), std::size_t(planted)) << "root's own record is gone; the user's stay";
    }
}

// A line about records whose paths make it longer than a log line is logged as several lines, a
// path a line where needed: the engine log and the console show every path, and no line of the log
// holds its time stamp alone.
TEST_F(HostInterrupt, ALineAboutLongOrManyRecordPathsShowsEveryPath)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "another user's records need root";
    struct Case {
        const char *name;
        std::vector<std::string> files; // the user's records in root's sticky log folder
        std::string text;               // what each names
    };
    const std::string longName = "PausedControllers-" + std::string(255 - 22, 'x') + ".txt";
    const Case cases[] = {
        {"five records naming a controller that does not exist",
         {"PausedControllers-user1.txt", "PausedControllers-user2.txt", "PausedControllers-user3.txt",
          "PausedControllers-user4.txt", "PausedControllers-user5.txt"},
         "AC:GONE\n"},
        {"a record under a 255-byte name", {longName}, "AC:SIMCTL0001\n"},
    };
    runsAsRoot = true;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> settings = freshMachine(defaultFleet);
        fs::create_directories(logFolder());
        for (fs::path made = logFolder(); made != drives(); made = made.parent_path())
            ::lchown(made.c_str(), 0, 0);
        ::chmod(logFolder().c_str(), 01777);
        for (const std::string &file : c.files)
            writeFile(logFolder() / file, c.text);
        const Run result = run(update, settings);

        EXPECT_EQ(result.exitCode(), 0) << result.errors;
        const std::string log = engineLogs();
        for (const std::string &file : c.files) {
            const std::string path = (logFolder() / file).string();
            EXPECT_TRUE(has(log, path)) << path << "\n" << log;
            EXPECT_TRUE(has(result.output, path)) << path << "\n" << result.output;
        }
        std::istringstream lines(log);
        for (std::string line; std::getline(lines, line);)
            EXPECT_GT(line.size(), std::string_view("12:00:00.000  ").size()) << "a line that lost its text: " << line;
    }
}

// A record in the package folder that a run passes over (another user's link there, a run as root)
// is said once: the program folder and the current folder are one folder.
TEST_F(HostInterrupt, APassedOverRecordInThePackageFolderIsSaidOnce)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "another user's link needs root";
    const std::vector<std::string> settings = freshMachine(defaultFleet);
    const fs::path link = package() / "PausedControllers.txt";
    fs::create_symlink("/etc/hostname", link);
    ::lchown(link.c_str(), ordinaryUser, ordinaryUser);
    const Run result = runAs(true, settings);
    fs::remove(link);

    EXPECT_EQ(result.exitCode(), 0) << result.errors;
    // The run's sessions (the update, and the look at what the processors run after it) each read
    // the record: each says it once.
    const std::string log = engineLogs();
    const std::string passedOver = "The record of paused controllers " + link.string() + " is passed over: ";
    const std::string session = "Calling module init functions";
    std::size_t sessions = 0;
    for (std::size_t start = log.find(session); start != std::string::npos; ++sessions) {
        const std::size_t end = log.find(session, start + 1);
        const std::string text = log.substr(start, end == std::string::npos ? std::string::npos : end - start);
        EXPECT_EQ(text.find(passedOver), text.rfind(passedOver)) << text;
        EXPECT_NE(text.find(passedOver), std::string::npos) << text;
        start = end;
    }
    EXPECT_GE(sessions, 1u) << log;
}

// Where no engine log can be kept anywhere (the log folder is blocked and the package folder, which
// is the current folder, is read-only), the engine's lines go to the console: the flash's refusal is
// there once, with what lets the update go on after it.
TEST_F(HostInterrupt, TheFlashsRefusalIsSaidOnceWhereNoEngineLogIsKept)
{
    const std::vector<std::string> settings = freshMachine(defaultFleet);
    fs::create_directories(drives() / "C");
    giveToUser(drives() / "C");
    writeFile(drives() / "C" / "zovsystem", "in the way\n");
    fs::permissions(package(), fs::perms::owner_read | fs::perms::owner_exec);
    const Run result = run(update, settings);
    fs::permissions(package(), fs::perms::owner_all);

    EXPECT_EQ(result.exitCode(), 1) << result.errors;
    EXPECT_FALSE(fs::exists(package() / "Qev-Z7100.log"));
    const std::string console = result.output + result.errors;
    const std::string refusal = "Not continuing with the flash: the record of paused controllers";
    EXPECT_EQ(console.find(refusal), console.rfind(refusal)) << console;
    EXPECT_TRUE(saidThen(console,
                         "The controller's background activity is not paused.",
                         testsupport::aPlaceLetsItGoOn(logFolder().string())))
        << console;
}

// A user whose home does not exist (as the user database gives many service users) has no drive
// root that the record can be kept under: the refusal says the drive's folder cannot be made, and
// names the setting that lets the update go on; set, the update goes on.
TEST_F(HostInterrupt, ARefusalForAUserWithoutAHomeNamesTheDriveRootSetting)
{
    std::vector<std::string> settings = freshMachine(defaultFleet);
    settings.insert(settings.end(), {"HOME=/nonexistent", "KIVA_DRIVE_ROOT="});
    const Run homeless = run(update, settings);

    const std::string drives = "/nonexistent/.local/state/kiva/drives";
    EXPECT_EQ(homeless.exitCode(), 1) << homeless.errors;
    EXPECT_TRUE(has(homeless.output,
                    "Not continuing with the flash: the record of paused controllers cannot be written at its place: " +
                        drives + "/C/zovsystem/log/PausedControllers.txt: the folder /nonexistent cannot be made: "
                        "Permission denied. The controller's background activity is not paused.\n" +
                        testsupport::recordPurpose +
                        "the update goes on with the drive root setting KIVA_DRIVE_ROOT naming a folder that this "
                        "user can write (it is now " + drives +
                        "): every later run with that drive root looks for it there.\n"))
        << homeless.output;
    EXPECT_FALSE(has(homeless.output, "does not exist")) << homeless.output;
    EXPECT_FALSE(allUpdated(defaultFleet));

    settings.back() = "KIVA_DRIVE_ROOT=" + this->drives().string();
    const Run set = run(update, settings);
    EXPECT_EQ(set.exitCode(), 0) << set.errors;
    EXPECT_TRUE(allUpdated(defaultFleet));
}

// Where a run's home is not its own, the closing line carries the reason and the setting to give,
// also under "/s", where no log is read, and on a machine that runs the offered version already
// ("/e"): a home that does not exist (an installed host run as a service user), or another user's
// that was kept (su, setpriv). Without KIVA_STATE_FILE the state's place is under that home too.
TEST_F(HostInterrupt, ARunWhoseHomeIsNotItsOwnSaysWhichSettingToGive)
{
    const fs::path foreignHome = root() / "foreign-home";
    fs::create_directories(foreignHome);
    ::chmod(foreignHome.c_str(), 0555);
    const std::string missingDrives = "/nonexistent/.local/state/kiva/drives";
    const std::string foreignDrives = (foreignHome / ".local/state/kiva/drives").string();
    const auto stopped = [](const std::string &drives, const std::string &why, const std::string &versions) {
        return "kiva-update: the update failed: the flash stopped before a pause: the record of paused controllers "
               "cannot be written at its place: " + drives + "/C/zovsystem/log/PausedControllers.txt: " + why +
               "; the update goes on with the drive root setting KIVA_DRIVE_ROOT naming a folder that this user can "
               "write (it is now " + drives + "): every later run with that drive root looks for it there; " +
               versions + "\n";
    };
    const std::string older = "not every processor runs the offered version 2.14 (one or more still run 2.10)";
    struct Case {
        const char *name;
        std::vector<std::string> settings;
        bool updatedFirst;
        std::vector<std::string> options;
        int exitCode;
        std::string line;
    };
    const std::vector<std::string> silent = {"/s", "/i", "sample-sep-2.14.srec", "/t", "Qev26", "/v", "2.14"};
    std::vector<std::string> again = update;
    again.push_back("/e");
    const Case cases[] = {
        {"a home that does not exist", {"HOME=/nonexistent"}, false, silent, 1,
         stopped(missingDrives, "the folder /nonexistent cannot be made: Permission denied", older)},
        {"another user's home, on an updated machine", {"HOME=" + foreignHome.string()}, true, again, 1,
         stopped(foreignDrives, "the folder " + foreignHome.string() + "/.local cannot be made: Permission denied",
                 "the processors run the offered version 2.14")},
        {"a home that does not exist, and no state file", {"HOME=/nonexistent", "KIVA_STATE_FILE="}, false, silent, 2,
         "kiva-update: the state file /nonexistent/.local/state/kiva/fleet-state.json: the folder /nonexistent "
         "cannot be made: Permission denied; give KIVA_STATE_FILE and KIVA_DRIVE_ROOT naming places that this user "
         "can write, or run with this user's own HOME\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> settings = freshMachine(defaultFleet);
        if (c.updatedFirst)
            ASSERT_EQ(run(update, settings).exitCode(), 0);
        settings.insert(settings.end(), {"KIVA_DRIVE_ROOT=", "LSAN_OPTIONS=print_suppressions=0"});
        settings.insert(settings.end(), c.settings.begin(), c.settings.end());
        const Run result = run(c.options, settings);
        EXPECT_EQ(result.exitCode(), c.exitCode) << result.errors;
        EXPECT_TRUE(has(result.output + result.errors, c.line)) << result.output << result.errors;
        if (c.options == silent)
            EXPECT_EQ(result.errors, c.line);
    }
}

} // namespace

namespace {

// A shell command run as the ordinary user, with no group of root's.
void asOrdinaryUser(const std::string &command)
{
    const std::string line = "setpriv --reuid=65534 --regid=65534 --clear-groups sh -c '" + command + "'";
    ASSERT_EQ(std::system(line.c_str()), 0) << line;
}

} // namespace

// What another user who may write root's engine log does to it while root's run flashes, with ctl0
// paused: grows it to a terabyte, renames a file of its own over it, or appends to it, its lines
// made to rewrite a terminal's line. Root's run ends as it would with nothing planted: it updates
// every processor, resumes the controller, and its console shows the engine's own lines and none
// of the user's, nor any raw control byte. Two places where the user may write root's engine log:
// root's log folder in the user's drive root (as with the user's HOME or KIVA_DRIVE_ROOT), and the
// user's package folder, where root's log goes because the user's own log holds its place in root's
// sticky log folder.
TEST_F(HostInterrupt, WhatAnotherUserDoesToTheEngineLogNeverReachesRootsRun)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "two users' runs need root";
    const std::string forged = "\\033[2K\\rUpdated: forged by another user\\n";
    struct Case {
        const char *name;
        std::string command; // LOG stands for the engine log's path
    };
    const Case plants[] = {
        {"grown to a terabyte", "truncate -s 1T LOG"},
        {"a file of the user's renamed over it",
         "for i in $(seq 2000); do printf \"" + forged + "\"; done >LOG.forged && mv -f LOG.forged LOG"},
        {"appended to", "for i in $(seq 2000); do printf \"" + forged + "\"; done >>LOG"},
    };
    struct Layout {
        const char *name;
        std::function<void()> shape;
        fs::path log;
    };
    const Layout layouts[] = {
        {"root's log folder in the user's drive root", [] {}, engineLog()},
        {"root's sticky log folder, the log pushed into the user's package folder",
         [&] {
             fs::create_directories(logFolder());
             ::chmod(logFolder().c_str(), 01777);
             writeFile(engineLog(), "the user's own log\n");
         },
         package() / "Qev-Z7100.log"},
    };
    runsAsRoot = true;
    for (const Layout &layout : layouts) {
        for (const Case &c : plants) {
            SCOPED_TRACE(std::string(layout.name) + ", " + c.name);
            const std::vector<std::string> settings = freshMachine(defaultFleet);
            layout.shape();
            std::string command = c.command;
            for (std::size_t at; (at = command.find("LOG")) != std::string::npos;)
                command.replace(at, 3, layout.log.string());
            const Run result = runPlantingOnceCtl0Paused(settings, layout.log, [&] { asOrdinaryUser(command); });

            ASSERT_TRUE(WIFEXITED(result.status)) << "status " << result.status << ": " << result.errors;
            EXPECT_EQ(result.exitCode(), 0) << result.errors;
            EXPECT_TRUE(has(result.output, "Updated: the enclosure processors now run 2.14.\n")) << result.output;
            EXPECT_TRUE(has(result.output, "  log | ")) << result.output;
            EXPECT_TRUE(has(result.output, "Enabled Background activity and Hotplug events on controller"))
                << result.output;
            for (const std::string &text : {result.output, result.errors}) {
                EXPECT_FALSE(has(text, "forged")) << text;
                EXPECT_EQ(text.find_first_of("\x1b\r"), std::string::npos) << text;
            }
            EXPECT_TRUE(allUpdated(defaultFleet));
            EXPECT_EQ(pausedInState(), std::vector<std::string>{});
            EXPECT_FALSE(fs::exists(record()));
        }
    }
}
