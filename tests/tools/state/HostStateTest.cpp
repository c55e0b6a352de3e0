#include "StateSandbox.h"

#include "tests/support/FileMark.h"

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>

namespace {

using namespace statesandbox;
using namespace std::chrono_literals;
using Revisions = std::map<std::string, std::string>;

// The built-in fleet after the update: both Qev26 processors of ctl0 run 2.14.
const Revisions updated = {{"box0/enc0/sep0", "3.00"}, {"ctl0/enc0/sep0", "2.14"}, {"ctl0/enc1/sep0", "2.14"}};
// A state written before any run flashed, in the form that earlier versions of the host wrote.
const char earlierState[] =
    R"({"sepFirmware": {"ctl0/enc0/sep0": "2.10", "ctl0/enc1/sep0": "2.10", "box0/enc0/sep0": "3.00"}, "detached": []})";
const Revisions notUpdated = {{"box0/enc0/sep0", "3.00"}, {"ctl0/enc0/sep0", "2.10"}, {"ctl0/enc1/sep0", "2.10"}};

// Two controllers, each with one Qev26 processor: the engine flashes one controller after the
// other, so a run can be stopped between the two activations.
const char twoControllers[] = R"({"controllers": [
  {"name": "ctl0", "board": "KOLVISH", "pci": {"bus": 3, "device": 0, "function": 0}, "slot": 1,
   "serialNumber": "SIMCTL001", "firmwareRevision": "2.50",
   "seps": [{"name": "ctl0/sep0", "number": 1, "productId": "Qev26", "firmwareRevision": "2.10", "port": "1E", "box": 2}]},
  {"name": "ctl1", "board": "KOLVISH", "pci": {"bus": 4, "device": 0, "function": 0}, "slot": 2,
   "serialNumber": "SIMCTL002", "firmwareRevision": "2.50",
   "seps": [{"name": "ctl1/sep0", "number": 1, "productId": "Qev26", "firmwareRevision": "2.10", "port": "1E", "box": 2}]}]})";

const char *signalName(int signal)
{
    return signal == SIGHUP ? "SIGHUP" : signal == SIGINT ? "SIGINT" : signal == SIGTERM ? "SIGTERM" : "SIGKILL";
}

class HostState : public StateSandbox {
protected:
    // Waits, a millisecond at a time and at most a minute, until the state shows the processors
    // at the revision; false when it never does.
    bool awaitState(const std::function<bool(const Revisions &)> &shown) const
    {
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        while (!shown(revisions())) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }
    static int nullOutput() { return ::open("/dev/null", O_WRONLY | O_CLOEXEC); }

    // Waits, a millisecond at a time and at most a minute, until the file holds the text.
    static bool awaitText(const fs::path &file, const std::string &text)
    {
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        while (!has(readText(file), text)) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }
    // The user's, when the tests run as root; made first where asked.
    static void giveToUser(const fs::path &path, bool make)
    {
        if (make)
            fs::create_directories(path);
        if (::geteuid() == 0)
            ::lchown(path.c_str(), ordinaryUser, ordinaryUser);
    }
    // Holds the user's lock of the log folder as a run that flashes holds it, so that a run started
    // now waits there, holding the state's lock, before it makes or saves the state. The descriptor
    // that holds it, -1 when it cannot.
    int holdLogFolder() const
    {
        const fs::path folder = drives() / "C" / "zovsystem" / "log";
        fs::create_directories(folder);
        for (fs::path made = folder; made != drives(); made = made.parent_path())
            giveToUser(made, false);
        const uid_t user = ::geteuid() == 0 ? ordinaryUser : ::geteuid();
        const fs::path lock = folder / ("kiva-update-" + std::to_string(user) + "-heldbytest.lock");
        writeFile(lock, "");
        ::chmod(lock.c_str(), 0600);
        const int held = ::open(lock.c_str(), O_RDONLY | O_CLOEXEC);
        return held >= 0 && ::flock(held, LOCK_EX) == 0 ? held : -1;
    }
};

