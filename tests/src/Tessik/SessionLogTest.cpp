/*
 * Runs the engine against a temporary drive root and checks the two logs it leaves, zovsetup.log
 * and Qev-Z7100.log: their text, the folder they land in, when the second is set aside and who
 * owns them. A test first settles the SYSTEMDRIVE variable and the files on disk where they matter
 * to it, then takes an engine from freshEngine, runs it and reads the logs back. The clock starts
 * at a fixed time, so that logged times can be predicted. PellisComponent::destroy closes the
 * session, and comes before the check wherever the closing lines count.
 */
#include "EngineTestSupport.h"

#include "tests/support/planted/UserPlants.h"

#include "foundation/RecordingClock.h"
#include "foundation/Time.h"
#include "platform/files/FilesControl.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using EngineTest::freshEngine;
using EngineTest::readFile;
using EngineTest::splitLines;
using UserPlants::Snapshot;

// 14 Dec 2026 15:30:00 UTC.
const Common::Clock::WallTime sessionStart = Common::Clock::WallTime(std::chrono::seconds(1797262200));

// The expected times are formatted here rather than spelled out, because "%c" and the local time
// depend on the locale and the time zone of the machine.
std::string localText(const char *format)
{
    const std::tm local = Common::time::toLocalTime(std::chrono::system_clock::to_time_t(sessionStart));
    char text[100];
    // strftime returns the length without the terminator, which is the count the string needs; a
    // text that did not fit into the buffer would give 0 and so an empty string.
    return std::string(text, std::strftime(text, sizeof text, format, &local));
}

// googletest builds a new fixture for every test, so no log is carried over from one test to the
// next through the drive root.
class SessionLog : public testing::Test {
protected:
    // A drive letter becomes a folder below the root: C:\zovsystem\log is found at
    // /C/zovsystem/log/ there. The closing slash lets a file name be appended directly.
    std::string logFolder() const { return root.path() + "/C/zovsystem/log/"; }

    files::control::TemporaryDriveRoot root;
    Common::RecordingClock clock{sessionStart};
};

TEST_F(SessionLog, StartsWithTheBannerTheCommandLineAndTheTargets)
{
    // Without the variable the logs go to drive C, where logFolder looks.
    unsetenv("SYSTEMDRIVE");
    TessikFlash &engine = freshEngine();
    testing::internal::CaptureStdout();
    // With image, target and version given, init answers 0; the shorter command lines of the other
    // tests answer 4, and their logs are written all the same.
    ASSERT_EQ(EngineTest::init(engine, {"/i", "rom.bin", "/t", "Qev22", "/v", "2.14"}), 0);
    const std::string shown = testing::internal::GetCapturedStdout();

    const std::vector<std::string> lines = splitLines(readFile(logFolder() + "zovsetup.log"));
    const std::vector<std::string> expected = {
        std::string(77, '='),
        "Session started: " + localText("%c"),
        "Qev Firmware Flash Engine",
        "Flash Engine Version 1.0.0.8 - Build local - Jan 18 2012 06:13:21",
        "Copyright Quarn. All rights reserved.",
        "",
        "Command line: C:\\tools\\flash.exe /i rom.bin /t Qev22 /v 2.14",
        "Target: \"Qev22\"",
    };
    // The whole list is compared, so an extra, missing or reordered line fails too.
    EXPECT_EQ(lines, expected);
    // The console gets the banner and the target, without the rule, the start time and the command
    // line that the log has.
    EXPECT_EQ(shown, "Qev Firmware Flash Engine\n"
                     "Flash Engine Version 1.0.0.8 - Build local - Jan 18 2012 06:13:21\n"
                     "Copyright Quarn. All rights reserved.\n\n"
                     "Target: \"Qev22\"\n");
    EXPECT_NE(readFile(logFolder() + "Qev-Z7100.log").find("Session started: " + localText("%c")), std::string::npos);
    EXPECT_EQ(engine.getProgramFolder(), "C:\\tools\\");
    EXPECT_EQ(engine.getProgramName(), "flash");
}

