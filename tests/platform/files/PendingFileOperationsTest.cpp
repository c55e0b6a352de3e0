/*
 * Checks moves deferred to a restart, on files planted under a temporary drive root whose C folder
 * serves as C:. The tests queue moves with moveFileAtRestart, carry them out with restart, and
 * judge them by the disk, the queue or the calls a hook saw.
 */
#include "platform/faults/StandInCallsControl.h"
#include "platform/files/FilesControl.h"
#include "platform/files/pending/PendingFileOperations.h"
#include "platform/files/pending/PendingFilesControl.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A file that cannot be opened reads as empty text.
std::string contentOf(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(PendingFileOperations, ARenameWhoseSourceIsGoneAtTheRestartLeavesItsTarget)
{
    files::control::TemporaryDriveRoot drives;
    const std::filesystem::path folder = std::filesystem::path(drives.path()) / "C" / "Windows";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "old.dll") << "old";
    std::ofstream(folder / "new.dll") << "before";
    for (int time = 0; time < 2; ++time)
        ASSERT_EQ(files::moveFileAtRestart("C:\\Windows\\old.dll", "C:\\Windows\\new.dll", true), 0u);
    EXPECT_EQ(files::control::restart(), 1u) << "the second rename fails: its source went with the first";
    // "old" shows that the first rename replaced "before", and that the failed second one did not
    // remove the target.
    EXPECT_EQ(contentOf(folder / "new.dll"), "old");
    EXPECT_FALSE(std::filesystem::exists(folder / "old.dll"));
    // The failed rename is dropped too, not kept for another restart.
    EXPECT_TRUE(files::pendingFileOperations().empty());
}

// The deferral writes the registry while it works: a test's hook sees the deferral alone, and the
// error it gives is the deferral's answer, with nothing written.
TEST(StandInCalls, AskTheHookOnceForTheOuterCallOnly)
{
    files::control::TemporaryDriveRoot drives;
    std::vector<std::string> calls;
    faults::control::onStandInCall([&](std::string_view name, std::string_view subject) -> std::optional<std::uint32_t> {
        calls.push_back(std::string(name) + " " + std::string(subject));
        // The count includes this call: the first move gets no error, the second 1016. A nested
        // call reaching the hook would shift that.
        return calls.size() == 2 ? std::optional<std::uint32_t>(1016) : std::nullopt;
    });
    EXPECT_EQ(files::moveFileAtRestart("C:\\Windows\\old.dll", "C:\\Windows\\new.dll", true), 0u);
    EXPECT_EQ(files::moveFileAtRestart("C:\\Windows\\two.dll", "", false), 1016u);
    // The hook refers to the local calls, so it must go before they do.
    faults::control::onStandInCall({});
    EXPECT_EQ(calls, (std::vector<std::string>{"pending.schedule C:\\Windows\\old.dll",
                                               "pending.schedule C:\\Windows\\two.dll"}));
    ASSERT_EQ(files::pendingFileOperations().size(), 1u);
    // Empties the queue of the first move.
    files::control::restart();
}

} // namespace
