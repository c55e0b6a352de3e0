#include "../FlashScene.h"

#include "operations/flash/FlashVocabulary.h"

#include "core/Vocabulary.h"
#include "foundation/RecordingClock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace FlashScene;

constexpr uid_t ordinaryUser = 65534;

// What the child saw, as one line per finding; empty when all held.
std::string flashUnderProcessLimit()
{
    discoverForFlash(R"({"name": "sep1", "number": 1, "productId": "Qev26", "firmwareRevision": "1.20", "port": "1E", "box": 2},
                        {"name": "sep2", "number": 2, "productId": "Qev26", "firmwareRevision": "1.20", "port": "1E", "box": 1})");
    const std::vector<uint8_t> image = OstrelSim::firmwareImage("1.50", OstrelSim::ImageFormat::SRecord, 1024);
    Arguments arguments = imageArguments(image);
    arguments.emplace_back(ATTR_NAME_PRODUCT_ID, "Qev26           ");
    Common::RecordingClock clock;
    OstrelSim::clearRequestLog();
    // Root is not bound by the limit; an ordinary user already counts at least this process, so a
    // limit of one refuses every new thread, whatever else that user runs.
    const rlimit one{1, 1};
    if (::setgid(ordinaryUser) != 0 || ::setuid(ordinaryUser) != 0 || ::setrlimit(RLIMIT_NPROC, &one) != 0)
        return "cannot become an ordinary user under the limit";
    const Core::OperationReturn result = perform(controller(), flashOperation(), arguments);

    std::string findings;
    if (result.IsSuccess())
        findings += "the flash succeeded\n";
    for (const OstrelSim::LogEntry &entry : OstrelSim::requestLog()) {
        if (entry.device == "sep1" || entry.device == "sep2")
            findings += "a request reached " + entry.device + "\n";
    }
    for (const char *sep : {"sep1", "sep2"}) {
        if (OstrelSim::sepState(sep)->activations != 0)
            findings += std::string(sep) + " was activated\n";
    }
    return findings;
}

// Under a real limit on the user's processes no worker thread starts: the flash fails and nothing
// at all reaches the processors. The flash runs in a child of its own, as the user.
TEST(ProcessLimit, AFlashWhoseWorkersCannotStartSendsNothingToTheProcessors)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root: the flash runs as another user under a limit that root is not bound by";
    int findings[2];
    ASSERT_EQ(::pipe(findings), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(findings[0]);
        const std::string found = flashUnderProcessLimit();
        [[maybe_unused]] const ssize_t written = ::write(findings[1], found.data(), found.size());
        // No exit handlers: the leak check would need a thread of its own.
        ::_exit(0);
    }
    ::close(findings[1]);
    std::string found;
    char chunk[512];
    for (ssize_t count; (count = ::read(findings[0], chunk, sizeof chunk)) > 0;)
        found.append(chunk, static_cast<std::size_t>(count));
    ::close(findings[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    EXPECT_EQ(found, "");
}

} // namespace