// A reader that goes away after some lines never ends the run: the update finishes, the state keeps
// it, and the exit code says how it went.
TEST_F(HostState, AnOutputClosedAfterSomeLinesNeverEndsTheRun)
{
    for (const int lines : {0, 40, 150}) {
        SCOPED_TRACE(lines);
        std::filesystem::remove(stateFile());
        int pipe[2];
        ASSERT_EQ(::pipe2(pipe, O_CLOEXEC), 0);
        const pid_t host = start(update, pipe[1]);
        ::close(pipe[1]);
        std::FILE *reader = ::fdopen(pipe[0], "r");
        for (int line = 0; line < lines;) {
            const int c = std::fgetc(reader);
            if (c == EOF)
                break;
            line += c == '\n' ? 1 : 0;
        }
        std::fclose(reader);
        const int status = wait(host);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status << readText(errors());
        EXPECT_EQ(revisions(), updated);
    }
}

// A signal between the two controllers' activations: a closed terminal (SIGHUP) does not stop the
// flash; SIGINT and SIGTERM stop the run once the first controller's flash has ended and it is
// resumed, before the second controller (exit 1); SIGKILL ends it at once. The state shows exactly
// the processor that was activated, so the next run flashes only the other one.
TEST_F(HostState, ASignalAfterTheFirstActivationLeavesTheStateAsTheDevicesAre)
{
    writeFile(root() / "fleet.json", twoControllers);
    const std::string fleet = "KIVA_FLEET_FILE=" + (root() / "fleet.json").string();
    for (const int signal : {SIGHUP, SIGINT, SIGTERM, SIGKILL}) {
        SCOPED_TRACE(signalName(signal));
        std::filesystem::remove(stateFile());
        const int output = nullOutput();
        const pid_t host = start(update, output, {fleet});
        ::close(output);
        std::string first;
        ASSERT_TRUE(awaitState([&](const Revisions &shown) {
            for (const auto &[name, revision] : shown) {
                if (revision == "2.14")
                    first = name;
            }
            return !first.empty();
        })) << readText(errors());
        ASSERT_EQ(::kill(host, signal), 0);
        const int status = wait(host);
        if (signal == SIGHUP) {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status << readText(errors());
            EXPECT_EQ(revisions(), (Revisions{{"ctl0/sep0", "2.14"}, {"ctl1/sep0", "2.14"}}));
            continue;
        }
        if (signal == SIGKILL)
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "status " << status;
        else
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << "status " << status << readText(errors());
        const std::string second = first == "ctl0/sep0" ? "ctl1/sep0" : "ctl0/sep0";
        EXPECT_EQ(revisions(), (Revisions{{first, "2.14"}, {second, "2.10"}}));

        const StateSandbox::Run next = run(update, {fleet});
        EXPECT_EQ(next.exitCode(), 0) << next.errors;
        EXPECT_EQ(revisions(), (Revisions{{first, "2.14"}, {second, "2.14"}}));
    }
}

// Once both processors are activated, a run ended while it finishes and saves leaves both recorded.
TEST_F(HostState, ARunEndedAtItsSaveLeavesEveryActivationRecorded)
{
    for (const int signal : {SIGINT, SIGTERM, SIGKILL}) {
        SCOPED_TRACE(signalName(signal));
        std::filesystem::remove(stateFile());
        const int output = nullOutput();
        const pid_t host = start(update, output);
        ::close(output);
        ASSERT_TRUE(awaitState([](const Revisions &shown) { return shown == updated; })) << readText(errors());
        ::kill(host, signal);
        wait(host);
        EXPECT_EQ(revisions(), updated);
        EXPECT_EQ(leftBeside(), std::vector<std::string>{}) << "a save cut short is removed by the next save";
        EXPECT_EQ(run(update).exitCode(), 0);
        EXPECT_EQ(leftBeside(), std::vector<std::string>{});
    }
}

