/*
 * Exercises the XML discovery report from command options to the file on disk. Each test starts an
 * engine in discovery mode, opens the report, may write devices to it and closes it. Opening
 * checks whether the path can be written, while the content reaches its target only on closing, so
 * failures are tested at both steps. The engine, its state and the report are shared by the whole
 * process, which is why each run begins with a fresh engine. Tests on foreign files, links and
 * pipes play a second user and skip where that is not possible.
 */
#include "EngineTestSupport.h"

#include "tests/support/SmallFileSystem.h"
#include "tests/support/planted/UserPlants.h"
#include "tests/support/source/SourceFolder.h"

#include "src/Tessik/DiscoveryReport.h"
#include "src/Tessik/EngineState.h"

#include "platform/files/FilesControl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using EngineTest::readFile;
using EngineTest::splitLines;
using UserPlants::Snapshot;

// Gives each test a temporary drive root, in which a path such as C:\report.xml maps to the file
// report.xml in the root's folder C, and a log capture that starts anew with each engine.
class DiscoveryReport : public testing::Test {
protected:
    // Can be called several times in one test: each call replaces the engine and the captured log,
    // so log->lines() holds the messages of the latest run only. A reference from an earlier call
    // should not be used after the next one.
    TessikFlash &discoveryEngine(const std::vector<std::string> &options)
    {
        TessikFlash &engine = EngineTest::freshEngine();
        // EXPECT and not ASSERT, because the fatal form needs a function that returns void and
        // this one returns the engine.
        EXPECT_TRUE(EngineTest::parse(engine, options));
        // After the engine: the one it replaces points the logger at standard output as it goes.
        log.emplace();
        return engine;
    }
    std::string reportPath() const { return root.path() + "/C/report.xml"; }

    files::control::TemporaryDriveRoot root;
    // Optional so that the capture can begin after the engine exists and can be ended early with
    // reset().
    std::optional<EngineTest::LogCapture> log;
};

// Counts as well formed only when xmllint exits with 0, so a machine without that tool gets false
// too. The path is put between single quotes for the shell and must not contain one.
bool wellFormed(const std::string &path)
{
    const std::string command = "xmllint --noout '" + path + "'";
    return std::system(command.c_str()) == 0;
}

// The first three processors carry the targeted product at different revisions, written as "1.50",
// "1.60" and "0140". The fourth begins with the second target, "Q&<", and is full of characters
// that XML must escape. The fifth matches neither target.
TEST_F(DiscoveryReport, ListsEachApplicableProcessorAsTheGoldenFileShows)
{
    TessikFlash &engine = discoveryEngine({"/d", "C:\\report.xml", "/t", "Qev22", "/t", "Q&<", "/v", "1.50"});
    const Core::DevicePtr controller = EngineTest::controllerWith(
        {
            {"S1", "Qev22", "1.50"},
            {"S2", "Qev22", "1.60"},
            {"S3", "Qev22", "0140"},
            {"S4", "Q&<\"'>", "2.00"},
            {"S5", "Other", "1.00"},
        },
        {});
    ASSERT_TRUE(openDiscoveryReport());
    EnclosureInfo enclosure;
    Core::DeviceList seps;
    std::vector<std::string> matched;
    EXPECT_FALSE(engine.inspectSeps(controller, enclosure, "", seps, matched));
    closeDiscoveryReport();

    const std::string golden = readFile(testsupport::sourceFolder() + "/tests/src/Tessik/golden/discovery-report.xml");
    // The whole text is compared, so any change in the report's layout or spacing needs the golden
    // file to change with it.
    EXPECT_EQ(readFile(reportPath()), golden);
    EXPECT_TRUE(wellFormed(reportPath()));
    EXPECT_TRUE(log->has("Writing Discovery XML to C:\\report.xml"));
    // Closing must also clear the shared flag, or later code would still take a report to be open.
    EXPECT_FALSE(engineState().reportOpen);
}

