#include "PathSandbox.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace pathsandbox;

// The files that the engine writes under the host: its logs in the drive root, the debug log in
// the package folder, and the discovery report that "/d" names.
class HostEngineFiles : public PathSandbox {
protected:
    fs::path logFolder() const { return drives() / "C" / "zovsystem" / "log"; }
    // The user's drive root with its log folder, made by the user.
    void makeUsersLogFolder() const
    {
        fs::create_directories(logFolder());
        for (const fs::path &own : {drives(), drives() / "C", drives() / "C" / "zovsystem", logFolder()})
            ::chown(own.c_str(), otherUser, otherUser);
    }
    static void plantPipe(const fs::path &at)
    {
        ASSERT_EQ(::mkfifo(at.c_str(), 0666), 0) << at;
        ASSERT_EQ(::lchown(at.c_str(), otherUser, otherUser), 0) << at;
    }
};

const std::string linkOf65534 = " belongs to user 65534, neither this user nor root";

// A link or a pipe that another user left where a log goes is never written, emptied, moved or
// waited on: the run goes on (the engine log and the debug log say where they could not go), this
// time and the next.
TEST_F(HostEngineFiles, LogsNeverGoThroughWhatAnotherUserPlanted)
{
    const std::string engineLog = (logFolder() / "Qev-Z7100.log").string();
    const std::string instead = "; it is written to " + (package() / "Qev-Z7100.log").string() + " instead\n";
    const std::string debugLog = (package() / "kivalog.txt").string();
    struct Case {
        const char *name;
        std::function<void()> plant;
        std::vector<fs::path> planted;
        std::string line; // what standard error says; empty: nothing about the engine's files
    };
    const Case cases[] = {
        {"the engine log links to a root-only file",
         [&] { plantLink(secret(), engineLog, otherUser); },
         {secret(), engineLog},
         "The engine log " + engineLog + " cannot be written: the symbolic link " + engineLog + linkOf65534 +
             instead},
        {"the session log links to a root-only file",
         [&] { plantLink(secret(), logFolder() / "zovsetup.log", otherUser); },
         {secret(), logFolder() / "zovsetup.log"},
         ""},
        {"the log folder links to a folder with a full engine log",
         [&] {
             fs::remove(logFolder());
             plantLink(userFolder(), logFolder(), otherUser);
             plantFile(userFolder() / "Qev-Z7100.log", std::string(1048577, 'x'), otherUser, 0600);
             plantFile(userFolder() / "Qev-Z7100.log.old", "older", otherUser, 0600);
         },
         {userFolder() / "Qev-Z7100.log", userFolder() / "Qev-Z7100.log.old", logFolder()},
         "The engine log " + engineLog + " cannot be written: the symbolic link " + logFolder().string() +
             linkOf65534 + instead},
        {"the engine log is a pipe", [&] { plantPipe(engineLog); }, {engineLog},
         "The engine log " + engineLog + " cannot be written: it is not a regular file" + instead},
        {"the session log is a pipe", [&] { plantPipe(logFolder() / "zovsetup.log"); }, {logFolder() / "zovsetup.log"},
         ""},
        {"the debug log links to a root-only file", [&] { plantLink(secret(), debugLog, otherUser); },
         {secret(), debugLog},
         "The debug log kivalog.txt cannot be written: the symbolic link " + debugLog + linkOf65534 +
             "; this run keeps no debug log\n"},
        {"the debug log is a pipe", [&] { plantPipe(debugLog); }, {debugLog},
         "The debug log kivalog.txt cannot be written: it is not a regular file; this run keeps no debug log\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(drives());
        fs::remove_all(stateFile().parent_path());
        for (const fs::path &stale : {debugLog, (package() / "Qev-Z7100.log").string(), (package() / "zovsetup.log").string()})
            fs::remove(stale);
        shareWithOtherUser();
        makeUsersLogFolder();
        c.plant();
        std::vector<std::string> before;
        for (const fs::path &path : c.planted)
            before.push_back(mark(path));
        const char *expected[] = {"Updated: the enclosure processors now run 2.14.\n",
                                  "Nothing to update: the installed version is the offered one.\n"};
        for (const char *outcome : expected) {
            SCOPED_TRACE(outcome);
            const HostRun result = run(update);
            EXPECT_EQ(result.exitCode, 0) << result.output;
            EXPECT_TRUE(has(result.output, outcome)) << result.output;
            if (!c.line.empty())
                EXPECT_TRUE(has(result.output, c.line)) << result.output;
            EXPECT_FALSE(has(result.output, "cannot be written") && c.line.empty()) << result.output;
            for (std::size_t i = 0; i < c.planted.size(); ++i)
                EXPECT_EQ(mark(c.planted[i]), before[i]) << c.planted[i];
        }
    }
}

// A package file that is a pipe is never waited on, and is a package file that cannot be read
// (exit 2): a descriptor that is one is not passed over as a "zv*.xml" that holds no package.
TEST_F(HostEngineFiles, PackageFilesThatArePipesAreNotWaitedOn)
{
    shareWithOtherUser();
    struct Case {
        const char *name;
        int exitCode;
        std::string line;
    };
    const Case cases[] = {
        {"zvQev26.xml", 2, "kiva-update: The package file zvQev26.xml cannot be read"},
        {"install.xml", 2, "kiva-update: The package file install.xml cannot be read"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = package() / c.name;
        const std::string kept = readText(file);
        fs::remove(file);
        fs::remove(stateFile());
        fs::remove(stateFile().string() + ".lock");
        plantPipe(file);
        const HostRun result = run(update);
        EXPECT_EQ(result.exitCode, c.exitCode) << result.output;
        EXPECT_TRUE(has(result.output, c.line)) << result.output;
        EXPECT_TRUE(fs::is_fifo(file));
        fs::remove(file);
        std::ofstream(file, std::ios::binary) << kept;
    }
}

// The logs that a first run as root makes in a user's empty drive root, and the folders on the way,
// are the user's: the user's next run keeps its engine log where it belongs.
TEST_F(HostEngineFiles, LogsThatRootMakesInAUsersDriveRootStayTheUsers)
{
    shareWithOtherUser();
    const HostRun byRoot = run(update);
    EXPECT_EQ(byRoot.exitCode, 0) << byRoot.output;
    for (const fs::path &made : {drives() / "C", drives() / "C" / "zovsystem", logFolder(),
                                 logFolder() / "Qev-Z7100.log", logFolder() / "zovsetup.log"}) {
        SCOPED_TRACE(made);
        struct stat status {};
        ASSERT_EQ(::lstat(made.c_str(), &status), 0);
        EXPECT_EQ(status.st_uid, otherUser);
        EXPECT_EQ(status.st_gid, otherUser);
    }
    const std::uintmax_t before = fs::file_size(logFolder() / "Qev-Z7100.log");
    // A state of the user's own: only the logs are shared with root's run.
    const HostRun byUser = run(update, "KIVA_STATE_FILE='" + (userFolder() / "state.json").string() + "'", asOtherUser);
    EXPECT_EQ(byUser.exitCode, 0) << byUser.output;
    EXPECT_TRUE(has(byUser.output, "Updated: the enclosure processors now run 2.14.\n")) << byUser.output;
    EXPECT_FALSE(has(byUser.output, "The engine log ")) << byUser.output;
    EXPECT_GT(fs::file_size(logFolder() / "Qev-Z7100.log"), before);
}

// A "/d" report that another user shaped is refused before anything runs (exit 2, one line naming
// it and why), nothing is written or sent to them, and nothing is flashed, this time or the next.
TEST_F(HostEngineFiles, AReportPathAnotherUserShapedIsRefusedBeforeAnythingRuns)
{
    const fs::path report = sticky() / "report.xml";
    struct Case {
        const char *name;
        std::function<void()> plant;
        std::vector<fs::path> planted;
        std::string reason;
    };
    const Case cases[] = {
        {"another user's link to a root-only file", [&] { plantLink(secret(), report, otherUser); },
         {secret(), report}, "the symbolic link " + report.string() + linkOf65534},
        {"another user's file", [&] { plantFile(report, "the user's own", otherUser, 0644); }, {report},
         "it belongs to another user in a folder that others can write"},
        {"another user's pipe, read by them", [&] { plantPipe(report); }, {report},
         "the device or pipe belongs to another user"},
        {"root's link into a missing folder", [&] { plantLink(root() / "missing" / "report.xml", report, 0); },
         {report, root() / "missing"}, "the folder " + (root() / "missing").string() + " does not exist"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(report);
        c.plant();
        std::vector<std::string> before;
        for (const fs::path &path : c.planted)
            before.push_back(mark(path));
        const int reader = fs::is_fifo(report) ? ::open(report.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;
        for (int attempt = 0; attempt < 2; ++attempt) {
            SCOPED_TRACE(attempt);
            const HostRun result = run("/d " + report.string() + " " + update);
            EXPECT_EQ(result.exitCode, 2) << result.output;
            EXPECT_TRUE(has(result.output, "kiva-update: The discovery report " + report.string() +
                                               " cannot be written: " + c.reason + "\n"))
                << result.output;
            EXPECT_FALSE(has(readText(stateFile()), "2.14")) << "flashed";
            for (std::size_t i = 0; i < c.planted.size(); ++i)
                EXPECT_EQ(mark(c.planted[i]), before[i]) << c.planted[i];
        }
        if (reader >= 0) {
            char byte;
            EXPECT_LE(::read(reader, &byte, 1), 0) << "the user's pipe was sent the report";
            ::close(reader);
        }
    }
}

// The check says what the write will do. As a user: where the folder takes no new file, a report
// file that can be written gets the whole report in place; one that can be written neither way is
// refused before anything runs. Names of up to 255 characters are saved.
TEST_F(HostEngineFiles, AReportIsWrittenWhereTheCheckFoundItCouldBe)
{
    shareWithOtherUser();
    const fs::path closed = userFolder() / "closed";
    fs::create_directories(closed);
    ::chown(closed.c_str(), otherUser, otherUser);
    struct Case {
        const char *name;
        fs::path report;
        int mode; // of a report file there before the run; 0: none
        int exitCode;
        std::string line;
    };
    const Case cases[] = {
        {"a file that can be written in a folder that takes no new file", closed / "report.xml", 0644, 0,
         "The discovery report is written.\n"},
        {"a file that cannot be written in a folder that takes no new file", closed / "locked.xml", 0444, 2,
         "kiva-update: The discovery report " + (closed / "locked.xml").string() + " cannot be written: "},
        {"no file in a folder that takes no new file", closed / "new.xml", 0, 2,
         "kiva-update: The discovery report " + (closed / "new.xml").string() +
             " cannot be written: its folder takes no new file: Permission denied\n"},
        // Relative: taken from the package folder, where the engine runs.
        {"a name of 242 characters", std::string(242, 'r'), 0, 0, "The discovery report is written.\n"},
        {"a name of 255 characters", std::string(255, 's'), 0, 0, "The discovery report is written.\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ::chmod(closed.c_str(), 0755);
        if (c.mode != 0)
            plantFile(c.report, "an earlier report, longer than the new one" + std::string(8192, '.'), otherUser,
                      static_cast<mode_t>(c.mode));
        ::chmod(closed.c_str(), 0555);
        struct stat earlier {};
        ::stat(c.report.c_str(), &earlier);
        const HostRun result = run("/d " + c.report.string() + " " + update, "", asOtherUser);
        EXPECT_EQ(result.exitCode, c.exitCode) << result.output;
        EXPECT_TRUE(has(result.output, c.line)) << result.output;
        if (c.exitCode != 0)
            continue;
        const fs::path written = c.report.is_absolute() ? c.report : package() / c.report;
        const std::string text = readText(written);
        EXPECT_EQ(text.rfind("<?xml", 0), 0u) << text;
        EXPECT_FALSE(has(text, "earlier")) << text;
        struct stat now {};
        ::stat(written.c_str(), &now);
        if (c.mode != 0)
            EXPECT_EQ(now.st_ino, earlier.st_ino) << "written in place";
        EXPECT_EQ(now.st_uid, otherUser);
    }
    ::chmod(closed.c_str(), 0755);
}

} // namespace