// Two runs on one state never flash at once, whatever each judges of the lock and whatever
// changes beside it while one holds it: a state not made yet, which two runs under different umasks
// would make with different modes; a state whose owner takes the group's write from it; a folder
// that an admin gives another group. The first run holds the lock while it waits for the log
// folder, before it makes or saves the state; the second, of the same user (so that it may make
// the lock right), is refused as busy, and the first then updates.
TEST_F(HostState, ARunHoldsTheLockWhateverChangesBesideIt)
{
    const fs::path otherDrives = root() / "other-drives";
    const fs::path stateFolder = stateFile().parent_path();
    struct Case {
        const char *name;
        std::optional<mode_t> state; // the state's mode before the first run; none: no state yet
        mode_t folder;
        mode_t firstUmask;
        mode_t secondUmask;
        std::function<void()> meanwhile;
        bool byRoot; // the change needs root
    };
    const Case cases[] = {
        {"no state yet, the runs under umasks 002 and 022", std::nullopt, 0755, 002, 022, [] {}, false},
        {"the state's owner takes the group's write from it", 0664, 0755, 022, 022,
         [&] { ::chmod(stateFile().c_str(), 0644); }, false},
        {"an admin gives the state's folder another group", 0644, 02775, 022, 022,
         [&] { ::chown(stateFolder.c_str(), static_cast<uid_t>(-1), ordinaryUser - 1); }, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.byRoot && ::geteuid() != 0)
            continue;
        fs::remove(stateFile());
        fs::remove(stateFile().string() + ".lock");
        fs::remove_all(drives() / "C");
        fs::remove_all(otherDrives);
        giveToUser(otherDrives, true);
        giveToUser(stateFolder, false);
        ::chmod(stateFolder.c_str(), c.folder);
        if (c.state) {
            writeFile(stateFile(), earlierState);
            ::chmod(stateFile().c_str(), *c.state);
        }
        const int logFolder = holdLogFolder();
        ASSERT_GE(logFolder, 0);
        const mode_t testsUmask = ::umask(c.firstUmask);
        const int output = nullOutput();
        const pid_t first = start(update, output, {"KIVA_STATE_LOCK_WAIT=60"});
        ::close(output);
        ::umask(testsUmask);
        const bool waits = awaitText(errors(), "another update holds the lock of the log folder");
        if (!c.state)
            EXPECT_FALSE(fs::exists(stateFile())) << "the first run holds the lock before it makes the state";
        c.meanwhile();
        ::umask(c.secondUmask);
        const StateSandbox::Run beside = run(update, {"KIVA_DRIVE_ROOT=" + otherDrives.string()});
        ::umask(testsUmask);
        ::close(logFolder);
        const int status = wait(first);

        EXPECT_TRUE(waits) << readText(errors());
        EXPECT_EQ(beside.exitCode(), 1) << beside.output << beside.errors;
        EXPECT_TRUE(has(beside.errors, "kiva-update: another update is running against the state " +
                                           stateFile().string() + "; try again when it has ended\n"))
            << beside.errors;
        EXPECT_FALSE(has(beside.output, "Requesting SEP flash")) << beside.output;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status << readText(errors());
        EXPECT_EQ(revisions(), updated);
    }
}

