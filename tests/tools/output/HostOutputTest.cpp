#include "OutputSandbox.h"

#include "tests/support/PausedControllerLines.h"
#include "tests/support/SmallFileSystem.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

using namespace outputsandbox;

const char *const hostLines[] = {"Component:", "Install status:", "  log |", "Updated:"};

// With its standard streams closed, the host's output goes nowhere: no file that the run writes
// takes descriptor 0, 1 or 2, so no log receives what is meant for the screen (nor, read back by the
// log follower, grows without end), and the update runs as it would.
TEST_F(OutputSandbox, ClosedStandardStreamsNeverLandInAFile)
{
    struct Case {
        const char *name;
        std::string redirections;
        bool sessionLogRefused; // no place takes the session log: the engine log is the first file
        std::string err;
    };
    const Case cases[] = {
        {"input and output closed", "<&- >&-", false,
         "Standard output cannot be written: Bad file descriptor; what the run shows there is lost\n"},
        {"all three closed", "<&- >&- 2>&-", false, ""},
        {"all three closed, no session log", "<&- >&- 2>&-", true, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(drives());
        fs::remove_all(stateFile().parent_path());
        fs::remove_all(package() / "zovsetup.log");
        fs::create_directories(logFolder());
        fs::create_directories(stateFile().parent_path());
        if (c.sessionLogRefused) {
            fs::create_directories(logFolder() / "zovsetup.log");
            fs::create_directories(package() / "zovsetup.log");
        }
        giveToUser(root());
        const HostRun result = run(update, {"", "", c.redirections});
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_TRUE(has(readText(stateFile()), "2.14")) << "the update ran and was kept";
        if (!c.err.empty()) {
            EXPECT_EQ(count(result.err, c.err), 1u) << result.err;
        }
        for (const fs::path &log : {logFolder() / "Qev-Z7100.log", logFolder() / "zovsetup.log"}) {
            SCOPED_TRACE(log.string());
            if (!fs::is_regular_file(log))
                continue;
            EXPECT_LT(fs::file_size(log), 64u * 1024u);
            const std::string text = readText(log);
            for (const char *line : hostLines)
                EXPECT_FALSE(has(text, line)) << line;
        }
    }
}

// Standard output that cannot be written loses what the run shows, and says so once on standard
// error with the system's reason; the update runs as it would, and the exit code still tells how.
TEST_F(OutputSandbox, OutputThatCannotBeWrittenIsSaidOnce)
{
    std::ofstream(root() / "refusing-fleet.json")
        << R"({"controllers": [{"name": "ctl0", "board": "KOLVISH", "pci": {"bus": 3, "device": 0, "function": 0},
              "slot": 1, "serialNumber": "SIMCTL001", "firmwareRevision": "2.50",
              "seps": [{"number": 1, "productId": "Qev26", "firmwareRevision": "2.10", "imageFormat": "binary"}]}]})";
    int unread[2];
    ASSERT_EQ(::pipe(unread), 0);
    ::close(unread[0]);
    const std::string noReader = ">&" + std::to_string(unread[1]);
    struct Case {
        const char *name;
        std::string options;
        Surroundings surroundings;
        int exitCode;
        std::string reason;
        std::string line; // the host's own line, when it has one
    };
    const Case cases[] = {
        {"a full device", update, {"", "", ">/dev/full"}, 0, "No space left on device", ""},
        {"closed", update, {"", "", ">&-"}, 0, "Bad file descriptor", ""},
        {"a pipe that nobody reads", update, {"", "trap '' PIPE;", noReader}, 0, "Broken pipe", ""},
        {"help to a full device", "/h", {"", "", ">/dev/full"}, 0, "No space left on device", ""},
        {"an image that cannot be used",
         "/i missing.srec /t Qev26 /v 2.14",
         {"", "", ">/dev/full"},
         2,
         "No space left on device",
         "kiva-update: The ROM image " + (package() / "missing.srec").string() +
             " cannot be used: No such file or directory"},
        {"an update that fails",
         update,
         {"KIVA_FLEET_FILE='" + (root() / "refusing-fleet.json").string() + "'", "", ">/dev/full"},
         1,
         "No space left on device",
         "kiva-update: the update failed"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(stateFile().parent_path());
        fs::create_directories(stateFile().parent_path());
        giveToUser(root());
        const HostRun result = run(c.options, c.surroundings);
        EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(count(result.err, "Standard output cannot be written"), 1u) << result.err;
        EXPECT_TRUE(has(result.err, "Standard output cannot be written: " + c.reason + ";")) << result.err;
        if (!c.line.empty()) {
            EXPECT_TRUE(has(result.err, c.line)) << result.err;
        }
        if (c.exitCode == 0 && c.options == update) {
            EXPECT_TRUE(has(readText(stateFile()), "2.14")) << "the update ran and was kept";
        }
    }
    ::close(unread[1]);
}