TEST_F(DiscoveryReport, TheHeadNamesTheTargetsAndTheVersionWhenGiven)
{
    struct Case {
        const char *name;
        std::vector<std::string> options;
        std::vector<std::string> head;
    };
    // Without a target the report uses a general product name, and with several it joins them with
    // a comma and a space. The version line is left out when no version was given.
    const Case cases[] = {
        {"no targets, no version",
         {"/d", "C:\\report.xml"},
         {"<alt_name value=\"ROM Flash for Quarn Storage enclosure firmware\"/>",
          "<takes_effect value=\"deferred\"/>"}},
        {"two targets and a version",
         {"/d", "C:\\report.xml", "/t", "Qev22", "/t", "Qev26", "/v", "2.14"},
         {"<alt_name value=\"ROM Flash for Qev22, Qev26 enclosure firmware\"/>", "<version value=\"2.14\" />",
          "<takes_effect value=\"deferred\"/>"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        discoveryEngine(c.options);
        ASSERT_TRUE(openDiscoveryReport());
        EXPECT_TRUE(closeDiscoveryReport());
        const std::vector<std::string> lines = splitLines(readFile(reportPath()));
        // Three fixed lines stand before the head and three after it, which makes the 6: the first
        // row has a head of two lines and so a report of eight. The slice from begin() + 3 to
        // end() - 3 picks out just the head.
        ASSERT_EQ(lines.size(), 6 + c.head.size());
        EXPECT_EQ(lines[2], "<type value=\"Qev\"/>");
        EXPECT_EQ(std::vector<std::string>(lines.begin() + 3, lines.end() - 3), c.head);
        EXPECT_EQ(lines.back(), "</quarn_rom_discovery>");
        EXPECT_TRUE(wellFormed(reportPath()));
    }
}

TEST_F(DiscoveryReport, AReportThatCannotBeOpenedIsNotUsable)
{
    // The folder "missing" is never created, so opening fails on the path itself.
    TessikFlash &engine = discoveryEngine({"/d", "C:\\missing\\report.xml"});
    EXPECT_FALSE(openDiscoveryReport());
    EXPECT_EQ(engine.getStatus(), 7);
    const std::vector<std::string> lines = log->lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Failed to open XML output file C:\\missing\\report.xml - No such file or directory");
    // Compares only the beginning: rfind with position 0 finds the text at the very start or not
    // at all.
    EXPECT_EQ(lines[1].rfind("Quarn Storage Enclosure ROM Flash: Configuration error: ", 0), 0u);
    EXPECT_EQ(discoveryPrintf("<devices>\n"), 1) << "nothing is written, in discovery mode";
}

TEST_F(DiscoveryReport, NothingIsWrittenOutsideDiscoveryMode)
{
    EngineTest::freshEngine();
    // Marks the report as open by hand, so the mode is the only thing left that can hold back the
    // text. The call then returns 0, where the same call in discovery mode returned 1.
    engineState().reportOpen = true;
    EXPECT_EQ(discoveryPrintf("<devices>\n"), 0);
    EXPECT_EQ(engineState().reportText, "");
    // The state outlives this test, so the flag set by hand is taken back.
    engineState().reportOpen = false;
}

// A reader finds the earlier report until the new one is whole, then the new one; no other file is
// left beside it.
TEST_F(DiscoveryReport, TheNamedFileIsReplacedOnlyByTheWholeReport)
{
    std::filesystem::create_directories(root.path() + "/C");
    std::ofstream(reportPath()) << "the earlier report";
    discoveryEngine({"/d", "C:\\report.xml", "/t", "Qev22", "/v", "1.50"});
    ASSERT_TRUE(openDiscoveryReport());
    // Installed version 1.40 against an offered 1.50, which is why the finished report has to
    // contain the action "upgrade".
    writeReportDevice("Qev22", REPORT_TYPE_SEP, "1.40", 1.40f, 1.50f);
    // A device has been reported by now, and a reader of the named file still sees the old text.
    EXPECT_EQ(readFile(reportPath()), "the earlier report");
    EXPECT_TRUE(closeDiscoveryReport());

    EXPECT_TRUE(wellFormed(reportPath()));
    EXPECT_NE(readFile(reportPath()).find("<action value=\"upgrade\"/>"), std::string::npos);
    // A default-made directory iterator marks the end, so the distance counts the folder's
    // entries. Exactly one means that no temporary file was left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root.path() + "/C"), {}), 1);
}

// A write or a close that fails leaves the run without a report, and says so once; a session that
// ends without Install writes nothing.
TEST_F(DiscoveryReport, AReportThatIsNotWrittenOutIsNotCalledWritten)
{
    // On Linux /dev/full accepts an open and fails each write with "No space left on device", so
    // the failure can only show on closing.
    discoveryEngine({"/d", "/dev/full"});
    ASSERT_TRUE(openDiscoveryReport()) << "a device is written in place";
    EXPECT_FALSE(closeDiscoveryReport());
    EXPECT_TRUE(log->has("Failed to write XML output file /dev/full - No space left on device"))
        << testing::PrintToString(log->lines());

    std::filesystem::create_directories(root.path() + "/C/gone");
    discoveryEngine({"/d", "C:\\gone\\report.xml"});
    ASSERT_TRUE(openDiscoveryReport());
    // The folder was there when the path was checked and vanishes before the report is written.
    // remove() deletes a folder only when it is empty, so this step also needs the open to have
    // left no file in it.
    std::filesystem::remove(root.path() + "/C/gone");
    EXPECT_FALSE(closeDiscoveryReport());
    const std::vector<std::string> lines = log->lines();
    // Counts the lines that begin with the failure message and expects exactly one; the reason
    // after the dash is left open.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string &line) {
                                return line.rfind("Failed to write XML output file C:\\gone\\report.xml - ", 0) == 0;
                            }),
              1)
        << testing::PrintToString(lines);

    TessikFlash &engine = discoveryEngine({"/d", "C:\\report.xml"});
    ASSERT_TRUE(openDiscoveryReport());
    // Resetting the engine ends the session before the report is closed. The close that follows
    // has nothing to write, returns false and creates no file.
    engine.reset();
    EXPECT_FALSE(closeDiscoveryReport());
    EXPECT_FALSE(std::filesystem::exists(reportPath()));
}