// A lock as earlier runs left it, which every user may open to read, is narrowed where it stands to
// those who may write the state, also on a file system that cannot exchange two names: never
// replaced, so a run that holds it goes on holding it. Another user who opened it while it let them
// and holds a read lock on it is no update: the run says what holds it rather than that an update
// runs. A run killed while it holds the lock leaves nobody holding it.
TEST_F(HostState, ALockAsEarlierRunsLeftItIsNarrowedWhereItStands)
{
    const fs::path lock = stateFile().string() + ".lock";
    for (const bool exchanges : {true, false}) {
        SCOPED_TRACE(exchanges ? "a file system that exchanges two names" : "one that cannot");
        writeFile(stateFile(), earlierState);
        writeFile(lock, "");
        ::chmod(lock.c_str(), 0644);
        const std::string before = testsupport::fileMark(lock.string());
        withoutExchange = !exchanges;
        const StateSandbox::Run result = run(update);
        withoutExchange = false;
        EXPECT_EQ(result.exitCode(), 0) << result.errors;
        EXPECT_EQ(revisions(), updated);
        EXPECT_EQ(testsupport::fileMark(lock.string()), before) << "the lock was replaced";
        EXPECT_EQ(fs::status(lock).permissions(), fs::perms::owner_read | fs::perms::owner_write);
        EXPECT_EQ(leftBeside(), std::vector<std::string>{});
    }

    writeFile(stateFile(), earlierState);
    ::chmod(lock.c_str(), 0644);
    const int reader = ::open(lock.c_str(), O_RDONLY | O_CLOEXEC);
    struct flock shared {};
    shared.l_type = F_RDLCK;
    ASSERT_EQ(::fcntl(reader, F_OFD_SETLK, &shared), 0);
    const StateSandbox::Run refused = run(update);
    ::close(reader);
    EXPECT_EQ(refused.exitCode(), 2) << refused.errors;
    EXPECT_TRUE(has(refused.errors, "kiva-update: the state's lock " + lock.string() +
                                        " is locked by a process that may only read it, not by an update; end that "
                                        "process, or remove the lock while no update runs\n"))
        << refused.errors;
    EXPECT_EQ(revisions(), notUpdated);

    const int logFolder = holdLogFolder();
    ASSERT_GE(logFolder, 0);
    const int output = nullOutput();
    const pid_t killed = start(update, output, {"KIVA_STATE_LOCK_WAIT=60"});
    ::close(output);
    EXPECT_TRUE(awaitText(errors(), "another update holds the lock of the log folder")) << readText(errors());
    ::kill(killed, SIGKILL);
    wait(killed);
    ::close(logFolder);
    const StateSandbox::Run next = run(update);
    EXPECT_EQ(next.exitCode(), 0) << next.errors;
    EXPECT_EQ(revisions(), updated);
}

// Fills the folder's file system: a file grown until the disk is full.
void fill(const std::filesystem::path &file)
{
    const int descriptor = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    const std::string block(512, 'x');
    while (::write(descriptor, block.data(), block.size()) > 0) {
    }
    ::close(descriptor);
}

// A state that cannot be saved, whatever the reason, is found by saving it before anything is sent
// to a device: exit 2 with the system's reason, the state as it was, nothing left beside it.
TEST_F(HostState, AStateThatCannotBeSavedIsRefusedBeforeAnythingIsFlashed)
{
    struct Case {
        const char *name;
        std::vector<Limit> limits;
        std::string reason;
    };
    const Case cases[] = {{"a file size limit", {{RLIMIT_FSIZE, 64}}, "File too large"}};
    const std::string refused =
        "kiva-update: the state cannot be saved, so nothing is flashed: " + stateFile().string() +
        ": cannot be written: ";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(stateFile(), earlierState);
        const StateSandbox::Run result = run(update, {}, c.limits);
        EXPECT_EQ(result.exitCode(), 2) << result.errors;
        EXPECT_TRUE(has(result.errors, refused + c.reason + "\n")) << result.errors;
        EXPECT_EQ(readText(stateFile()), earlierState);
        EXPECT_EQ(leftBeside(), std::vector<std::string>{});
    }

    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to mount a full file system for the state";
    Mount full(stateFile().parent_path());
    if (!full.tmpfs("size=64k"))
        GTEST_SKIP() << "mounting a small file system is not permitted here";
    ::chown(stateFile().parent_path().c_str(), ordinaryUser, ordinaryUser);
    writeFile(stateFile(), earlierState);
    fill(stateFile().parent_path() / "filler");
    const StateSandbox::Run result = run(update);
    EXPECT_EQ(result.exitCode(), 2) << result.errors;
    EXPECT_TRUE(has(result.errors, refused + "No space left on device\n")) << result.errors;
    EXPECT_FALSE(has(result.output, "Installed version:")) << "refused before discovery";
    EXPECT_EQ(readText(stateFile()), earlierState);
    EXPECT_EQ(leftBeside(), std::vector<std::string>{"filler"});
}

