#include "src/Tessik/PausedControllerRecord.h"

#include "platform/faults/StandInCallsControl.h"
#include "platform/files/FilesControl.h"
#include "tests/support/MachineStart.h"
#include "tests/support/planted/UserPlants.h"
#include "tests/support/scratch/ScratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

using testsupport::namesIn;

// The record kept in the log folder under a drive root of its own, as the engine keeps it, with the
// current folder as the one earlier folder.
class RecordFolder {
public:
    RecordFolder()
    {
        fs::create_directories(logFolder());
        record.keepIn({"C:\\zovsystem\\log\\", files::MakeFolders::Yes}, {std::string()});
    }
    ~RecordFolder() { faults::control::onStandInCall({}); }
    fs::path logFolder() const { return fs::path(root.path()) / "C" / "zovsystem" / "log"; }

    files::control::TemporaryDriveRoot root;
    PausedControllerRecord record;
};

// A flash run up to its end: it names the controller, pauses it and resumes it.
void pauseAndResume(PausedControllerRecord &record)
{
    record.read();
    record.beginRun({"AC:SIMCTL0001"});
    ASSERT_FALSE(record.add("AC:SIMCTL0001").has_value());
    EXPECT_TRUE(record.remove("AC:SIMCTL0001").empty());
}

std::vector<std::string> paths(const std::vector<PausedControllerRecord::Problem> &problems)
{
    std::vector<std::string> found;
    for (const PausedControllerRecord::Problem &problem : problems)
        found.push_back(problem.path);
    return found;
}

// A name that the walk refuses (a folder in the record's place) is the run's own record only while
// it is the run's user's at a second look: gone by then, or another user's throughout, it is passed
// over and stops no flash. The name changes between the two looks through the look's own hook, so
// the race is the same at every run.
TEST(PausedControllerRecord, ARefusedNameIsTheRunsOwnOnlyWhenASecondLookFindsItTheRunsUsers)
{
    struct Case {
        const char *name;
        bool othersFolder;  // the folder is another user's
        bool goneAtSecond;  // the name is gone at the second look
        bool ownUnreadable; // the run takes it for its own record that cannot be read
    };
    const Case cases[] = {
        {"a folder, gone at the second look", false, true, false},
        {"another user's folder throughout", true, false, false},
        {"a folder of the run's own throughout", false, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.othersFolder && !UserPlants::cannotPlayTwoUsers().empty())
            continue;
        RecordFolder folder;
        const fs::path named = folder.logFolder() / "PausedControllers-x.txt";
        fs::create_directory(named);
        if (c.othersFolder)
            UserPlants::giveAway(named.string());
        if (c.goneAtSecond) {
            faults::control::onStandInCall([&](std::string_view call, std::string_view subject) {
                if (call == "files.lookAgain" && subject == named.string())
                    fs::remove(named);
                return std::optional<std::uint32_t>();
            });
        }
        const PausedControllerRecord::Reading reading = folder.record.read();
        const std::optional<PausedControllerRecord::Refusal> refusal = folder.record.add("AC:SIMCTL0001");

        EXPECT_EQ(paths(reading.unreadable),
                  c.ownUnreadable ? std::vector{named.string()} : std::vector<std::string>{});
        EXPECT_EQ(paths(reading.passedOver),
                  c.ownUnreadable ? std::vector<std::string>{} : std::vector{named.string()});
        EXPECT_EQ(refusal.has_value(), c.ownUnreadable);
        if (refusal)
            EXPECT_EQ(refusal->obstacle, PausedControllerRecord::Obstacle::Unreadable);
    }
}

