/*
 * These tests cover the helpers that ask the system about files, disk space, language, product
 * suites, the folder of the code and child processes. Most build a scene first, which supplies
 * drive C: and the working folder, and then set a system profile, registry value or environment
 * variable before the call. Numbers such as 77 and characters such as # are put into output
 * arguments beforehand, to show whether a call wrote to them.
 */
#include "install/SystemFunctions.h"

#include "InstallScene.h"
#include "foundation/RecordingClock.h"
#include "platform/kernel/SystemControl.h"
#include "platform/registry/RegistryStore.h"

#include <gtest/gtest.h>

#include <sys/statvfs.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

using installtest::InstallScene;
using installtest::narrow;
using installtest::wide;

namespace {

// Only a file answers 1; a folder, a missing file and a null path answer 0. The drive letter may
// be in either case. The relative name answers 0 in the table and 1 once the file is written below
// it.
TEST(SystemFunctions, TellsFilesFromFolders)
{
    InstallScene scene;
    scene.writeOnDriveC("Zov/a.dll", "x");
    struct Case {
        const char16_t *path;
        int exists;
    };
    const Case cases[] = {{u"C:\\Zov\\a.dll", 1}, {u"c:\\Zov\\a.dll", 1}, {u"C:\\Zov", 0},
                          {u"C:\\Zov\\b.dll", 0}, {u"relative.txt", 0},   {nullptr, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path != nullptr ? narrow(c.path) : "null");
        EXPECT_EQ(fileExists(c.path), c.exists);
    }
    scene.write("relative.txt", "y");
    EXPECT_EQ(fileExists(u"relative.txt"), 1);
}

TEST(SystemFunctions, MeasuresTheFolderOrTheSystemDrive)
{
    InstallScene scene;
    unsetenv("SystemRoot");
    scene.writeOnDriveC("Zov/a.dll", "x");
    struct statvfs volume {};
    ASSERT_EQ(statvfs(scene.onDriveC("").c_str(), &volume), 0);
    // f_bavail counts the blocks open to ordinary users in units of f_frsize, so the product is in
    // bytes. It is widened to 64 bits before multiplying, which keeps large volumes from
    // overflowing.
    const std::uint64_t expected = std::uint64_t(volume.f_bavail) * volume.f_frsize;
    // The volume is shared with every other process: allow for what they write meanwhile.
    const std::uint64_t slack = 64ull << 20;
    EXPECT_NEAR(double(freeDiskSpace(nullptr)), double(expected), double(slack));
    EXPECT_NEAR(double(freeDiskSpace(u"C:\\Zov")), double(expected), double(slack));
    EXPECT_EQ(freeDiskSpace(u"Q:\\nowhere\\at\\all"), 0u);
}

// Two directions are tested: a code to a Windows language identifier, and the system's language
// name to a code. Both ignore letter case and fall back to English, so pt gives 0x0809 and Dutch
// gives en.
TEST(SystemFunctions, NamesLanguages)
{
    struct Case {
        const char16_t *code;
        std::uint16_t id;
    };
    const Case cases[] = {{u"fr", 0x080C}, {u"ES", 0x080A}, {u"DE", 0x0807}, {u"it", 0x0810},
                          {u"Ja", 0x0811}, {u"en", 0x0809}, {u"pt", 0x0809}, {nullptr, 0x0809}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code != nullptr ? narrow(c.code) : "null");
        EXPECT_EQ(languageId(c.code), c.id);
    }

    struct System {
        const char *language;
        const char *code;
    };
    const System systems[] = {{"French", "fr"},   {"SPANISH", "es"}, {"german", "de"}, {"Italian", "it"},
                              {"Japanese", "ja"}, {"English", "en"}, {"Dutch", "en"}};
    for (const System &s : systems) {
        SCOPED_TRACE(s.language);
        InstallScene scene;
        kernel::SystemProfile profile;
        profile.languageName = s.language;
        kernel::control::setSystemProfile(profile);
        // Three units hold two letters and the terminator. The filling has no zero in it, so the
        // text ends properly only if the call writes the terminator.
        char16_t code[3] = {u'#', u'#', u'#'};
        systemLanguage(code);
        EXPECT_EQ(narrow(code), s.code);
    }
}