// The lines as they would be at any time: the line that dates the session, which the console gets
// where no engine log can be kept, differs between two runs a second apart.
std::string withoutSessionStart(const std::string &text)
{
    std::istringstream lines(text);
    std::string kept;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("Session started: ", 0) != 0)
            kept += line + '\n';
    }
    return kept;
}

// Short of descriptors, a run either updates and keeps the state, or ends before anything is
// flashed saying why, and ends the same way at every run under one limit: never a flash whose state
// is lost. Where the limit first lets the run reach the state's save, the save is what refuses it;
// from the limit that lets every save through, the run updates. The run's own threads (the reading
// of the records, the freeing of the one it set aside at its end) never take a descriptor that a
// save of the state needs.
TEST_F(HostState, ARunShortOfDescriptorsNeverFlashesWhatItCannotSave)
{
    // The undefined-behaviour checker needs descriptors of its own for its checks, and reports
    // false findings without them: under the sanitizers the host cannot run short of descriptors.
    if (KIVA_HOST_SANITIZED)
        GTEST_SKIP() << "the sanitizers need descriptors of their own";
    bool refusedAtTheSave = false;
    for (rlim_t descriptors = 5; descriptors <= 24; ++descriptors) {
        SCOPED_TRACE(descriptors);
        std::optional<StateSandbox::Run> first;
        for (int attempt = 0; attempt < 2; ++attempt) {
            writeFile(stateFile(), earlierState);
            const StateSandbox::Run result = run(update, {}, {{RLIMIT_NOFILE, descriptors}});
            if (first) {
                EXPECT_EQ(result.exitCode(), first->exitCode()) << result.errors;
                EXPECT_EQ(withoutSessionStart(result.errors), withoutSessionStart(first->errors));
            }
            first = result;
            if (result.exitCode() == 0) {
                EXPECT_EQ(revisions(), updated);
                continue;
            }
            EXPECT_FALSE(has(result.output, "Requesting SEP flash")) << result.output;
            EXPECT_EQ(revisions(), notUpdated);
            if (result.exitCode() == 1) {
                EXPECT_TRUE(has(result.output, "the record of paused controllers")) << result.output;
                EXPECT_TRUE(has(result.output, ": Too many open files")) << result.output;
                continue;
            }
            EXPECT_EQ(result.exitCode(), 2) << result.errors;
            EXPECT_TRUE(has(result.errors, "Too many open files")) << result.errors;
            refusedAtTheSave =
                refusedAtTheSave || has(result.errors, "the state cannot be saved, so nothing is flashed");
        }
    }
    EXPECT_TRUE(refusedAtTheSave);
    EXPECT_EQ(revisions(), updated) << "the run under the highest limit updates";
}