// The report's path is looked at before discovery as it will be written: what another user planted
// (a link at any step, a file or a pipe in a shared sticky folder) and a link into a missing folder
// are refused then, with the path named and why, and nothing is written, this time or the next.
TEST_F(DiscoveryReport, WhatAnotherUserPlantedIsRefusedBeforeDiscovery)
{
    if (const std::string why = UserPlants::cannotPlayTwoUsers(); !why.empty())
        GTEST_SKIP() << why;
    const std::string drive = root.path() + "/C/";
    const std::string elsewhere = root.path() + "/elsewhere/";
    const std::string secret = elsewhere + "report.xml";
    // In each row, planted lists the paths that must be unchanged afterwards. For a link it names
    // both the link and the file it leads to, since either one could be altered. The reason is a
    // part of the text that explains the refusal.
    struct Case {
        const char *name;
        const char *report;
        std::function<void()> plant;
        std::vector<std::string> planted;
        const char *reason;
    };
    const Case cases[] = {
        {"another user's link to a root-only file", "C:\\report.xml",
         [&] { UserPlants::plantLink(drive + "report.xml", secret); },
         {secret, drive + "report.xml"},
         "the symbolic link "},
        {"another user's link to a folder on the way", "C:\\shared\\report.xml",
         [&] { UserPlants::plantLink(drive + "shared", elsewhere); },
         {secret, drive + "shared"},
         "the symbolic link "},
        {"another user's file in a shared sticky folder", "C:\\tmp\\report.xml",
         [&] { UserPlants::plantFile(drive + "tmp/report.xml", "the user's own", UserPlants::otherUser, 0644); },
         {drive + "tmp/report.xml"},
         "it belongs to another user in a folder that others can write"},
        {"another user's pipe in a shared sticky folder", "C:\\tmp\\report.xml",
         [&] { UserPlants::plantPipe(drive + "tmp/report.xml"); },
         {drive + "tmp/report.xml"},
         "the device or pipe belongs to another user"},
        {"a link into a missing folder", "C:\\report.xml",
         [&] { ::symlink((drive + "missing/report.xml").c_str(), (drive + "report.xml").c_str()); },
         {drive + "report.xml"},
         "does not exist"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each row from an empty drive and an empty second folder, so nothing planted for
        // one row is met by the next.
        std::filesystem::remove_all(drive);
        std::filesystem::remove_all(elsewhere);
        std::filesystem::create_directories(drive + "tmp");
        // Open to everyone with the sticky bit, mode 01777, as /tmp usually is: any user may add
        // files there, but only the owner of a file or of the folder, or root, may remove or
        // rename them.
        std::filesystem::permissions(drive + "tmp", std::filesystem::perms::all | std::filesystem::perms::sticky_bit);
        std::filesystem::create_directories(elsewhere);
        // Written before the row's own plant, so a link that leads here has an existing file that
        // could be overwritten.
        UserPlants::plantFile(secret, "root's own report\n");
        c.plant();
        // Taken after planting and before the first attempt, so each later comparison is with the
        // state the engine first met.
        std::vector<Snapshot> before;
        for (const std::string &path : c.planted)
            before.push_back(UserPlants::snapshot(path));
        // A pipe that someone reads would take the report at once.
        const std::string shared = drive + "tmp/report.xml";
        // O_NONBLOCK lets the read end open at once although nobody is writing; without it the
        // call would wait. The descriptor stays -1 in the rows that have no pipe at this path.
        const int reader = std::filesystem::is_fifo(shared) ? ::open(shared.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;
        // A second attempt must be refused in the same way, so the first one may not have removed
        // or replaced what stood there.
        for (int attempt = 0; attempt < 2; ++attempt) {
            SCOPED_TRACE(attempt);
            TessikFlash &engine = discoveryEngine({"/d", c.report});
            EXPECT_FALSE(openDiscoveryReport());
            EXPECT_EQ(engine.getStatus(), 7);
            const std::string problem = discoveryReportProblem();
            // The line names the file that the drive path maps to.
            std::string mapped = drive + std::string(c.report).substr(3);
            // With the three characters "C:\" cut off, only the separators are left to turn:
            // C:\tmp\report.xml becomes tmp/report.xml below the drive folder.
            std::replace(mapped.begin(), mapped.end(), '\\', '/');
            EXPECT_EQ(problem.rfind("The discovery report " + mapped + " cannot be written: ", 0), 0u) << problem;
            EXPECT_NE(problem.find(c.reason), std::string::npos) << problem;
            // The log uses the path as the option gave it, with drive letter and backslashes,
            // whereas the problem text above uses the mapped one.
            EXPECT_EQ(log->lines().front().rfind("Failed to open XML output file " + std::string(c.report) + " - ", 0),
                      0u)
                << testing::PrintToString(log->lines());
            // Closing after a refused open is allowed and must not write anything either, which
            // the snapshots below confirm.
            closeDiscoveryReport();
            for (std::size_t i = 0; i < c.planted.size(); ++i) {
                SCOPED_TRACE(c.planted[i]);
                const Snapshot after = UserPlants::snapshot(c.planted[i]);
                EXPECT_EQ(after, before[i]);
            }
        }
        if (reader >= 0) {
            char byte;
            // A read gives 0 when no writer has the pipe open and -1 when one does but has sent
            // nothing; either way no byte arrived.
            EXPECT_LE(::read(reader, &byte, 1), 0) << "the user's pipe was sent the report";
            ::close(reader);
        }
    }
}

// What the user or root made is written as before: a pipe in place, a link's target replaced.
TEST_F(DiscoveryReport, TheUsersOwnPipeOrLinkIsWritten)
{
    if (const std::string why = UserPlants::cannotPlayTwoUsers(); !why.empty())
        GTEST_SKIP() << why;
    std::filesystem::create_directories(root.path() + "/C/tmp");
    std::filesystem::permissions(root.path() + "/C/tmp", std::filesystem::perms::all | std::filesystem::perms::sticky_bit);
    const std::string pipe = root.path() + "/C/tmp/report.xml";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // The read end has to be open first, because opening a pipe for writing without a reader waits
    // or fails. The report then stays in the pipe's buffer until it is read below.
    const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    discoveryEngine({"/d", "C:\\tmp\\report.xml"});
    ASSERT_TRUE(openDiscoveryReport());
    EXPECT_TRUE(closeDiscoveryReport());
    char text[64] = {};
    // Reads one byte less than the array holds, so the zero at the end survives and the text can
    // be used as a string.
    EXPECT_GT(::read(reader, text, sizeof text - 1), 0);
    EXPECT_EQ(std::string(text).rfind("<?xml", 0), 0u) << text;
    ::close(reader);

    const std::string target = root.path() + "/C/target.xml";
    std::ofstream(target) << "the earlier report";
    ASSERT_EQ(::symlink(target.c_str(), reportPath().c_str()), 0);
    discoveryEngine({"/d", "C:\\report.xml"});
    ASSERT_TRUE(openDiscoveryReport());
    EXPECT_TRUE(closeDiscoveryReport());
    // The link itself must still be there. The old text in its target was not XML, so a
    // well-formed target shows that the report arrived through the link.
    EXPECT_TRUE(std::filesystem::is_symlink(reportPath()));
    EXPECT_TRUE(wellFormed(target));
}

// The check says what the write will do: in a folder that takes no new file, a file that can be
// written is written in place, whole; one that cannot be written either way is refused at the check.
TEST_F(DiscoveryReport, AFolderThatTakesNoNewFileGetsTheReportInPlace)
{
    if (const std::string why = UserPlants::cannotPlayTwoUsers(); !why.empty())
        GTEST_SKIP() << why;
    // The second user needs search permission on the root folder to reach anything below it.
    ASSERT_EQ(::chmod(root.path().c_str(), 0755), 0);
    const std::string folder = root.path() + "/C/closed";
    const std::string report = folder + "/report.xml";
    struct Case {
        const char *name;
        std::optional<mode_t> file; // the report's mode, when there is one
        std::string expected;
    };
    const Case cases[] = {
        {"a file the user can write", 0644, "checked; written in place, whole"},
        {"a file the user cannot write", 0444, "refused"},
        {"no file", std::nullopt, "refused"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The folder left by the previous row is closed to writing, so the tree is rebuilt from
        // scratch.
        std::filesystem::remove_all(root.path() + "/C");
        std::filesystem::create_directories(folder);
        for (const std::string &made : {root.path() + "/C", folder})
            UserPlants::giveAway(made);
        // The old report has more than 8192 bytes, far more than the new one, so a write in place
        // that failed to shorten the file would leave dots behind the new text.
        if (c.file)
            UserPlants::plantFile(report, "an earlier report, longer than the new one" + std::string(8192, '.'),
                                  UserPlants::otherUser, *c.file);
        // Comes after the file is planted. Without write permission on the folder, the other user
        // can neither create a file in it nor rename one over the report, which leaves writing in
        // place as the only way.
        ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
        // Zeroed because stat leaves it alone when there is no file; that row ends as refused
        // before the inode is looked at.
        struct stat earlier {};
        ::stat(report.c_str(), &earlier);
        // Root would not be held back by the permission bits, so the run takes place as the other
        // user and returns what happened as text, to be compared outside.
        const std::string outcome = UserPlants::asOtherUser([&] {
            discoveryEngine({"/d", "C:\\closed\\report.xml", "/v", "1.50"});
            const bool opened = openDiscoveryReport();
            // Closes only a report that was opened, so "refused" and "not written" remain separate
            // outcomes.
            const bool closed = opened && closeDiscoveryReport();
            log.reset();
            if (!opened)
                return std::string("refused");
            if (!closed)
                return std::string("checked; not written");
            struct stat now {};
            ::stat(report.c_str(), &now);
            const std::string text = readFile(report);
            // Whole means that the new text starts the file, no word of the old one is left, the
            // size is under 1000 bytes and the XML parses.
            const bool whole = text.rfind("<?xml", 0) == 0 && text.find("earlier") == std::string::npos &&
                               text.size() < 1000 && wellFormed(report);
            // The same inode number as before means that the existing file was written; a
            // replacement would have brought another one.
            return std::string("checked; written ") + (now.st_ino == earlier.st_ino ? "in place" : "anew") +
                   (whole ? ", whole" : ", not whole");
        });
        EXPECT_EQ(outcome, c.expected);
    }
}

// A report written in place on a disk that fills leaves the earlier report as it was, never a part of
// the new one: the room is taken before the first byte changes.
TEST_F(DiscoveryReport, AReportInPlaceOnAFullDiskLeavesTheEarlierOneWhole)
{
    if (const std::string why = UserPlants::cannotPlayTwoUsers(); !why.empty())
        GTEST_SKIP() << why;
    ASSERT_EQ(::chmod(root.path().c_str(), 0755), 0);
    const std::string folder = root.path() + "/C/closed";
    const std::string report = folder + "/report.xml";
    std::filesystem::create_directories(folder);
    // The small disk goes onto the folder before owner, report and mode are set, so those settings
    // apply to the folder that the run will see.
    const testsupport::SmallFileSystem disk(folder, 64 * 1024);
    if (!disk.problem().empty())
        GTEST_SKIP() << disk.problem();
    for (const std::string &made : {root.path() + "/C", folder})
        UserPlants::giveAway(made);
    // Just 33 bytes, so the space the file already holds is small compared with the report that is
    // to replace it.
    const std::string earlier = "<?xml version=\"1.0\"?>\n<earlier/>\n";
    UserPlants::plantFile(report, earlier, UserPlants::otherUser, 0644);
    // Filled only after the earlier report is in place, as a full disk would have no room for it.
    disk.fill();
    ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
    const std::string outcome = UserPlants::asOtherUser([&] {
        discoveryEngine({"/d", "C:\\closed\\report.xml", "/v", "1.50"});
        // The check still passes, because the file itself can be written; the lack of space shows
        // only when the report is closed.
        if (!openDiscoveryReport())
            return std::string("refused");
        // More than the block that the earlier report holds.
        for (int i = 0; i < 64; ++i)
            writeReportDevice("Qev26 processor " + std::to_string(i), REPORT_TYPE_SEP, "1.40", 1.40f, 1.50f);
        // The 64 devices need more room than the old file has and the disk can give no more, so
        // closing must return false.
        const bool written = closeDiscoveryReport();
        log.reset();
        return std::string(written ? "written" : "not written");
    });
    EXPECT_EQ(outcome, "not written");
    // Compares the full text: a shortened file, or one with a few new bytes at its start, would
    // fail here.
    EXPECT_EQ(readFile(report), earlier);
}

} // namespace