// A run that has no descriptor left to look into a place never takes the place for a record of its
// own that cannot be read: what is there is not known, and is passed over as such; the flash stops
// only because the record cannot be written, if at all. The descriptors run out at each step of the reading in
// turn: the walk to the log folder, the record's name in it, the record's file, the walk that a
// record reached through the user's own link takes, and a record under its save name, which is then
// left for a run that can read it, never cleaned away as a killed save.
TEST(PausedControllerRecord, APlaceNotLookedIntoForWantOfDescriptorsIsNotTheRunsOwn)
{
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &before), 0);
    rlimit few = before;
    few.rlim_cur = std::min<rlim_t>(before.rlim_cur, 256);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &few), 0);
    std::set<std::string> passedOver;
    bool saveNotLookedInto = false;
    for (std::size_t left = 0; left <= 8; ++left) {
        SCOPED_TRACE(left);
        RecordFolder folder;
        const fs::path record = folder.logFolder() / "PausedControllers.txt";
        std::ofstream(record) << "AC:SIMCTL0001\n";
        std::ofstream(folder.logFolder().parent_path() / "linked.txt") << "AC:SIMCTL0003\n";
        fs::create_symlink("../linked.txt", folder.logFolder() / "PausedControllers-linked.txt");
        auto seed = files::detail::savingSeed(&folder);
        const fs::path save =
            folder.logFolder() / files::detail::savingName(files::detail::savingPrefix("PausedControllers.txt"), seed);
        std::ofstream(save) << "AC:SIMCTL0004\n";
        std::vector<int> taken;
        for (int descriptor; (descriptor = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
            taken.push_back(descriptor);
        for (std::size_t freed = 0; freed < left && !taken.empty(); ++freed) {
            ::close(taken.back());
            taken.pop_back();
        }
        const PausedControllerRecord::Reading reading = folder.record.read();
        for (const int descriptor : taken)
            ::close(descriptor);
        const std::optional<PausedControllerRecord::Refusal> refusal = folder.record.add("AC:SIMCTL0002");

        EXPECT_EQ(paths(reading.unreadable), std::vector<std::string>{});
        for (const PausedControllerRecord::Problem &problem : reading.passedOver) {
            EXPECT_TRUE(problem.noDescriptor) << problem.path << ": " << problem.reason;
            EXPECT_NE(problem.reason.find("Too many open files"), std::string::npos) << problem.reason;
            passedOver.insert(problem.path == record.string() ? problem.reason : problem.path);
            saveNotLookedInto = saveNotLookedInto || problem.path == save.string();
        }
        if (refusal)
            EXPECT_NE(refusal->obstacle, PausedControllerRecord::Obstacle::Unreadable);
        const bool saveRead = std::any_of(reading.named.begin(), reading.named.end(),
                                          [](const auto &named) { return named.uniqueId == "AC:SIMCTL0004"; });
        EXPECT_TRUE(saveRead || fs::exists(save)) << "the save is gone unread";
    }
    ::setrlimit(RLIMIT_NOFILE, &before);
    // The log folder, the record at each of its two steps, and the linked one.
    EXPECT_GE(passedOver.size(), 4u) << ::testing::PrintToString(passedOver);
    EXPECT_TRUE(saveNotLookedInto);
}

// A reading started ahead is what the next read returns, as a read of its own would find the places;
// once the record has changed them (here by naming a controller), the next read reads them again.
TEST(PausedControllerRecord, AReadingStartedAheadIsTakenOnlyWhileThePlacesAreAsItFoundThem)
{
    RecordFolder folder;
    std::ofstream(folder.logFolder() / "PausedControllers-earlier.txt") << "AC:SIMCTL0001\n";
    folder.record.readAhead();
    const PausedControllerRecord::Reading ahead = folder.record.read();
    ASSERT_EQ(ahead.named.size(), 1u);
    EXPECT_EQ(ahead.named.front().uniqueId, "AC:SIMCTL0001");

    folder.record.readAhead();
    ASSERT_FALSE(folder.record.add("AC:SIMCTL0002").has_value());
    const PausedControllerRecord::Reading after = folder.record.read();
    std::vector<std::string> named;
    for (const PausedControllerRecord::Named &controller : after.named)
        named.push_back(controller.uniqueId);
    EXPECT_EQ(named, (std::vector<std::string>{"AC:SIMCTL0002", "AC:SIMCTL0001"}));
}

// A whole record of the run's own under a record's save name is a record, whatever its date: the
// machine's end left it after the flush and before the file system kept the rename (with the clock
// set back since, or the machine restored, it is dated after the start), or a run was killed before
// its rename, which a resume does no harm to. What it names is read, for the run to resume, also
// while another user who may open it holds a lock on it. A save that is not whole (cut short in its
// flush, still empty), that a save still holds (as its maker's alone), that has another name too, or
// that is another user's, is left as it is, for the clean-up of killed saves; so is what a run's end
// set aside.
TEST(PausedControllerRecord, AWholeSaveOfTheRunsOwnIsReadAsARecordWhateverItsDate)
{
    enum class Save { Plain, Held, HeldByAnother, Linked, Others, SetAside };
    struct Case {
        const char *name;
        bool beforeStart;
        std::string text;
        Save save;
        bool named;
    };
    const Case cases[] = {
        {"a whole record, from before the start", true, "AC:SIMCTL0001\n", Save::Plain, true},
        {"a whole record, dated after the start", false, "AC:SIMCTL0001\n", Save::Plain, true},
        {"a record without its last line's end", true, "AC:SIMCTL0001", Save::Plain, false},
        {"zeros where the flush did not reach", true, std::string(14, '\0'), Save::Plain, false},
        {"a save not written yet", false, "", Save::Plain, false},
        {"a whole record that a save still holds", false, "AC:SIMCTL0001\n", Save::Held, false},
        {"a whole record that another user who may open it holds", false, "AC:SIMCTL0001\n", Save::HeldByAnother, true},
        {"a whole record with a second name", false, "AC:SIMCTL0001\n", Save::Linked, false},
        {"another user's whole record, from before the start", true, "AC:SIMCTL0001\n", Save::Others, false},
        {"another user's whole record, dated after the start", false, "AC:SIMCTL0001\n", Save::Others, false},
        {"a whole record that a run's end set aside", false, "AC:SIMCTL0001\n", Save::SetAside, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const bool twoUsers = c.save == Save::Others || c.save == Save::HeldByAnother;
        if (twoUsers && !UserPlants::cannotPlayTwoUsers().empty())
            continue;
        RecordFolder folder;
        auto seed = files::detail::savingSeed(&folder);
        const std::string store = c.save == Save::SetAside ? "PausedControllers.ended" : "PausedControllers.txt";
        const fs::path save = folder.logFolder() / files::detail::savingName(files::detail::savingPrefix(store), seed);
        if (c.save == Save::Others)
            UserPlants::plantFile(save.string(), c.text, UserPlants::otherUser);
        else
            std::ofstream(save, std::ios::binary) << c.text;
        if (c.save == Save::Linked)
            fs::create_hard_link(save, folder.logFolder().parent_path() / "second-name");
        // A save is its maker's alone until it is whole on the disk; one given its mode since (the
        // umask's, which lets others read it) may be opened and held by another user.
        ASSERT_EQ(::chmod(save.c_str(), c.save == Save::Held ? 0600 : 0644), 0);
        std::optional<UserPlants::LockHolder> another;
        if (c.save == Save::HeldByAnother) {
            ASSERT_EQ(::chmod(folder.root.path().c_str(), 0755), 0);
            another.emplace(save.string(), LOCK_EX);
            ASSERT_TRUE(another->holding()) << "the other user could not hold the save";
        }
        const int holder = c.save == Save::Held ? ::open(save.c_str(), O_RDWR | O_CLOEXEC) : -1;
        if (holder >= 0)
            ASSERT_EQ(::flock(holder, LOCK_EX), 0);
        if (c.beforeStart) {
            const timespec aDayBefore = testsupport::beforeTheMachineStarted(24 * 60 * 60);
            const timespec times[2] = {aDayBefore, aDayBefore};
            ASSERT_EQ(::utimensat(AT_FDCWD, save.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
        }

        const PausedControllerRecord::Reading reading = folder.record.read();
        if (holder >= 0)
            ::close(holder);

        EXPECT_EQ(fs::exists(save), !c.named);
        EXPECT_TRUE(reading.unreadable.empty());
        EXPECT_TRUE(reading.passedOver.empty());
        if (!c.named) {
            EXPECT_TRUE(reading.named.empty());
            continue;
        }
        ASSERT_EQ(reading.named.size(), 1u);
        EXPECT_EQ(reading.named.front().uniqueId, "AC:SIMCTL0001");
        ASSERT_EQ(reading.named.front().paths.size(), 1u);
        const fs::path record = reading.named.front().paths.front();
        EXPECT_EQ(record.parent_path(), folder.logFolder());
        EXPECT_TRUE(record.filename().string().starts_with("PausedControllers-")) << record;
    }
}

// A flash run's end takes its record from the name at once, under whichever name the run made it
// (the first one held by another user's file, a further one), and once the file is freed the log
// folder holds nothing of it: no record, no file set aside.
TEST(PausedControllerRecord, ARunsEndTakesItsRecordOutAtOnceAndLeavesNothingOfIt)
{
    struct Case {
        const char *name;
        bool firstNameHeld; // by another user's file, which names nothing this run knows
    };
    const Case cases[] = {{"the first name", false}, {"a further name", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.firstNameHeld && !UserPlants::cannotPlayTwoUsers().empty())
            continue;
        RecordFolder folder;
        if (c.firstNameHeld)
            UserPlants::plantFile((folder.logFolder() / "PausedControllers.txt").string(), "", UserPlants::otherUser);
        const std::vector<std::string> planted = namesIn(folder.logFolder());
        folder.record.read();
        folder.record.beginRun({"AC:SIMCTL0001"});
        ASSERT_FALSE(folder.record.add("AC:SIMCTL0001").has_value());
        ASSERT_EQ(namesIn(folder.logFolder()).size(), planted.size() + 1) << "the run's record";
        EXPECT_TRUE(folder.record.remove("AC:SIMCTL0001").empty());

        EXPECT_TRUE(folder.record.endRun().empty());
        std::vector<std::string> records = namesIn(folder.logFolder());
        std::erase_if(records, [](const std::string &name) { return name.find(".saving-") != std::string::npos; });
        EXPECT_EQ(records, planted);
        folder.record.read();
        EXPECT_EQ(namesIn(folder.logFolder()), planted);
    }
}

// A file that holds the name a run's end picks to set its record aside (another user's, in a log
// folder that they may write) is never replaced: the record is set aside under another name, and
// freed, and the file is left as it was.
TEST(PausedControllerRecord, ARunsEndSetsItsRecordAsideOverNoFile)
{
    RecordFolder folder;
    ASSERT_NO_FATAL_FAILURE(pauseAndResume(folder.record));
    std::string planted;
    faults::control::onStandInCall([&](std::string_view call, std::string_view subject) {
        if (call == "files.setAside" && planted.empty()) {
            planted = subject;
            std::ofstream(planted) << "another file\n";
        }
        return std::optional<std::uint32_t>();
    });
    EXPECT_TRUE(folder.record.endRun().empty());
    folder.record.read();
    faults::control::onStandInCall({});

    ASSERT_FALSE(planted.empty()) << "the end set nothing aside";
    std::ifstream kept(planted);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "another file\n");
    EXPECT_EQ(namesIn(folder.logFolder()), std::vector<std::string>{fs::path(planted).filename().string()});
}

// A run killed after its end set its record aside, before the file was freed (here the freeing
// fails), leaves a whole record that names only what it resumed; after the machine restarts it is
// older than the start. The next run reads nothing of it, so it says of no controller that an
// earlier run ended before resuming it, and the record that run makes removes it.
TEST(PausedControllerRecord, WhatARunsEndSetAsideIsNoRecordEvenOnceTheMachineHasRestarted)
{
    RecordFolder folder;
    ASSERT_NO_FATAL_FAILURE(pauseAndResume(folder.record));
    faults::control::onStandInCall([](std::string_view call, std::string_view) {
        return call == "files.freeSetAside" ? std::optional<std::uint32_t>(EIO) : std::nullopt;
    });
    EXPECT_TRUE(folder.record.endRun().empty());
    folder.record.read();
    faults::control::onStandInCall({});
    const std::vector<std::string> left = namesIn(folder.logFolder());
    ASSERT_EQ(left.size(), 1u);
    const fs::path aside = folder.logFolder() / left.front();
    EXPECT_EQ(fs::file_size(aside), std::string("AC:SIMCTL0001\n").size());
    const timespec aDayBefore = testsupport::beforeTheMachineStarted(24 * 60 * 60);
    const timespec times[2] = {aDayBefore, aDayBefore};
    ASSERT_EQ(::utimensat(AT_FDCWD, aside.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);

    PausedControllerRecord next;
    next.keepIn({"C:\\zovsystem\\log\\", files::MakeFolders::Yes}, {std::string()});
    EXPECT_TRUE(next.read().named.empty());
    next.beginRun({"AC:SIMCTL0002"});
    EXPECT_EQ(namesIn(folder.logFolder()), std::vector<std::string>{"PausedControllers.txt"});
}

} // namespace