// Under "/s", a run short of descriptors says its one line on standard error, whatever the limit
// lets it reach: the logs that had to go elsewhere, or nowhere, are not said there beside it.
TEST_F(HostState, ASilentRunShortOfDescriptorsSaysOneLine)
{
    if (KIVA_HOST_SANITIZED)
        GTEST_SKIP() << "the sanitizers need descriptors of their own";
    std::vector<std::string> silent = update;
    silent.insert(silent.begin(), "/s");
    for (rlim_t descriptors = 5; descriptors <= 24; ++descriptors) {
        SCOPED_TRACE(descriptors);
        writeFile(stateFile(), earlierState);
        const StateSandbox::Run result = run(silent, {}, {{RLIMIT_NOFILE, descriptors}});
        EXPECT_EQ(result.output, "");
        if (result.exitCode() == 0) {
            EXPECT_EQ(result.errors, "");
            continue;
        }
        EXPECT_EQ(result.errors.rfind("kiva-update: ", 0), 0u) << result.errors;
        EXPECT_EQ(result.errors.find('\n'), result.errors.size() - 1) << result.errors;
        EXPECT_FALSE(has(result.errors, "cannot be made")) << result.errors;
    }
}

// A file that may not grow is a failed write, not the end of the run: where the flashed state is
// larger than the limit lets the file be, the run fails naming the state, which is whole.
TEST_F(HostState, AStateThatMayNotGrowAfterTheFlashFailsNamingIt)
{
    // A run with nothing to update saves the state there as the host writes it.
    writeFile(stateFile(), earlierState);
    ASSERT_EQ(run({"/i", "sample-sep-2.14.srec", "/t", "Qev22", "/v", "2.14"}).exitCode(), 0);
    const std::string before = readText(stateFile());
    ASSERT_EQ(revisions(), notUpdated);
    writeImage("longer.srec", "2.14.001");

    const StateSandbox::Run result =
        run({"/i", "longer.srec", "/t", "Qev26", "/v", "2.14"}, {}, {{RLIMIT_FSIZE, before.size()}});
    EXPECT_EQ(result.exitCode(), 1) << result.errors;
    EXPECT_TRUE(has(result.errors, "kiva-update: the machine's state was not saved: " + stateFile().string() +
                                       ": cannot be written: File too large\n"))
        << result.errors;
    EXPECT_EQ(readText(stateFile()), before);
    EXPECT_EQ(leftBeside(), std::vector<std::string>{});
}

// A revision that is not UTF-8 never stops a save: the state keeps its bytes, and the next run
// reads them back as what the processors run.
TEST_F(HostState, ARevisionThatIsNotUtf8IsKeptAsItsBytes)
{
    writeImage("odd.srec", "2.\xFF\xFE");
    const std::vector<std::string> odd = {"/i", "odd.srec", "/t", "Qev26", "/v", "2.14"};
    const StateSandbox::Run first = run(odd);
    EXPECT_EQ(first.exitCode(), 1) << first.errors;
    EXPECT_FALSE(has(first.errors, "json")) << first.errors;
    EXPECT_FALSE(has(first.errors, "not saved")) << first.errors;
    EXPECT_EQ(revisions(), (Revisions{{"box0/enc0/sep0", "3.00"},
                                      {"ctl0/enc0/sep0", R"({"textBytes":"322EFFFE"})"},
                                      {"ctl0/enc1/sep0", R"({"textBytes":"322EFFFE"})"}}));

    const StateSandbox::Run second = run(odd);
    EXPECT_NE(second.exitCode(), 2) << second.errors;
    EXPECT_FALSE(has(second.output, "Installed version:  2.10")) << second.output;
    EXPECT_TRUE(has(second.output, "Installed version:  2.")) << second.output;
}

// Under a real limit on the user's processes the host's own thread cannot start: the run ends
// before discovery, saying why, and no processor is activated.
TEST_F(HostState, AThreadThatCannotStartEndsTheRunSayingWhy)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root: the limit binds only an ordinary user";
    writeFile(stateFile(), earlierState);
    const StateSandbox::Run result = run(update, {}, {{RLIMIT_NPROC, 1}});
    EXPECT_EQ(result.exitCode(), 1) << result.errors;
    EXPECT_TRUE(has(result.errors, "kiva-update: the engine log cannot be followed: cannot start a thread: "
                                   "Resource temporarily unavailable\n"))
        << result.errors;
    EXPECT_EQ(revisions(), notUpdated);
}

} // namespace
