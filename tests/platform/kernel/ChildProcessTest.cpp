#include "platform/kernel/ChildProcess.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A child given up while no thread can start to collect it is left to the process's end: giving it
// up never ends the process. Run in a process of its own, as an ordinary user under a limit of one
// process, which refuses every new thread (root is not bound by it).
TEST(ChildProcess, AChildGivenUpWhileNoThreadCanStartLeavesTheProcessRunning)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root: the limit binds only an ordinary user";
    const pid_t tester = ::fork();
    ASSERT_GE(tester, 0);
    if (tester == 0) {
        std::optional<kernel::ChildProcess> child = kernel::ChildProcess::start({"sleep", "1"}, "");
        const rlimit one{1, 1};
        if (!child || ::setgid(65534) != 0 || ::setuid(65534) != 0 || ::setrlimit(RLIMIT_NPROC, &one) != 0)
            ::_exit(2);
        child.reset();
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(tester, &status, 0), tester);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

} // namespace