TEST_F(SessionLog, SilentKeepsTheConsoleEmptyAndTheLogFull)
{
    TessikFlash &engine = freshEngine();
    testing::internal::CaptureStdout();
    ASSERT_EQ(EngineTest::init(engine, {"/q", "/s", "/t", "Qev22", "/t", "Qev26"}), 4);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    const std::vector<std::string> lines = splitLines(readFile(logFolder() + "zovsetup.log"));
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[2], "Qev Firmware Flash Engine");
    EXPECT_EQ(lines[7], "Targets: \"Qev22\" \"Qev26\"");
}

TEST_F(SessionLog, NoTargetGivesTheTargetsWordAlone)
{
    TessikFlash &engine = freshEngine();
    ASSERT_EQ(EngineTest::init(engine, {"/q", "/s"}), 4);
    // The plural word stands for no target as it does for two; only a single target is announced
    // as "Target:".
    EXPECT_EQ(splitLines(readFile(logFolder() + "zovsetup.log")).back(), "Targets:");
}

TEST_F(SessionLog, ClosingTheSessionWritesItsLastLines)
{
    TessikFlash &engine = freshEngine();
    ASSERT_EQ(EngineTest::init(engine, {"/q", "/s"}), 4);
    // The closing lines are written when the session is destroyed, so this must come before the
    // log is read.
    PellisComponent::destroy();
    const std::vector<std::string> lines = splitLines(readFile(logFolder() + "zovsetup.log"));
    // The index size() - 2 is unsigned and would wrap around for a log of fewer than two lines.
    ASSERT_GE(lines.size(), 2u);
    // The completion time equals the start time because nothing in this test moves the clock.
    EXPECT_EQ(lines[lines.size() - 2], "Session completed: " + localText("%c"));
    EXPECT_EQ(lines.back(), std::string(77, '='));
}

TEST_F(SessionLog, TheProgramPathSplitsIntoFolderAndName)
{
    struct Case {
        const char *path;
        const char *folder;
        const char *name;
    };
    // The folder keeps its last backslash or colon, and the name loses only its last extension:
    // "C:flash.tar.gz" splits into "C:" and "flash.tar".
    const Case cases[] = {
        {"C:\\Program Files\\flash.exe", "C:\\Program Files\\", "flash"},
        {"flash.exe", "", "flash"},
        {"C:flash.tar.gz", "C:", "flash.tar"},
        {"flash", "", "flash"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        TessikFlash &engine = freshEngine();
        engine.setSilent(true);
        const char *arguments[] = {c.path};
        // Only the program path is passed, and the result of the run is left unchecked: the split
        // is all that counts here.
        engine.run("1", 1, arguments);
        EXPECT_EQ(engine.getProgramFolder(), c.folder);
        EXPECT_EQ(engine.getProgramName(), c.name);
    }
}

TEST_F(SessionLog, TheSystemDriveVariableNamesTheFolderAndTheProgramFolderIsTheFallback)
{
    setenv("SYSTEMDRIVE", "D:", 1);
    TessikFlash &engine = freshEngine();
    ASSERT_EQ(EngineTest::init(engine, {"/q", "/s"}), 4);
    EXPECT_TRUE(std::filesystem::exists(root.path() + "/D/zovsystem/log/zovsetup.log"));

    // A system folder that cannot be made: the logs go beside the program.
    setenv("SYSTEMDRIVE", "C:\\missing\\deeper", 1);
    // The program's own folder has to exist for the fallback, while neither level of
    // C:\missing\deeper is made.
    std::filesystem::create_directories(root.path() + "/E/bin");
    TessikFlash &second = freshEngine();
    second.setSilent(true);
    const char *arguments[] = {"E:\\bin\\flash.exe"};
    second.run("1", 1, arguments);
    EXPECT_TRUE(std::filesystem::exists(root.path() + "/E/bin/zovsetup.log"));
    // This run passes no options and does not go through EngineTest::init; its engine log is
    // called QevFlash.log, not Qev-Z7100.log.
    EXPECT_TRUE(std::filesystem::exists(root.path() + "/E/bin/QevFlash.log"));
    // The environment belongs to the process and outlasts the test, so a value left here would
    // send the logs of later tests to another folder.
    unsetenv("SYSTEMDRIVE");
}

TEST_F(SessionLog, TheEngineLogIsSetAsideOnlyWhenItHoldsMoreThanOneMebibyte)
{
    struct Case {
        const char *name;
        std::uintmax_t size;
        bool rotated;
    };
    // The limit itself still fits: 1024 * 1024 = 1,048,576 bytes stay in place, and one byte more
    // is set aside.
    const Case cases[] = {
        {"exactly 1,048,576 bytes", 1048576, false},
        {"1,048,577 bytes", 1048577, true},
    };
    unsetenv("SYSTEMDRIVE");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(root.path() + "/C");
        std::filesystem::create_directories(logFolder());
        const std::string log = logFolder() + "Qev-Z7100.log";
        // The temporary stream closes at the end of the statement, so the file has its full size
        // before the engine looks at it.
        std::ofstream(log, std::ios::binary) << std::string(c.size, 'x');
        // An earlier .old file shows both outcomes: it keeps its text when nothing is set aside,
        // and is replaced by the big log otherwise.
        std::ofstream(log + ".old", std::ios::binary) << "older";

        TessikFlash &engine = freshEngine();
        ASSERT_EQ(EngineTest::init(engine, {"/q", "/s"}), 4);
        // The session is still open here, so the run's lines must already have reached the file.
        const std::uintmax_t size = std::filesystem::file_size(log);
        if (c.rotated) {
            EXPECT_EQ(std::filesystem::file_size(log + ".old"), c.size);
            // The new log holds this run's lines alone.
            EXPECT_LT(size, 1000u);
        } else {
            EXPECT_EQ(readFile(log + ".old"), "older");
            EXPECT_GT(size, c.size) << "appended to";
        }
    }
}