// "/s" shows nothing on standard output, neither the engine log nor the host's lines, whatever
// the run does; a run that is refused or fails still says its one line on standard error, and the
// exit code tells how it went.
TEST_F(OutputSandbox, ASilentRunShowsNothingOnStandardOutput)
{
    std::ofstream(root() / "refusing-fleet.json")
        << R"({"controllers": [{"name": "ctl0", "board": "KOLVISH", "pci": {"bus": 3, "device": 0, "function": 0},
              "slot": 1, "serialNumber": "SIMCTL001", "firmwareRevision": "2.50",
              "seps": [{"number": 1, "productId": "Qev26", "firmwareRevision": "2.10", "imageFormat": "binary"}]}]})";
    giveToUser(root());
    struct Case {
        const char *name;
        std::string options;
        std::string environment;
        int exitCode;
        std::string line; // the host's one line on standard error, when it has one
    };
    const Case cases[] = {
        {"an update", std::string("/s ") + update, "", 0, ""},
        {"nothing to update", std::string(update) + " /s", "", 0, ""},
        {"a listing", std::string("/s /q ") + update, "", 0, ""},
        {"an image that cannot be used", "/s /i missing.srec /t Qev26 /v 2.14", "", 2,
         "kiva-update: The ROM image " + (package() / "missing.srec").string() +
             " cannot be used: No such file or directory\n"},
        {"an update that fails", std::string("/s ") + update,
         "KIVA_FLEET_FILE='" + (root() / "refusing-fleet.json").string() + "' KIVA_STATE_FILE='" +
             (root() / "state" / "refusing-state.json").string() + "'",
         1,
         "kiva-update: the update failed: not every processor runs the offered version 2.14 (one or more still run "
         "2.10); see the engine log\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const HostRun result = run(c.options, {c.environment, "", ""});
        EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(count(result.err, "kiva-update:"), c.line.empty() ? 0u : 1u) << result.err;
        EXPECT_TRUE(has(result.err, c.line)) << result.err;
    }
    EXPECT_TRUE(has(readText(stateFile()), "2.14")) << "the silent update ran and was kept";
}

// Holds a file's lock as another run would, whichever kind of lock the host takes on it.
class HeldLock {
public:
    explicit HeldLock(const fs::path &file) : descriptor_(::open(file.c_str(), O_RDWR | O_CLOEXEC))
    {
        struct flock whole {};
        whole.l_type = F_WRLCK;
        whole.l_whence = SEEK_SET;
        held_ = descriptor_ >= 0 && ::flock(descriptor_, LOCK_EX | LOCK_NB) == 0 &&
                ::fcntl(descriptor_, F_OFD_SETLK, &whole) == 0;
    }
    ~HeldLock()
    {
        if (descriptor_ >= 0)
            ::close(descriptor_);
    }
    HeldLock(const HeldLock &) = delete;
    HeldLock &operator=(const HeldLock &) = delete;
    bool held() const { return held_; }

private:
    int descriptor_;
    bool held_ = false;
};

// Under "/s" standard error holds the run's one line: a refusal or a failure says exactly its
// "kiva-update:" line, naming the reason, and a run that ends well says nothing there. What else a
// run meets (a wait for another run, a log that has to go elsewhere, a debug log that the package
// folder of an installed host does not take) is left to the engine log.
TEST_F(OutputSandbox, ASilentRunSaysOnlyItsOneLineOnStandardError)
{
    const std::string silentUpdate = std::string("/s ") + update;
    const fs::path stateLock = stateFile().string() + ".lock";
    const fs::path folderLock = logFolder() / ("kiva-update-" + std::to_string(asRoot() ? ordinaryUser : ::geteuid()) +
                                               "-heldbyanotherrun.lock");
    const fs::path record = logFolder() / "PausedControllers.txt";
    struct Case {
        const char *name;
        std::string options;
        fs::path held;          // a lock that another run holds
        fs::path readOnly;      // a folder the user may not write
        int exitCode;
        std::string line;       // all that standard error says
    };
    const Case cases[] = {
        {"an installed host's package folder", silentUpdate, {}, package(), 0, ""},
        {"the state's lock held", silentUpdate, stateLock, {}, 1,
         "kiva-update: another update is running against the state " + stateFile().string() +
             "; try again when it has ended\n"},
        {"the log folder's lock held", silentUpdate, folderLock, {}, 1,
         "kiva-update: another update keeps its record of paused controllers in the log folder " +
             logFolder().string() + "; try again when it has ended\n"},
        {"options that cannot be used, /s after the one refused", "/i sample-sep-2.14.srec /t Qev26 /v 2.x /s", {},
         {}, 2,
         "kiva-update: /v2.x is not a version: digits with at most one point. The firmware update options are not "
         "valid. Run with /h to see them.\n"},
        {"a log folder that takes no file", silentUpdate, {}, logFolder(), 1,
         "kiva-update: the update failed: the flash stopped before a pause: the record of paused controllers cannot "
         "be written at its place: " + record.string() + ": Permission denied; the update goes on once the folder " +
             logFolder().string() + " takes it: every later run looks for it there; not every processor runs the "
             "offered version 2.14 (one or more still run 2.10)\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(stateFile().parent_path());
        fs::create_directories(stateFile().parent_path());
        fs::remove_all(drives());
        fs::create_directories(logFolder());
        if (!c.held.empty()) {
            std::ofstream(c.held).flush();
            ::chmod(c.held.c_str(), 0600);
        }
        giveToUser(root());
        std::optional<HeldLock> held;
        if (!c.held.empty()) {
            held.emplace(c.held);
            ASSERT_TRUE(held->held());
        }
        if (!c.readOnly.empty())
            fs::permissions(c.readOnly, fs::perms::owner_read | fs::perms::owner_exec);
        const HostRun result =
            run(c.options, {"KIVA_STATE_LOCK_WAIT=1 LSAN_OPTIONS=print_suppressions=0", "", ""});
        if (!c.readOnly.empty())
            fs::permissions(c.readOnly, fs::perms::owner_all);
        EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, c.line);
    }
}

