#include "ComponentHost.h"
#include "tests/support/MachineStart.h"
#include "tests/support/PausedControllerLines.h"

#include "tests/support/source/SourceFolder.h"

#include "platform/files/WholeFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using componenttest::ComponentHost;
using testsupport::keepIt;
using testsupport::mayBeRemoved;
using testsupport::nothingToDo;
using testsupport::removingLetsItGoOn;
using testsupport::resumedLine;

constexpr std::int32_t installedOlder = 2;
constexpr uid_t otherUser = 65534;

std::string readSource(const std::string &name)
{
    std::ifstream file(testsupport::sourceFolder() + "/tests/src/component/sweep/" + name);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::filesystem::path recordOf(const ComponentHost &host)
{
    return host.driveRoot() + "/C/zovsystem/log/PausedControllers.txt";
}

std::string readText(const std::filesystem::path &path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void writeText(const std::filesystem::path &path, const std::string &text)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// The line with the record's path in place of "RECORD".
std::string naming(std::string line, const std::filesystem::path &record)
{
    if (const std::size_t at = line.find("RECORD"); at != std::string::npos)
        line.replace(at, 6, record.string());
    return line;
}

// How often the line is logged followed by the next one.
std::size_t timesSaid(const std::vector<std::string> &lines, const std::string &line, const std::string &next)
{
    std::size_t times = 0;
    for (std::size_t at = 0; at + 1 < lines.size(); ++at)
        times += lines[at] == line && lines[at + 1] == next ? 1 : 0;
    return times;
}

std::size_t count(const std::vector<std::string> &lines, const std::string &text)
{
    return static_cast<std::size_t>(std::count_if(
        lines.begin(), lines.end(), [&](const std::string &line) { return line.find(text) != std::string::npos; }));
}

// Every resume that reaches the controller from now on is refused, after the controller saw it.
void refuseEveryResume(const std::string &controller = "ctl0")
{
    OstrelSim::Fault fault;
    fault.match.device = controller;
    fault.match.controlCode = 0x8001;
    fault.match.code = 0x99;
    fault.scsiStatus = 2;
    fault.sense = {5, 0x2C, 0};
    fault.times = OstrelSim::kAlways;
    OstrelSim::injectFault(fault);
}

int install(ComponentHost &host)
{
    std::array<char16_t, 64> message{};
    return host.install(0, nullptr, message.data(), message.size(), u"en");
}

// The position of the first line that begins with the text, from the position on; the end when none.
std::size_t lineAt(const std::vector<std::string> &lines, const std::string &text, std::size_t from = 0)
{
    for (std::size_t at = from; at < lines.size(); ++at) {
        if (lines[at].rfind(text, 0) == 0)
            return at;
    }
    return lines.size();
}

struct Fleet {
    const char *name;
    const char *file; // a file of the sweep's folder; null: the default fleet
    const char *controller; // ctl0's unique id
};
const Fleet fleets[] = {{"single domain", nullptr, "AC:SIMCTL0001"},
                        {"dual domain", "dual-domain-fleet.json", "AC:SIMCTL001"}};

// A controller that refuses every resume is left paused and named in the record; the next run, in
// the same load after WrapUp or in a new load, resumes it before it inspects anything, says so, and
// takes it out of the record.
TEST(PausedControllers, AControllerLeftPausedByRefusedResumesIsResumedFirstByTheNextRun)
{
    for (const Fleet &fleet : fleets) {
        for (const bool newLoad : {false, true}) {
            SCOPED_TRACE(std::string(fleet.name) + (newLoad ? ", a new load" : ", after WrapUp"));
            ComponentHost host;
            host.loadFleet(fleet.file != nullptr ? readSource(fleet.file) : "");
            host.loadForUpdate();
            refuseEveryResume();
            ASSERT_EQ(host.installStatus().status, installedOlder);
            EXPECT_EQ(install(host), 0);
            EXPECT_TRUE(OstrelSim::controllerState("ctl0")->backgroundActivityPaused);
            EXPECT_EQ(readText(recordOf(host)), fleet.controller + std::string("\n"));

            OstrelSim::clearFaults();
            if (newLoad) {
                host.unload();
                host.loadForUpdate();
            } else {
                host.wrapUp();
            }
            const std::size_t runStart = host.logLines().size();
            host.installStatus();
            EXPECT_FALSE(OstrelSim::controllerState("ctl0")->backgroundActivityPaused);
            EXPECT_FALSE(std::filesystem::exists(recordOf(host)));
            const std::vector<std::string> lines = host.logLines();
            const std::size_t resumed = lineAt(lines, resumedLine(fleet.controller), runStart);
            ASSERT_LT(resumed + 1, lines.size());
            EXPECT_EQ(lines[resumed + 1], nothingToDo) << "what the record is for and what to do";
            EXPECT_LT(resumed, lineAt(lines, "Inspecting Controller:", runStart)) << "resumed before anything else";

            // Found resumed, the run after says nothing of it.
            host.wrapUp();
            const std::size_t laterStart = host.logLines().size();
            host.installStatus();
            EXPECT_EQ(lineAt(host.logLines(), resumedLine(fleet.controller), laterStart), host.logLines().size());
        }
    }
}

// The machine ended after the record's flush and before the file system kept its rename: the record
// is only under its save name, dated before the machine's start, or after it where the clock was set
// back since or the machine restored from a snapshot. The next run resumes what it names, says so,
// and leaves neither the record nor the save.
TEST(PausedControllers, ARecordThatTheMachinesEndLeftUnderItsSaveNameIsResumedByTheNextRun)
{
    for (const bool beforeStart : {true, false}) {
        SCOPED_TRACE(beforeStart ? "dated before the machine's start" : "dated after the machine's start");
        ComponentHost host;
        host.loadForUpdate();
        refuseEveryResume();
        ASSERT_EQ(host.installStatus().status, installedOlder);
        EXPECT_EQ(install(host), 0);
        ASSERT_TRUE(OstrelSim::controllerState("ctl0")->backgroundActivityPaused);
        OstrelSim::clearFaults();
        host.unload();
        auto seed = files::detail::savingSeed(&host);
        const std::filesystem::path save =
            recordOf(host).parent_path() /
            files::detail::savingName(files::detail::savingPrefix(recordOf(host).filename().string()), seed);
        std::filesystem::rename(recordOf(host), save);
        if (beforeStart) {
            const timespec before = testsupport::beforeTheMachineStarted(60);
            const timespec times[2] = {before, before};
            ASSERT_EQ(::utimensat(AT_FDCWD, save.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
        }

        host.loadForUpdate();
        const std::size_t runStart = host.logLines().size();
        host.installStatus();

        EXPECT_FALSE(OstrelSim::controllerState("ctl0")->backgroundActivityPaused);
        EXPECT_NE(lineAt(host.logLines(), resumedLine("AC:SIMCTL0001"), runStart), host.logLines().size());
        std::vector<std::string> left;
        for (const auto &entry : std::filesystem::directory_iterator(recordOf(host).parent_path())) {
            if (entry.path().filename().string().starts_with("PausedControllers"))
                left.push_back(entry.path().filename().string());
        }
        EXPECT_EQ(left, std::vector<std::string>{});
    }
}

// A flash run names all its controllers in one write, on the disk before its first pause, and
// keeps them named until its end, so that a kill at any moment leaves named every controller it may
// have paused; at its end it takes out those it resumed, and keeps the one whose resume the
// controller refused.
TEST(PausedControllers, AFlashRunNamesItsControllersInOneWriteAndKeepsOnlyWhatItLeftPaused)
{
    ComponentHost host;
    host.loadFleet(componenttest::fleetOfControllers({"2.10", "2.10", "2.10"}));
    host.loadForUpdate();
    ASSERT_EQ(host.installStatus().status, installedOlder);
    std::set<std::pair<dev_t, ino_t>> recordFiles;
    std::set<std::string> recordTexts;
    std::mutex seen;
    host.onSleep([&](std::chrono::milliseconds) {
        struct stat status {};
        std::lock_guard lock(seen);
        if (::stat(recordOf(host).c_str(), &status) == 0)
            recordFiles.insert({status.st_dev, status.st_ino});
        recordTexts.insert(readText(recordOf(host)));
    });
    refuseEveryResume("ctl2");
    install(host);
    host.onSleep({});

    for (const char *controller : {"ctl0", "ctl1", "ctl2"})
        EXPECT_EQ(OstrelSim::controllerState(controller)->pauses, 1u) << controller;
    EXPECT_EQ(recordFiles.size(), 1u) << "one write for the whole run";
    EXPECT_EQ(recordTexts, std::set<std::string>{"AC:SIMCTL000\nAC:SIMCTL001\nAC:SIMCTL002\n"});
    EXPECT_TRUE(OstrelSim::controllerState("ctl2")->backgroundActivityPaused);
    EXPECT_EQ(readText(recordOf(host)), "AC:SIMCTL002\n");
}

// A controller that an earlier run named and that refuses its resume again stays named at the end
// of a run that never reaches it (an earlier controller's download failed): it is still paused, and
// only its own resume may take it out.
TEST(PausedControllers, AControllerThatAnEarlierRunNamedStaysNamedWhenTheRunNeverReachesIt)
{
    ComponentHost host;
    host.loadFleet(componenttest::fleetOfControllers({"2.10", "2.10", "2.10"}));
    writeText(host.folder() + "/paused.json", R"({"backgroundActivityPaused": ["ctl1"]})");
    ASSERT_TRUE(OstrelSim::loadFleetState(host.folder() + "/paused.json").ok);
    host.loadForUpdate();
    writeText(recordOf(host), "AC:SIMCTL001\n");
    refuseEveryResume("ctl1");
    componenttest::refuseEveryDownload("ctl0/sep0");
    ASSERT_EQ(host.installStatus().status, installedOlder);
    install(host);

    EXPECT_EQ(OstrelSim::controllerState("ctl0")->pauses, 1u);
    EXPECT_EQ(OstrelSim::controllerState("ctl1")->pauses, 0u) << "never reached";
    EXPECT_TRUE(OstrelSim::controllerState("ctl1")->backgroundActivityPaused);
    EXPECT_EQ(readText(recordOf(host)), "AC:SIMCTL001\n");
    EXPECT_EQ(timesSaid(host.logLines(),
                        "Operation failed: Enable Background activity and Hotplug events on the controller in slot 2 "
                        "(AC:SIMCTL001), which an earlier run named in the record of paused controllers and ended "
                        "before resuming: a later run tries again.",
                        keepIt),
              1u);
}

// A controller that only an earlier engine's record in the program folder names, and that refuses
// its resume, is named in the log folder too before a flash pauses it, so that a run from any other
// folder finds it.
TEST(PausedControllers, AControllerNamedOnlyWhereNotEveryRunLooksIsNamedInTheLogFolderBeforeItsPause)
{
    ComponentHost host;
    host.loadForUpdate();
    const std::filesystem::path earlier = host.driveRoot() + "/C/tools/PausedControllers.txt";
    writeText(earlier, "AC:SIMCTL0001\n");
    refuseEveryResume();
    ASSERT_EQ(host.installStatus().status, installedOlder);
    std::set<std::string> atThePause;
    host.onSleep([&](std::chrono::milliseconds) { atThePause.insert(readText(recordOf(host))); });
    install(host);
    host.onSleep({});

    EXPECT_EQ(OstrelSim::controllerState("ctl0")->pauses, 1u);
    EXPECT_EQ(atThePause, std::set<std::string>{"AC:SIMCTL0001\n"});
    EXPECT_EQ(readText(recordOf(host)), "AC:SIMCTL0001\n");
}

// A record is there only while it names a controller: a run as root reads another user's record to
// resume what it names and leaves it as it is, never empty; an empty record of the run's own, which
// an earlier engine could leave, goes.
TEST(PausedControllers, NoRunLeavesAnEmptyRecord)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "another user's record needs root";
    constexpr uid_t ordinaryUser = 65534;
    struct Case {
        const char *name;
        std::string text;
        uid_t owner;
        bool left; // the record is still there, as it was
        std::string line;
        std::string next;
    };
    const Case cases[] = {
        {"another user's record", "AC:SIMCTL0001\n", ordinaryUser, true,
         "The record of paused controllers RECORD still names the controller in slot 1 (AC:SIMCTL0001) after its "
         "resume: it is user 65534's, which this run reads but never writes. A run as user 65534 takes it out.",
         mayBeRemoved},
        {"an empty record of the run's own", "", 0, false, "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ComponentHost host;
        host.loadForUpdate();
        writeText(recordOf(host), c.text);
        ASSERT_EQ(::chown(recordOf(host).c_str(), c.owner, c.owner), 0);
        ASSERT_EQ(host.installStatus().status, installedOlder);

        EXPECT_EQ(OstrelSim::controllerState("ctl0")->resumes, c.text.empty() ? 0u : 1u);
        EXPECT_EQ(std::filesystem::exists(recordOf(host)), c.left);
        if (c.left)
            EXPECT_EQ(readText(recordOf(host)), c.text);
        if (!c.line.empty())
            EXPECT_EQ(timesSaid(host.logLines(), naming(c.line, recordOf(host)), c.next), 1u);
    }
}

// Another user's record that cannot be read, where an earlier engine kept records, is said as theirs,
// never written, and keeps no flash of root's from pausing a controller: only a run as its user can
// know what it names.
TEST(PausedControllers, AnotherUsersRecordThatCannotBeReadStopsNoFlashOfRoot)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "another user's record needs root";
    const char binary[] = "AC:SIMCTL0001\n\x7f" "ELF\x02\x01\x01\0\0\0\n";
    const std::string damaged(binary, sizeof binary - 1);
    ComponentHost host;
    host.loadForUpdate();
    const std::filesystem::path earlier = host.driveRoot() + "/C/tools/PausedControllers.txt";
    writeText(earlier, damaged);
    ASSERT_EQ(::chown(earlier.c_str(), 65534, 65534), 0);
    ASSERT_EQ(host.installStatus().status, installedOlder);
    install(host);

    EXPECT_EQ(OstrelSim::controllerState("ctl0")->pauses, 1u);
    EXPECT_EQ(readText(earlier), damaged);
    EXPECT_EQ(timesSaid(host.logLines(),
                        "The record of paused controllers " + earlier.string() +
                            " cannot be read: it is damaged: it holds a control byte that no run writes there. It is "
                            "user 65534's: this run does not resume the controllers it names.",
                        testsupport::recordPurpose + "a run as user 65534 says what to do about it."),
              1u);
}

// A run rewrites or removes its record at its end only while the record's name still holds the
// file that the run made: whatever took the name during the flash (a folder; another run's record,
// made once this one was taken out; a file of another user renamed over it in a log folder that the
// user may write, while one of two controllers stays paused) is left as it is, and the run says that
// it could not take its controllers out: a later run resumes them again.
TEST(PausedControllers, ARunsEndWritesOnlyTheRecordThatItMade)
{
    enum class Taker { Folder, AnotherRunsRecord, AnotherUsersFile };
    struct Case {
        const char *name;
        Taker taker;
        const char *leftPaused; // a controller that refuses every resume; null: none
        std::string why;
    };
    const std::string changed = "another file has taken its name since it was read";
    const Case cases[] = {
        {"a folder", Taker::Folder, nullptr, changed},
        {"another run's record", Taker::AnotherRunsRecord, nullptr, changed},
        {"another user's file, one of two controllers left paused", Taker::AnotherUsersFile, "ctl1", changed},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const bool othersFile = c.taker == Taker::AnotherUsersFile;
        if (othersFile && ::geteuid() != 0)
            continue;
        ComponentHost host;
        host.loadFleet(componenttest::fleetOfControllers({"2.10", "2.10"}));
        host.loadForUpdate();
        const std::filesystem::path logFolder = recordOf(host).parent_path();
        std::filesystem::create_directories(logFolder);
        if (othersFile)
            ASSERT_EQ(::chown(logFolder.c_str(), 65534, 65534), 0);
        ASSERT_EQ(host.installStatus().status, installedOlder);
        if (c.leftPaused != nullptr)
            refuseEveryResume(c.leftPaused);
        const std::string takerText = othersFile ? "the user's own\n" : "AC:ANOTHERRUN\n";
        host.onSleep([&](std::chrono::milliseconds) {
            if (!std::filesystem::is_regular_file(recordOf(host)) || readText(recordOf(host)) == takerText)
                return;
            std::filesystem::rename(recordOf(host), recordOf(host).string() + ".aside");
            if (c.taker == Taker::Folder) {
                std::filesystem::create_directory(recordOf(host));
                return;
            }
            const std::filesystem::path made = logFolder / "taker.txt";
            writeText(made, takerText);
            if (othersFile)
                ASSERT_EQ(::chown(made.c_str(), 65534, 65534), 0);
            std::filesystem::rename(made, recordOf(host));
        });
        install(host);
        host.onSleep({});

        EXPECT_FALSE(OstrelSim::controllerState("ctl0")->backgroundActivityPaused);
        if (c.taker == Taker::Folder)
            EXPECT_TRUE(std::filesystem::is_directory(recordOf(host)));
        else
            EXPECT_EQ(readText(recordOf(host)), takerText) << "never written";
        // The controller left paused is named anew, in a record of root's that a later run reads.
        std::string why = c.why;
        if (c.leftPaused != nullptr) {
            std::vector<std::filesystem::path> named;
            for (const auto &entry : std::filesystem::directory_iterator(logFolder)) {
                if (entry.path().filename().string().starts_with("PausedControllers-"))
                    named.push_back(entry.path());
            }
            ASSERT_EQ(named.size(), 1u);
            EXPECT_EQ(readText(named.front()), "AC:SIMCTL001\n");
            why += "; the controllers it still named are named in " + named.front().string() + " now";
        }
        EXPECT_EQ(timesSaid(host.logLines(),
                            "The record of paused controllers " + recordOf(host).string() +
                                " still names controllers that this run resumed or did not pause: " + why +
                                ". A later run resumes them again.",
                            mayBeRemoved),
                  1u)
            << testing::PrintToString(host.logLines());
        if (c.leftPaused == nullptr)
            continue;
        OstrelSim::clearFaults();
        host.wrapUp();
        host.installStatus();
        EXPECT_FALSE(OstrelSim::controllerState(c.leftPaused)->backgroundActivityPaused);
    }
}

// A record that an earlier engine kept at any of the places where it kept one (the log folder, the
// program folder, the current folder) is read by the next run, whichever place its own logs take; a
// controller named at several places is resumed once and taken out of every place.
TEST(PausedControllers, TheRecordIsReadAtEveryPlaceAndEachControllerResumedOnce)
{
    struct Case {
        const char *name;
        std::vector<std::string> places; // under the drive root, or "." for the current folder
    };
    const Case cases[] = {
        {"the log folder", {"C/zovsystem/log"}},
        {"the program folder", {"C/tools"}},
        {"the current folder", {"."}},
        {"the log folder and the current folder", {"C/zovsystem/log", "."}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ComponentHost host;
        host.loadForUpdate();
        std::vector<std::filesystem::path> records;
        for (const std::string &place : c.places) {
            records.push_back((place == "." ? host.folder() : host.driveRoot() + "/" + place) +
                              "/PausedControllers.txt");
            writeText(records.back(), "AC:SIMCTL0001\n");
        }
        ASSERT_EQ(host.installStatus().status, installedOlder);
        EXPECT_EQ(OstrelSim::controllerState("ctl0")->resumes, 1u);
        EXPECT_EQ(count(host.logLines(), resumedLine("AC:SIMCTL0001")), 1u);
        for (const std::filesystem::path &record : records)
            EXPECT_FALSE(std::filesystem::exists(record)) << record;
    }
}

// What the record holds, as the next run reads it: a controller named many times is resumed once; a
// controller that is running (a run killed between the record and the pause leaves it so) is resumed
// and said as named, never as left paused; one not found stays named, with what the file is for; a
// damaged record names nothing, stops every flash before the pause and is never written over.
TEST(PausedControllers, WhatTheRecordHoldsIsResumedOnceAndSaidAsItIs)
{
    std::string repeated;
    for (int line = 0; line < 4000; ++line)
        repeated += "AC:SIMCTL0001\n";
    const char binary[] = "AC:SIMCTL0001\n\x7f" "ELF\x02\x01\x01\0\0\0\n";
    const std::string damaged(binary, sizeof binary - 1);
    struct Case {
        const char *name;
        std::string record;
        std::size_t resumes; // at the discovery
        bool flashes;        // the flash pauses the controller
        std::string line;    // RECORD stands for the record's path
        std::string next;    // the line after it, when the line is about the record
        std::string left;    // the record after the run
        bool others = false; // the record is another user's: the run that named its controllers may
                             // still be flashing
    };
    const Case cases[] = {
        {"a running controller", "AC:SIMCTL0001\n", 1, true, resumedLine("AC:SIMCTL0001"), "", ""},
        {"one controller on 4,000 lines", repeated, 1, true, resumedLine("AC:SIMCTL0001"), "", ""},
        {"a controller not found", "AC:GONE\n", 0, true,
         "The controller (AC:GONE), which an earlier run named in the record of paused controllers RECORD and ended "
         "before resuming, is not found: a later run resumes it.",
         keepIt, "AC:GONE\n"},
        {"a running controller, in another user's record", "AC:SIMCTL0001\n", 1, true,
         "Resumed background activity and hot-plug events on the controller in slot 1 (AC:SIMCTL0001), which a run "
         "as user 65534 named in the record of paused controllers and has not taken out.",
         nothingToDo, "AC:SIMCTL0001\n", true},
        {"a controller not found, in another user's record", "AC:GONE\n", 0, true,
         "The controller (AC:GONE), which a run as user 65534 named in the record of paused controllers RECORD and has "
         "not taken out, is not found: a later run resumes it.",
         keepIt, "AC:GONE\n", true},
        {"a damaged record", damaged, 0, false,
         "The record of paused controllers RECORD cannot be read: it is damaged: it holds a control byte that no run "
         "writes there. The controllers it names are not resumed, and no flash pauses a controller while it is there.",
         removingLetsItGoOn, damaged},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.others && ::geteuid() != 0)
            continue;
        ComponentHost host;
        host.loadForUpdate();
        writeText(recordOf(host), c.record);
        if (c.others)
            ASSERT_EQ(::chown(recordOf(host).c_str(), otherUser, otherUser), 0);
        ASSERT_EQ(host.installStatus().status, installedOlder);
        EXPECT_EQ(OstrelSim::controllerState("ctl0")->resumes, c.resumes);
        EXPECT_EQ(install(host), c.flashes ? 1 : 0);
        EXPECT_EQ(OstrelSim::controllerState("ctl0")->pauses, c.flashes ? 1u : 0u);
        const std::string line = naming(c.line, recordOf(host));
        const std::vector<std::string> lines = host.logLines();
        EXPECT_EQ(count(lines, line), 1u) << line;
        if (!c.next.empty())
            EXPECT_EQ(timesSaid(lines, line, c.next), 1u) << line;
        EXPECT_EQ(count(lines, "left paused"), 0u);
        EXPECT_EQ(readText(recordOf(host)), c.left);
        if (!c.flashes) {
            EXPECT_EQ(timesSaid(lines,
                                "Not continuing with the flash: the record of paused controllers " +
                                    recordOf(host).string() + " cannot be read: it is damaged: it holds a control "
                                    "byte that no run writes there. The controller's background activity is not paused.",
                                removingLetsItGoOn),
                      1u);
        }
    }
}

// A record that cannot be read stops the flash before anything pauses the controller, with a line
// that names the record, why, what it is for and what the user can do.
TEST(PausedControllers, ARecordThatCannotBeReadStopsTheFlashBeforeThePause)
{
    for (const Fleet &fleet : fleets) {
        SCOPED_TRACE(fleet.name);
        ComponentHost host;
        host.loadFleet(fleet.file != nullptr ? readSource(fleet.file) : "");
        host.loadForUpdate();
        std::filesystem::create_directories(recordOf(host));
        ASSERT_EQ(host.installStatus().status, installedOlder);

        EXPECT_EQ(install(host), 0);
        EXPECT_EQ(OstrelSim::controllerState("ctl0")->pauses, 0u);
        EXPECT_EQ(timesSaid(host.logLines(),
                            "Not continuing with the flash: the record of paused controllers " +
                                recordOf(host).string() + " cannot be read: " + recordOf(host).string() +
                                " is a folder. The controller's background activity is not paused.",
                            removingLetsItGoOn),
                  1u);
    }
}

} // namespace
