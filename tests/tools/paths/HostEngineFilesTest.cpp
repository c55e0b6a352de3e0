#include "PathSandbox.h"

#include "tests/support/planted/UserPlants.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <cstdlib>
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

// Whether the console shows an engine log line (after its time stamp) that holds the text.
bool shownFromLog(const std::string &output, const std::string &text)
{
    for (std::size_t at = output.find("  log | "); at != std::string::npos; at = output.find("  log | ", at + 1)) {
        if (output.substr(at, output.find('\n', at) - at).find(text) != std::string::npos)
            return true;
    }
    return false;
}

// A link or a pipe that another user left where a log goes is never written, emptied, moved or
// waited on: the run goes on (the engine log and the debug log say where they could not go), this
// time and the next. Where the link takes the log folder's place, the record of paused controllers
// has no place either: the flash stops before the pause, this time and the next.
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
        bool flashes = true;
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
             linkOf65534 + instead,
         false},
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
        const std::string stopped = "Not continuing with the flash: the record of paused controllers cannot be "
                                    "written at its place: " +
                                    (logFolder() / "PausedControllers.txt").string() + ": the symbolic link " +
                                    logFolder().string() + linkOf65534;
        for (const char *outcome : expected) {
            SCOPED_TRACE(outcome);
            const HostRun result = run(update);
            EXPECT_EQ(result.exitCode, c.flashes ? 0 : 1) << result.output;
            EXPECT_TRUE(has(result.output, c.flashes ? outcome : stopped)) << result.output;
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

// Wherever the engine log had to go, the console shows its lines as they are written, and only
// this run's: a run that then finds nothing to update shows its own lines, not the update's.
TEST_F(HostEngineFiles, TheConsoleShowsTheEngineLogWhereverItHadToGo)
{
    const std::string instead = "; it is written to " + (package() / "Qev-Z7100.log").string() + " instead\n";
    const std::string noRecord = "Not continuing with the flash: the record of paused controllers";
    // Where the log folder takes no file, it takes no record of paused controllers either, and the
    // flash stops before its pause; the lines that say so are the engine log's too.
    struct Case {
        const char *name;
        std::function<void()> shape;
        const char *launcher;
        bool flashes;
    };
    const Case cases[] = {
        {"a file where the log folder should be",
         [&] {
             fs::remove(logFolder());
             plantFile(logFolder(), "in the way\n", 0);
         },
         "", false},
        {"a read-only log folder", [&] { ::chmod(logFolder().c_str(), 0555); }, asOtherUser, false},
        {"another user's log in a log folder that everybody may write",
         [&] {
             ::chmod(logFolder().c_str(), 01777);
             plantFile(logFolder() / "Qev-Z7100.log", "the user's own\n", otherUser, 0644);
         },
         "", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(drives());
        fs::remove_all(stateFile().parent_path());
        for (const char *log : {"Qev-Z7100.log", "zovsetup.log", "kivalog.txt"})
            fs::remove(package() / log);
        shareWithOtherUser();
        makeUsersLogFolder();
        c.shape();
        const HostRun first = run(update, "", c.launcher);
        EXPECT_EQ(first.exitCode, c.flashes ? 0 : 1) << first.output;
        EXPECT_TRUE(
            has(first.output, "The engine log " + (logFolder() / "Qev-Z7100.log").string() + " cannot be written: "))
            << first.output;
        EXPECT_TRUE(has(first.output, instead)) << first.output;
        EXPECT_TRUE(shownFromLog(first.output, "Inspecting Controller: ")) << first.output;
        EXPECT_EQ(shownFromLog(first.output, "Requesting SEP flash."), c.flashes) << first.output;
        EXPECT_EQ(shownFromLog(first.output, noRecord), !c.flashes) << first.output;
        EXPECT_EQ(has(first.output, "Updated: the enclosure processors now run 2.14.\n"), c.flashes) << first.output;

        const HostRun again = run(update, "", c.launcher);
        EXPECT_EQ(again.exitCode, c.flashes ? 0 : 1) << again.output;
        EXPECT_TRUE(shownFromLog(again.output, "Inspecting Controller: ")) << again.output;
        EXPECT_FALSE(shownFromLog(again.output, "Requesting SEP flash.")) << again.output;
        EXPECT_EQ(has(again.output, "Nothing to update: the installed version is the offered one.\n"), c.flashes)
            << again.output;
    }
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
         "The discovery report " + (closed / "report.xml").string() + " is written.\n"},
        {"a file that cannot be written in a folder that takes no new file", closed / "locked.xml", 0444, 2,
         "kiva-update: The discovery report " + (closed / "locked.xml").string() + " cannot be written: "},
        {"no file in a folder that takes no new file", closed / "new.xml", 0, 2,
         "kiva-update: The discovery report " + (closed / "new.xml").string() +
             " cannot be written: its folder takes no new file: Permission denied\n"},
        // Relative: taken from the package folder, where the engine runs.
        {"a name of 242 characters", std::string(242, 'r'), 0, 0,
         "The discovery report " + (package() / std::string(242, 'r')).string() + " is written.\n"},
        {"a name of 255 characters", std::string(255, 's'), 0, 0,
         "The discovery report " + (package() / std::string(255, 's')).string() + " is written.\n"},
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

// A relative name is taken from the package folder, not the folder the host started in: a package
// folder that takes no new file refuses it, naming the file there, and one that does gets it.
TEST_F(HostEngineFiles, ARelativeReportNameIsTakenFromThePackageFolder)
{
    shareWithOtherUser();
    const fs::path report = package() / "new.xml";
    ::chmod(package().c_str(), 0555);
    const HostRun refused = run("/d new.xml " + std::string(update), "", asOtherUser);
    ::chmod(package().c_str(), 0755);
    EXPECT_EQ(refused.exitCode, 2) << refused.output;
    EXPECT_TRUE(has(refused.output, "kiva-update: The discovery report " + report.string() +
                                        " cannot be written: its folder takes no new file: Permission denied\n"))
        << refused.output;
    EXPECT_FALSE(fs::exists(report));

    const HostRun written = run("/d new.xml " + std::string(update), "", asOtherUser);
    EXPECT_EQ(written.exitCode, 0) << written.output;
    EXPECT_TRUE(has(written.output, "The discovery report " + report.string() + " is written.\n")) << written.output;
    EXPECT_EQ(readText(report).rfind("<?xml", 0), 0u);
    EXPECT_FALSE(fs::exists(root() / "new.xml"));
}

// The report as one piece of the output: from its declaration to its last end tag; empty when the
// output holds none, or more than one.
std::string wholeReport(const std::string &output)
{
    const std::string end = "</quarn_rom_discovery>\n";
    const std::size_t start = output.find("<?xml");
    const std::size_t stop = output.find(end, start);
    if (start == std::string::npos || stop == std::string::npos || output.find("<?xml", start + 1) != std::string::npos)
        return {};
    return output.substr(start, stop + end.size() - start);
}

::testing::AssertionResult xmllintReads(const std::string &report, const fs::path &scratch)
{
    if (report.empty())
        return ::testing::AssertionFailure() << "no whole report";
    std::ofstream(scratch, std::ios::binary) << report;
    if (std::system(("xmllint --noout '" + scratch.string() + "'").c_str()) != 0)
        return ::testing::AssertionFailure() << "xmllint cannot read:\n" << report;
    return ::testing::AssertionSuccess();
}

// A report that "/d" names through the run's own standard output (/dev/stdout, /dev/fd/1 or
// /proc/self/fd/1) goes to what standard output is: a pipe gets one whole report in place, from a
// run as root and as a user; a file is replaced by the report; a terminal gets it in place, also
// the terminal of the user who started a run as root.
TEST_F(HostEngineFiles, AReportToStandardOutputReachesWhatItIs)
{
    shareWithOtherUser();
    const char *names[] = {"/dev/stdout", "/dev/fd/1", "/proc/self/fd/1"};
    for (const char *name : names) {
        SCOPED_TRACE(name);
        for (const std::string launcher : {"", asOtherUser}) {
            SCOPED_TRACE(launcher.empty() ? "as root, to a pipe" : "as a user, to a pipe");
            const HostRun piped = run(std::string("/d ") + name + " " + update, "", launcher);
            EXPECT_EQ(piped.exitCode, 0) << piped.output;
            EXPECT_TRUE(has(piped.output, std::string("The discovery report ") + name + " is written.\n"))
                << piped.output;
            EXPECT_TRUE(xmllintReads(wholeReport(piped.output), root() / "piped.xml"));
        }
        const fs::path file = root() / "stdout.txt";
        const HostRun toFile = run(std::string("/d ") + name + " " + update + " >'" + file.string() + "'");
        EXPECT_EQ(toFile.exitCode, 0) << readText(file);
        EXPECT_EQ(wholeReport(readText(file)), readText(file)) << "the file is replaced by the report";
        EXPECT_TRUE(xmllintReads(readText(file), root() / "file.xml"));

        for (const uid_t owner : {0u, otherUser}) {
            SCOPED_TRACE(owner == 0 ? "on root's terminal" : "on a user's terminal");
            const HostRun terminal = runOnTerminal(std::string("/d ") + name + " " + update, owner);
            EXPECT_EQ(terminal.exitCode, 0) << terminal.output;
            EXPECT_TRUE(has(terminal.output, std::string("The discovery report ") + name + " is written.\n"))
                << terminal.output;
            EXPECT_TRUE(xmllintReads(wholeReport(terminal.output), root() / "terminal.xml"));
        }
    }
}

// A "/d" name that the engine cannot carry exactly (a byte that is not UTF-8 reaches it as U+FFFD)
// is refused at the check, before anything runs, and no file is made; a name it carries is the file
// written.
TEST_F(HostEngineFiles, AReportNameThatIsNotUtf8IsRefusedAtTheCheck)
{
    const fs::path folder = root() / "reports";
    fs::create_directories(folder);
    const HostRun refused = run("/d '" + (folder / "r\xFF.xml").string() + "' " + update);
    EXPECT_EQ(refused.exitCode, 2) << refused.output;
    EXPECT_TRUE(has(refused.output, "kiva-update: The discovery report " + (folder / "r\xEF\xBF\xBD.xml").string() +
                                        " cannot be written: its name holds bytes that are not UTF-8"))
        << refused.output;
    EXPECT_TRUE(fs::is_empty(folder));
    EXPECT_FALSE(has(readText(stateFile()), "2.14")) << "flashed";

    const HostRun written = run("/d '" + (folder / "r\xC3\xA9.xml").string() + "' " + update);
    EXPECT_EQ(written.exitCode, 0) << written.output;
    EXPECT_TRUE(fs::is_regular_file(folder / "r\xC3\xA9.xml"));
}

// A FIFO beside the package descriptor whose name sorts before or after it is passed over, never
// opened: the package is the descriptor's, and the update runs.
TEST_F(HostEngineFiles, AnOddEntryBesideThePackageDescriptorIsPassedOver)
{
    shareWithOtherUser();
    for (const char *name : {"zv0.xml", "zvZ.xml"}) {
        SCOPED_TRACE(name);
        fs::remove(stateFile());
        plantPipe(package() / name);
        const HostRun result = run(update);
        EXPECT_EQ(result.exitCode, 0) << result.output;
        EXPECT_TRUE(has(result.output, "Updated: the enclosure processors now run 2.14.\n")) << result.output;
        EXPECT_TRUE(fs::is_fifo(package() / name));
        fs::remove(package() / name);
    }
}

// Where users may hard-link files they cannot write (fs.protected_hardlinks 0), a run as root
// writes no log through a hard link that a user made in a folder of theirs: the engine log, the
// session log and the debug log each leave the root-only file as it was, and the run goes on.
// Where users may not (1), the user cannot make the links. A user's own hard-linked log is written
// by the user's own run.
TEST_F(HostEngineFiles, RootWritesNoLogThroughAUsersHardLink)
{
    for (const bool linksProtected : {false, true}) {
        SCOPED_TRACE(linksProtected ? "fs.protected_hardlinks 1" : "fs.protected_hardlinks 0");
        UserPlants::HardLinkProtection setting(linksProtected);
        if (!setting.changed())
            GTEST_SKIP() << "fs.protected_hardlinks cannot be set here";
        fs::remove_all(drives());
        fs::remove_all(stateFile().parent_path());
        fs::remove(package() / "kivalog.txt");
        shareWithOtherUser();
        makeUsersLogFolder();
        const fs::path links[] = {logFolder() / "Qev-Z7100.log", logFolder() / "zovsetup.log", package() / "kivalog.txt"};
        std::vector<std::string> before;
        for (const fs::path &link : links) {
            const fs::path target = root() / ("root-only-" + link.filename().string());
            fs::remove(target);
            plantFile(target, "root only\n", 0, 0600);
            before.push_back(mark(target));
            const std::string made = std::string(asOtherUser) + " ln '" + target.string() + "' '" + link.string() + "'";
            EXPECT_EQ(std::system((made + " 2>/dev/null").c_str()) == 0, !linksProtected) << link;
        }
        const HostRun result = run(update);
        EXPECT_EQ(result.exitCode, 0) << result.output;
        EXPECT_TRUE(has(result.output, "Updated: the enclosure processors now run 2.14.\n")) << result.output;
        const std::string hardLink = " cannot be written: it is a hard link, in a folder that another user can write";
        EXPECT_EQ(has(result.output, "The engine log " + links[0].string() + hardLink), !linksProtected) << result.output;
        EXPECT_EQ(has(result.output, "The debug log kivalog.txt" + hardLink), !linksProtected) << result.output;
        for (std::size_t i = 0; i < std::size(links); ++i)
            EXPECT_EQ(mark(root() / ("root-only-" + links[i].filename().string())), before[i]) << links[i];
        if (linksProtected)
            continue;
        for (const fs::path &link : links)
            fs::remove(link);
        const fs::path own = userFolder() / "my.log";
        plantFile(logFolder() / "Qev-Z7100.log", "the user's\n", otherUser, 0644);
        ASSERT_EQ(std::system((std::string(asOtherUser) + " ln '" + (logFolder() / "Qev-Z7100.log").string() + "' '" +
                               own.string() + "'")
                                  .c_str()),
                  0);
        const HostRun byUser = run(update, "", asOtherUser);
        EXPECT_EQ(byUser.exitCode, 0) << byUser.output;
        EXPECT_FALSE(has(byUser.output, "The engine log ")) << byUser.output;
        EXPECT_GT(readText(own).size(), std::string("the user's\n").size()) << "the user's own log grew";
    }
}

} // namespace
