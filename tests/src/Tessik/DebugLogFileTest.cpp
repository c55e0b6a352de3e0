#include "EngineTestSupport.h"

#include "tests/support/SmallFileSystem.h"
#include "tests/support/planted/UserPlants.h"

#include "src/Tessik/DebugLogFile.h"

#include "tests/support/scratch/ScratchFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include <sys/stat.h>

namespace {

using UserPlants::Snapshot;

// The debug log lives in the folder the engine runs in (a package folder that a user may own):
// a new run empties its own file, and never empties, writes or waits on what another user planted
// there; the run goes on without it.
TEST(DebugLogFile, IsRewrittenButNeverThroughWhatAnotherUserPlanted)
{
    if (const std::string why = UserPlants::cannotPlayTwoUsers(); !why.empty())
        GTEST_SKIP() << why;
    testsupport::ScratchFolder folder;
    const std::string log = (folder.path() / "kivalog.txt").string();
    const std::string secret = (folder.path() / "root-only").string();
    struct Case {
        const char *name;
        std::function<void()> plant;
        // What the log reads afterwards; nullopt where it must be as it was.
        std::optional<std::string> written;
    };
    const Case cases[] = {
        {"an earlier log of its own", [&] { UserPlants::plantFile(log, "an earlier session's lines\n"); }, "line\n"},
        {"root's own link to a file", [&] { ::symlink(secret.c_str(), log.c_str()); }, "line\n"},
        {"another user's link to a root-only file", [&] { UserPlants::plantLink(log, secret); }, std::nullopt},
        {"another user's pipe", [&] { UserPlants::plantPipe(log); }, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(log);
        UserPlants::plantFile(secret, "root's own\n");
        c.plant();
        const Snapshot before = UserPlants::snapshot(log);
        const Snapshot secretBefore = UserPlants::snapshot(secret);
        testing::internal::CaptureStderr();
        {
            const UserPlants::WaitGuard guard;
            DebugLogFile file(log);
            file.write("line\n", 5);
            EXPECT_FALSE(guard.interrupted()) << "the run waited on the pipe";
        }
        testing::internal::GetCapturedStderr();
        if (c.written) {
            EXPECT_EQ(EngineTest::readFile(log), *c.written);
            continue;
        }
        EXPECT_EQ(UserPlants::snapshot(log), before);
        const Snapshot secretAfter = UserPlants::snapshot(secret);
        EXPECT_EQ(secretAfter, secretBefore);
    }
}

// A debug log whose writes fail on a full disk is said once on standard error, with the system's
// reason, and the run goes on without it.
TEST(DebugLogFile, AWriteThatFailsIsSaidOnce)
{
    testsupport::ScratchFolder folder;
    const testsupport::SmallFileSystem disk(folder.path().string(), 64 * 1024);
    if (!disk.problem().empty())
        GTEST_SKIP() << disk.problem();
    const std::string log = (folder.path() / "kivalog.txt").string();
    testing::internal::CaptureStderr();
    {
        DebugLogFile file(log);
        disk.fill();
        file.write("line\n", 5);
        file.write("line\n", 5);
    }
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, "The debug log " + log + " cannot be written: No space left on device; the run goes on without it\n");
}

} // namespace
