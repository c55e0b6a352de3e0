#include "platform/files/FilesControl.h"
#include "platform/files/pending/PendingFileOperations.h"
#include "platform/files/pending/PendingFilesControl.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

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
    EXPECT_EQ(contentOf(folder / "new.dll"), "old");
    EXPECT_FALSE(std::filesystem::exists(folder / "old.dll"));
    EXPECT_TRUE(files::pendingFileOperations().empty());
}

} // namespace