// A log whose writes fail past a file-size limit or on a full disk is said once, with the system's
// reason, and the update runs on to its usual end; on a full disk the record of paused controllers
// cannot be kept in the log folder, where every later run looks for it, and the flash stops before
// it pauses anything, saying why and which folder must take it on the console, whether the package
// folder could take the record or not: a later run from another package folder would not find it
// there.
TEST_F(OutputSandbox, LogsThatCannotBeWrittenAreSaidOnce)
{
    const std::string engineLog = (logFolder() / "Qev-Z7100.log").string();
    const std::string sessionLog = (logFolder() / "zovsetup.log").string();
    {
        SCOPED_TRACE("a file-size limit below the engine log's length");
        const HostRun result = run(update, {"", "ulimit -f 8; trap '' XFSZ;", ""});
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_TRUE(has(result.out, "Updated: the enclosure processors now run 2.14.\n")) << result.out;
        EXPECT_EQ(count(result.err, "cannot be written"), 1u) << result.err;
        EXPECT_TRUE(has(result.err, "The engine log " + engineLog +
                                        " cannot be written: File too large; the run goes on without it\n"))
            << result.err;
    }
    SCOPED_TRACE("a full drive root");
    fs::remove_all(stateFile().parent_path());
    fs::remove_all(drives());
    fs::create_directories(drives());
    const testsupport::SmallFileSystem disk(drives(), 256 * 1024);
    if (!disk.problem().empty())
        GTEST_SKIP() << disk.problem();
    fs::create_directories(logFolder());
    fs::create_directories(stateFile().parent_path());
    std::ofstream(engineLog).flush();
    std::ofstream(sessionLog).flush();
    giveToUser(root());
    disk.fill();
    for (const bool packageWritable : {true, false}) {
        SCOPED_TRACE(packageWritable ? "the package folder could take the record" : "the package folder is read-only");
        fs::remove_all(stateFile().parent_path());
        fs::create_directories(stateFile().parent_path());
        giveToUser(root());
        fs::permissions(package(), packageWritable ? fs::perms::all : fs::perms::owner_read | fs::perms::owner_exec);
        const HostRun result = run(update);
        fs::permissions(package(), fs::perms::all);
        EXPECT_EQ(count(result.err, "cannot be written: "), 2u) << result.err;
        EXPECT_TRUE(has(result.err, "kiva-update: the update failed: the flash stopped before a pause: the record of "
                                    "paused controllers cannot be written at its place: " +
                                        (logFolder() / "PausedControllers.txt").string() +
                                        ": No space left on device; "))
            << result.err;
        for (const std::string &log : {"The engine log " + engineLog, "The session log " + sessionLog})
            EXPECT_TRUE(
                has(result.err, log + " cannot be written: No space left on device; the run goes on without it\n"))
                << result.err;
        EXPECT_FALSE(fs::exists(package() / "PausedControllers.txt"));
        EXPECT_EQ(result.exitCode, 1) << result.err;
        EXPECT_TRUE(has(result.out, "Not continuing with the flash: the record of paused controllers cannot be "
                                    "written at its place: " +
                                        (logFolder() / "PausedControllers.txt").string() +
                                        ": No space left on device. The controller's background activity is not "
                                        "paused.\n" +
                                        testsupport::aPlaceLetsItGoOn(logFolder().string()) + "\n"))
            << result.out;
    }
}

} // namespace
