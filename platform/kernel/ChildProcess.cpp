/*
 * Starts a program with posix_spawnp and collects its exit status once, either through a polling
 * call or, if the owner goes away first, on a detached thread. The process id marks who must
 * collect the child, and 0 means nobody.
 */
#include "platform/kernel/ChildProcess.h"

#include <system_error>
#include <thread>

#include <spawn.h>
#include <sys/wait.h>

extern char **environ;

namespace kernel {

std::optional<ChildProcess> ChildProcess::start(const std::vector<std::string> &arguments, const std::string &folder)
{
    if (arguments.empty() || arguments[0].empty())
        return std::nullopt;
    // The pointers borrow from the caller's strings, which outlive the spawn call.
    std::vector<char *> argv;
    for (const std::string &argument : arguments)
        argv.push_back(const_cast<char *>(argument.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!folder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    pid_t pid = 0;
    const int result = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (result != 0)
        return std::nullopt;
    return ChildProcess(pid);
}

ChildProcess::ChildProcess(ChildProcess &&other) noexcept : pid_(other.pid_), exitCode_(other.exitCode_)
{
    // Without this the moved-from object's destructor would also wait for the child.
    other.pid_ = 0;
}

ChildProcess::~ChildProcess()
{
    if (pid_ <= 0 || exitCode_)
        return;
    // Copied because the thread may run after this object is gone.
    const int pid = pid_;
    // The child is collected in the background; where no thread can start, it stays a zombie
    // until this process ends rather than ending this process from a destructor.
    try {
        std::thread([pid] {
            int status = 0;
            waitpid(pid, &status, 0);
        }).detach();
    } catch (const std::system_error &) {
    }
}

std::optional<int> ChildProcess::exitCode()
{
    // A collected child cannot be waited for again, so the stored code answers later calls.
    if (exitCode_ || pid_ <= 0)
        return exitCode_;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) != pid_)
        return std::nullopt;
    // A child ended by a signal reports -1.
    exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return exitCode_;
}

} // namespace kernel
