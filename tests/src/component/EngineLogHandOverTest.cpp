#include "ComponentHost.h"

#include "platform/process/ProcessControl.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;
using componenttest::ComponentHost;

bool has(const std::string &text, const std::string &part)
{
    return text.find(part) != std::string::npos;
}

// A host that shows the engine's log follows it for the whole process, and is left as found.
class EngineLogHandOver : public testing::Test {
protected:
    void SetUp() override { kernel::control::followEngineLog(); }
    void TearDown() override
    {
        kernel::control::stopFollowingEngineLog();
        kernel::control::takeEngineLogLines();
    }
};

// Each session of one process hands its host the lines that it logs, wherever its log had to go
// this time: the log folder, the current folder when a file stands where the log folder should be,
// or no file at all. Where no file takes them, the host is their only reader: they are not written
// on standard error as well.
TEST_F(EngineLogHandOver, EverySessionHandsItsLinesWhereverItsLogWent)
{
    const auto blockLogFolder = [](const ComponentHost &host) {
        fs::create_directories(fs::path(host.driveRoot()) / "C" / "zovsystem");
        std::ofstream(fs::path(host.driveRoot()) / "C" / "zovsystem" / "log") << "in the way\n";
    };
    struct Case {
        const char *name;
        std::function<void(const ComponentHost &)> shape;
        std::function<fs::path(const ComponentHost &)> log; // an empty path: no file takes it
    };
    const Case cases[] = {
        {"the log folder", [](const ComponentHost &) {},
         [](const ComponentHost &host) { return fs::path(host.driveRoot()) / "C/zovsystem/log/Qev-Z7100.log"; }},
        {"the current folder", blockLogFolder,
         [](const ComponentHost &host) { return fs::path(host.folder()) / "Qev-Z7100.log"; }},
        {"no file",
         [&](const ComponentHost &host) {
             blockLogFolder(host);
             fs::create_directories(fs::path(host.driveRoot()) / "C" / "tools" / "Qev-Z7100.log");
             fs::create_directories(fs::path(host.folder()) / "Qev-Z7100.log");
         },
         [](const ComponentHost &) { return fs::path(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ComponentHost host;
        c.shape(host);
        // What the earlier case's host left, as it forgot its devices.
        kernel::control::takeEngineLogLines();
        testing::internal::CaptureStderr();
        host.loadForUpdate();
        const ComponentHost::Status status = host.installStatus();
        const std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_EQ(status.status, 2) << status.text;

        const kernel::control::EngineLogLines handed = kernel::control::takeEngineLogLines();
        const std::size_t inspecting = handed.text.find("Inspecting Controller: ");
        ASSERT_NE(inspecting, std::string::npos) << handed.text;
        EXPECT_EQ(handed.dropped, 0u);
        // The line as the session's file holds it, time stamp and all.
        const std::size_t start = handed.text.rfind('\n', inspecting) + 1;
        const std::string line = handed.text.substr(start, handed.text.find('\n', inspecting) + 1 - start);
        if (const fs::path log = c.log(host); !log.empty()) {
            std::ifstream file(log, std::ios::binary);
            const std::string written{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
            EXPECT_TRUE(has(written, line)) << line << written;
        }
        EXPECT_FALSE(has(errors, "Inspecting Controller: ")) << errors;
    }
}

} // namespace
