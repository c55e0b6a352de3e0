/*
 * Checks how version facts are read from a file and how two versions compare. The reading tests
 * stamp a version onto a file, let the class read it by path, and compare its texts with the
 * stamped words. The comparing test needs no file, because it builds objects directly from version
 * words. Each 32-bit word holds two parts of a version, the more significant one in its upper
 * half.
 */
#include "install/CFileVersionInfo.h"
#include "install/SystemFunctions.h"

#include "InstallScene.h"
#include "platform/kernel/SystemControl.h"
#include "platform/version/VersionControl.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>
#include <filesystem>

using installtest::InstallScene;
using installtest::narrow;
using installtest::wide;

namespace {

// Only the third and fourth arguments, the two file version words, are set, so a comparison can
// depend on nothing else.
CFileVersionInfo fileVersion(std::uint32_t ms, std::uint32_t ls)
{
    return CFileVersionInfo(0, 0, ms, ls, 0, 0, u"", 0);
}

TEST(CFileVersionInfo, ReadsAStampedFilesVersionsNamesAndFacts)
{
    InstallScene scene;
    kernel::SystemProfile profile;
    // Date and time texts follow the system's formats, so these must be set before the texts are
    // asked for.
    profile.shortDateFormat = "%d.%m.%Y";
    profile.timeFormat = "%H:%M";
    kernel::control::setSystemProfile(profile);
    const std::string native = scene.writeOnDriveC("Zov/x.dll", "0123456789");
    // The words are the file version, then the product version, high word first: 0x0002000A gives
    // 2.10 and 0x00000007 gives 0.7, together 2.10.0.7.
    ASSERT_TRUE(version::control::stamp(u"C:\\Zov\\x.dll", {0x0002000A, 0x00000007, 0x00030000, 0x00010002},
                                        {{u"CompanyName", u"Zov Ltd"}, {u"InternalName", u"x"}}));
    const std::time_t stamp = 1700000000; // 14 Nov 2023 22:13:20 UTC
    const timespec times[2] = {{stamp, 0}, {stamp, 0}};
    // The time is set after the last write to the file, as a later write would move it.
    ASSERT_EQ(utimensat(AT_FDCWD, native.c_str(), times, 0), 0);

    const CFileVersionInfo info(u"C:\\Zov\\x.dll");
    EXPECT_TRUE(info.HasVersion());
    EXPECT_EQ(narrow(info.GetFileVersionText()), "2.10.0.7");
    EXPECT_EQ(narrow(info.GetProductVersionText()), "3.0.1.2");
    EXPECT_EQ(narrow(info.GetCompanyName()), "Zov Ltd");
    EXPECT_EQ(narrow(info.GetInternalName()), "x");
    EXPECT_EQ(info.GetFileSize(), std::filesystem::file_size(native));
    // The expected texts use local time too, so the test holds in any time zone.
    std::tm local{};
    localtime_r(&stamp, &local);
    char date[32];
    char time[32];
    std::strftime(date, sizeof date, "%d.%m.%Y", &local);
    std::strftime(time, sizeof time, "%H:%M", &local);
    EXPECT_EQ(narrow(info.GetDateText()), date);
    EXPECT_EQ(narrow(info.GetTimeText()), time);
}

TEST(CFileVersionInfo, TakesAPathWithoutADriveFromTheLibrarysFolder)
{
    char16_t folder[4096];
    ASSERT_EQ(moduleDirectory(folder, 4096), 1);
    // This folder lies beside the real module and not on the scene's drive, so the test makes and
    // removes it itself.
    const std::filesystem::path bin = std::filesystem::path(narrow(folder)) / "kiva-version-test-bin";
    std::filesystem::create_directories(bin);
    const std::string file = (bin / "x.dll").string();
    std::filesystem::remove(file);
    ASSERT_TRUE(version::control::stamp(wide(file), {0x00010002, 0x00030004, 0, 0}, {}));

    const CFileVersionInfo relative(u"kiva-version-test-bin\\x.dll");
    EXPECT_EQ(narrow(relative.GetFileVersionText()), "1.2.3.4");
    std::filesystem::remove_all(bin);
}

TEST(CFileVersionInfo, HasNoVersionTextsWithoutAResource)
{
    InstallScene scene;
    scene.writeOnDriveC("plain.dll", "no version");
    struct Case {
        const char *name;
        const char16_t *path;
    };
    const Case cases[] = {{"a plain file", u"C:\\plain.dll"}, {"a missing file", u"C:\\missing.dll"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CFileVersionInfo info;
        // SetPath alone reads nothing into the result checked here; Read is called explicitly,
        // while the constructor that takes a path needs no such call.
        info.SetPath(c.path);
        EXPECT_EQ(info.Read(), 0);
        EXPECT_EQ(narrow(info.GetFileVersionText()), "");
        EXPECT_EQ(narrow(info.GetProductVersionText()), "");
    }
    CFileVersionInfo empty;
    // With no path set, Read fails just as it does for a missing file.
    EXPECT_EQ(empty.Read(), 0);
    EXPECT_FALSE(empty.HasVersion());
}

TEST(CFileVersionInfo, ComparesFileVersionsWordByWordWithoutSign)
{
    struct Case {
        const char *name;
        std::uint32_t ms;
        std::uint32_t ls;
        bool same;
        bool newer;
        bool older;
    };
    // Each against 1.2.3.4.
    const Case cases[] = {
        {"1.2.3.10 is newer", 0x00010002, 0x0003000A, false, true, false},
        {"1.2.3.4 is the same", 0x00010002, 0x00030004, true, false, false},
        {"1.2.3.3 is older", 0x00010002, 0x00030003, false, false, true},
        {"the most significant word decides first", 0x00010001, 0xFFFFFFFF, false, false, true},
        {"high bits are not a sign", 0x80000000, 0, false, true, false},
    };
    const CFileVersionInfo base = fileVersion(0x00010002, 0x00030004);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const CFileVersionInfo other = fileVersion(c.ms, c.ls);
        EXPECT_EQ(other.IsSameVersion(base), c.same);
        EXPECT_EQ(other.IsNewerThan(base), c.newer);
        EXPECT_EQ(other.IsOlderThan(base), c.older);
    }
    EXPECT_EQ(narrow(fileVersion(0x00010002, 0x0003000A).GetFileVersionText()), "1.2.3.10");
    // All words zero count as no version, but a single nonzero product word is enough for one.
    EXPECT_FALSE(fileVersion(0, 0).HasVersion());
    EXPECT_TRUE(CFileVersionInfo(0, 0, 0, 0, 1, 0, u"", 0).HasVersion());
}

} // namespace