TEST(SystemFunctions, TestsTheTerminalServicesSuite)
{
    struct Case {
        const char *name;
        bool ntFamily;
        std::uint32_t major;
        std::uint32_t suites;
        bool withoutVerification;
        int answer;
    };
    // The answer hangs on bit 0x10 of the suite mask: 0x110 contains it and 0x100 does not. The
    // last three cases have the bit set and still answer 0, because the system family, the major
    // version or the missing VerifyVersionInfoW rules it out.
    const Case cases[] = {
        {"suite present", true, 6, 0x110, false, 1},
        {"suite absent", true, 6, 0x100, false, 0},
        {"major 4", true, 4, 0x10, false, 0},
        {"not NT", false, 6, 0x10, false, 0},
        {"no verification functions", true, 6, 0x10, true, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        InstallScene scene;
        kernel::SystemProfile profile;
        profile.ntFamily = c.ntFamily;
        profile.majorVersion = c.major;
        profile.suiteMask = c.suites;
        kernel::control::setSystemProfile(profile);
        if (c.withoutVerification)
            kernel::control::removeSystemFunction(u"kernel32.dll", "VerifyVersionInfoW");
        EXPECT_EQ(hasTerminalServicesSuite(), c.answer);
    }
}

// Without the key the answer is 0. Once the list is there, an entry must match in full and in
// letter case, so neither a lower-case name nor the beginning of an entry counts.
TEST(SystemFunctions, ReadsTheProductSuiteList)
{
    InstallScene scene;
    EXPECT_EQ(productSuiteContains(u"Terminal Server"), 0);
    const std::u16string key = u"System\\CurrentControlSet\\Control\\ProductOptions";
    ASSERT_EQ(registry::createKey(registry::Root::LocalMachine, key, false), registry::Success);
    ASSERT_EQ(registry::setValue(registry::Root::LocalMachine, key, u"ProductSuite",
                                 {registry::MultiSz, registry::multiStringBytes({u"Enterprise", u"Terminal Server"})}),
              registry::Success);
    EXPECT_EQ(productSuiteContains(u"Terminal Server"), 1);
    EXPECT_EQ(productSuiteContains(u"terminal server"), 0);
    EXPECT_EQ(productSuiteContains(u"Terminal"), 0);
    EXPECT_EQ(productSuiteContains(nullptr), 0);
}

TEST(SystemFunctions, NamesTheFolderOfTheFrameworksCode)
{
    char16_t folder[4096] = {};
    ASSERT_EQ(moduleDirectory(folder, 4096), 1);
    const std::string path = narrow(folder);
    EXPECT_TRUE(std::filesystem::is_directory(path)) << path;
    EXPECT_NE(path.back(), '/');
    // A buffer that is too small gets a shortened path and still answers 1: four units take three
    // characters and the terminator. A caller cannot tell from the answer that the path was cut.
    char16_t cut[4] = {u'#', u'#', u'#', u'#'};
    ASSERT_EQ(moduleDirectory(cut, 4), 1);
    EXPECT_EQ(narrow(cut), path.substr(0, 3));
    EXPECT_EQ(moduleDirectory(nullptr, 4), 0);
}

// The folder of the framework's code does not depend on the folder the program was started from:
// started by a relative name from its own folder, the driver installer's cases, which read an INF
// beside the program, pass as they do from anywhere else.
TEST(SystemFunctions, FindsTheFolderOfTheFrameworksCodeWhereverTheProgramStarted)
{
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe");
    // The child is this same test program, and the filter leaves this test out, so it does not
    // start itself again. The sharding variables are removed because they could make the child
    // skip cases, and the output variable because the child could write over the report of this
    // run.
    const std::string command = "cd '" + program.parent_path().string() +
                                "' && env -u GTEST_TOTAL_SHARDS -u GTEST_SHARD_INDEX -u GTEST_OUTPUT './" +
                                program.filename().string() + "' --gtest_filter='CWin2000PnPDriver.*' >/dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0);
}

TEST(SystemFunctions, RunsAProcessInItsFolderAndWaitsForItsCode)
{
    InstallScene scene;
    scene.writeOnDriveC("Work/marker", "");
    struct Case {
        const char *name;
        const char16_t *commandLine;
        const char16_t *folder;
        std::uint32_t wait;
        int started;
        std::int32_t exitCode;
    };
    // The exit code is the child's own only when the wait sees it end. With a wait of 0 it is set
    // to -1, and when nothing could be started the 77 from before the call remains. The second
    // case finds marker by its bare name, which works only from C:\Work.
    const Case cases[] = {
        {"exit code", u"sh -c \"exit 3\"", u"", 10000, 1, 3},
        {"the folder is the child's", u"sh -c \"test -e marker\"", u"C:\\Work", 10000, 1, 0},
        {"a wait of 0 does not wait", u"sh -c \"exit 3\"", u"", 0, 1, -1},
        {"no such program", u"\"no such program\" arg", u"", 10000, 0, 77},
        {"no such folder", u"sh -c true", u"C:\\Missing", 10000, 0, 77},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::int32_t exitCode = 77;
        EXPECT_EQ(runProcessAndWait(c.commandLine, c.folder, &exitCode, c.wait), c.started);
        EXPECT_EQ(exitCode, c.exitCode);
    }
    // The folder is meant for the child alone, so the current folder of this process must be the
    // same after the call.
    const std::filesystem::path here = std::filesystem::current_path();
    std::int32_t exitCode = 0;
    EXPECT_EQ(runProcessAndWait(u"sh -c true", u"C:\\Work", &exitCode, 10000), 1);
    EXPECT_EQ(std::filesystem::current_path(), here);
    EXPECT_EQ(runProcessAndWait(nullptr, u"", &exitCode, 1), 0);
    EXPECT_EQ(runProcessAndWait(u"sh", nullptr, &exitCode, 1), 0);
    EXPECT_EQ(runProcessAndWait(u"sh", u"", nullptr, 1), 0);
}

// The clock must exist before the call, so that the wait goes through it. Sixty real seconds would
// outlast the five-second sleep and give its exit code; the -1 shows that the wait ran out on the
// recorded clock. The process counts as started, and the full time is asked for in a single wait.
TEST(SystemFunctions, WaitsThroughTheClockAndGivesUpOnAProcessThatOutlastsIt)
{
    InstallScene scene;
    Common::RecordingClock clock;
    std::int32_t exitCode = 0;
    EXPECT_EQ(runProcessAndWait(u"sleep 5", u"", &exitCode, 60000), 1);
    EXPECT_EQ(exitCode, -1);
    ASSERT_EQ(clock.waits().size(), 1u);
    EXPECT_EQ(clock.waits()[0], std::chrono::milliseconds(60000));
}

} // namespace
