#include "EngineTestSupport.h"

#include "foundation/RecordingClock.h"
#include "foundation/Time.h"
#include "platform/files/FilesControl.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

using EngineTest::freshEngine;
using EngineTest::readFile;
using EngineTest::splitLines;

// 14 Dec 2026 15:30:00 UTC.
const Common::Clock::WallTime sessionStart = Common::Clock::WallTime(std::chrono::seconds(1797262200));

std::string localText(const char *format)
{
    const std::tm local = Common::time::toLocalTime(std::chrono::system_clock::to_time_t(sessionStart));
    char text[100];
    return std::string(text, std::strftime(text, sizeof text, format, &local));
}

class SessionLog : public testing::Test {
protected:
    std::string logFolder() const { return root.path() + "/C/zovsystem/log/"; }

    files::control::TemporaryDriveRoot root;
    Common::RecordingClock clock{sessionStart};
};

TEST_F(SessionLog, StartsWithTheBannerTheCommandLineAndTheTargets)
{
    unsetenv("SYSTEMDRIVE");
    TessikFlash &engine = freshEngine();
    testing::internal::CaptureStdout();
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
    EXPECT_EQ(lines, expected);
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
    EXPECT_EQ(splitLines(readFile(logFolder() + "zovsetup.log")).back(), "Targets:");
}

TEST_F(SessionLog, ClosingTheSessionWritesItsLastLines)
{
    TessikFlash &engine = freshEngine();
    ASSERT_EQ(EngineTest::init(engine, {"/q", "/s"}), 4);
    PellisComponent::destroy();
    const std::vector<std::string> lines = splitLines(readFile(logFolder() + "zovsetup.log"));
    ASSERT_GE(lines.size(), 2u);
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
    std::filesystem::create_directories(root.path() + "/E/bin");
    TessikFlash &second = freshEngine();
    second.setSilent(true);
    const char *arguments[] = {"E:\\bin\\flash.exe"};
    second.run("1", 1, arguments);
    EXPECT_TRUE(std::filesystem::exists(root.path() + "/E/bin/zovsetup.log"));
    EXPECT_TRUE(std::filesystem::exists(root.path() + "/E/bin/QevFlash.log"));
    unsetenv("SYSTEMDRIVE");
}

TEST_F(SessionLog, TheEngineLogIsSetAsideOnlyWhenItHoldsMoreThanOneMebibyte)
{
    struct Case {
        const char *name;
        std::uintmax_t size;
        bool rotated;
    };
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
        std::ofstream(log, std::ios::binary) << std::string(c.size, 'x');
        std::ofstream(log + ".old", std::ios::binary) << "older";

        TessikFlash &engine = freshEngine();
        ASSERT_EQ(EngineTest::init(engine, {"/q", "/s"}), 4);
        const std::uintmax_t size = std::filesystem::file_size(log);
        if (c.rotated) {
            EXPECT_EQ(std::filesystem::file_size(log + ".old"), c.size);
            EXPECT_LT(size, 1000u);
        } else {
            EXPECT_EQ(readFile(log + ".old"), "older");
            EXPECT_GT(size, c.size) << "appended to";
        }
    }
}

} // namespace