// What another user planted where the logs go is never written, emptied, moved or waited on: each
// log that cannot go there goes beside the program instead, and the run goes on, this time and the
// next.
TEST_F(SessionLog, AnotherUsersLinkOrPipeWhereALogGoesIsLeftAsItWas)
{
    // A reason that is not empty means that the machine cannot play both users, and the test is
    // skipped with it.
    if (const std::string why = UserPlants::cannotPlayTwoUsers(); !why.empty())
        GTEST_SKIP() << why;
    unsetenv("SYSTEMDRIVE");
    const std::string elsewhere = root.path() + "/elsewhere/";
    const std::string secret = elsewhere + "root-only";
    struct Case {
        const char *name;
        std::function<void()> plant;
        // What was planted, to be found as it was.
        std::vector<std::string> planted;
        // The logs that go beside the program.
        std::vector<std::string> moved;
    };
    const std::string logs = logFolder();
    const Case cases[] = {
        {"the engine log links to a root-only file",
         [&] { UserPlants::plantLink(logs + "Qev-Z7100.log", secret); },
         {secret, logs + "Qev-Z7100.log"},
         {"Qev-Z7100.log"}},
        {"the session log links to a root-only file",
         [&] { UserPlants::plantLink(logs + "zovsetup.log", secret); },
         {secret, logs + "zovsetup.log"},
         {"zovsetup.log"}},
        {"the log folder links to a folder with a full engine log",
         [&] {
             // The log folder is still empty at this point, so a plain remove can take it away and
             // free its name for the link.
             std::filesystem::remove(root.path() + "/C/zovsystem/log");
             UserPlants::plantLink(root.path() + "/C/zovsystem/log", elsewhere);
             // One byte over the limit, so an engine that followed the link would set this file
             // aside over the .old one; both are compared afterwards.
             UserPlants::plantFile(elsewhere + "Qev-Z7100.log", std::string(1048577, 'x'));
             UserPlants::plantFile(elsewhere + "Qev-Z7100.log.old", "older");
         },
         {elsewhere + "Qev-Z7100.log", elsewhere + "Qev-Z7100.log.old", secret},
         {"zovsetup.log", "Qev-Z7100.log"}},
        {"the engine log is a pipe", [&] { UserPlants::plantPipe(logs + "Qev-Z7100.log"); },
         {logs + "Qev-Z7100.log"}, {"Qev-Z7100.log"}},
        {"the session log is a pipe", [&] { UserPlants::plantPipe(logs + "zovsetup.log"); },
         {logs + "zovsetup.log"}, {"zovsetup.log"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(root.path() + "/C");
        std::filesystem::remove_all(elsewhere);
        std::filesystem::create_directories(logs);
        std::filesystem::create_directories(elsewhere);
        // EngineTest::init runs the program as C:\tools\flash.exe, so this is the folder beside
        // the program where the moved logs are looked for.
        std::filesystem::create_directories(root.path() + "/C/tools");
        UserPlants::plantFile(secret, "root's own\n");
        c.plant();
        // Taken after planting and before the first run, and kept for both attempts.
        std::vector<Snapshot> before;
        for (const std::string &path : c.planted)
            before.push_back(UserPlants::snapshot(path));
        // The second attempt meets the planted files again, and now also the logs that the first
        // one left beside the program.
        for (int attempt = 0; attempt < 2; ++attempt) {
            SCOPED_TRACE(attempt);
            TessikFlash &engine = freshEngine();
            testing::internal::CaptureStderr();
            {
                // Opening a pipe that has no partner can block forever; the guard covers just the
                // run and tells whether it had to be interrupted.
                const UserPlants::WaitGuard guard;
                EXPECT_EQ(EngineTest::init(engine, {"/q", "/s"}), 4);
                EXPECT_FALSE(guard.interrupted()) << "the run waited on a pipe";
            }
            testing::internal::GetCapturedStderr();
            // Closing writes the session's last lines, so the comparison covers those writes too.
            PellisComponent::destroy();
            for (std::size_t i = 0; i < c.planted.size(); ++i) {
                SCOPED_TRACE(c.planted[i]);
                const Snapshot after = UserPlants::snapshot(c.planted[i]);
                EXPECT_EQ(after, before[i]);
            }
            for (const std::string &log : c.moved)
                EXPECT_NE(readFile(root.path() + "/C/tools/" + log).find("Session started: "), std::string::npos)
                    << log << " beside the program";
        }
    }
}

// Logs that a run as root makes in a user's drive root, and the folders on the way, are the
// user's: the user's own later runs keep writing their engine log there.
TEST_F(SessionLog, LogsThatRootMakesInAUsersDriveRootAreTheUsers)
{
    if (const std::string why = UserPlants::cannotPlayTwoUsers(); !why.empty())
        GTEST_SKIP() << why;
    unsetenv("SYSTEMDRIVE");
    ASSERT_EQ(::chmod(root.path().c_str(), 0755), 0);
    UserPlants::giveAway(root.path());
    ASSERT_EQ(EngineTest::init(freshEngine(), {"/q", "/s"}), 4);
    PellisComponent::destroy();
    for (const std::string &made : {root.path() + "/C", root.path() + "/C/zovsystem", logFolder() + "zovsetup.log",
                                    logFolder() + "Qev-Z7100.log", logFolder()}) {
        SCOPED_TRACE(made);
        const Snapshot after = UserPlants::snapshot(made);
        EXPECT_EQ(after.owner, UserPlants::otherUser);
        EXPECT_EQ(after.group, UserPlants::otherUser);
    }
    // The mask drops the file type and keeps the permission bits. With 0600 only the owner may
    // write, so the user's later run depends on the ownership checked above.
    EXPECT_EQ(UserPlants::snapshot(logFolder() + "Qev-Z7100.log").mode & 07777, 0600u);

    const std::string log = logFolder() + "Qev-Z7100.log";
    // The answer comes back as text with whatever the run said on stderr added to it, so
    // "appended" alone means that the log grew and that the run was silent.
    const std::string userRun = UserPlants::asOtherUser([&] {
        const std::uintmax_t before = std::filesystem::file_size(log);
        testing::internal::CaptureStderr();
        EngineTest::init(freshEngine(), {"/q", "/s"});
        const std::string said = testing::internal::GetCapturedStderr();
        PellisComponent::destroy();
        return std::filesystem::file_size(log) > before ? "appended" + said : "not appended" + said;
    });
    EXPECT_EQ(userRun, "appended");
}

} // namespace
