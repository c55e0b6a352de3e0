#pragma once

// Another user who tries to get into a save before its maker is done with it. The save runs in a
// child process that stops at each call that locks or flushes the new file of a save; there a process
// of the other user opens that file and takes a shared lock on it, and only then does the call go on.
// The moment is staged, not raced for: the other user always comes first. What it opened it keeps
// until the save has ended, or until it has had nothing to do for two seconds, which only a save that
// waits for its lock makes it wait for. Needs root (to drop to the other user, and to trace the child).

#include "tests/platform/files/OtherUser.h"

#include <climits>
#include <csignal>
#include <functional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ptrace.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace filestest {

class SaveContest {
public:
    struct Outcome {
        bool saved = false;  // the save answered true
        int opened = 0;      // new files of saves that the other user could open
        int held = 0;        // of those, the ones it took a lock on
        bool waited = false; // the save waited until the other user let go
        std::string problem; // why the contest could not be held
    };

    // The other user takes a lock on the first `holds` files that it opens.
    static Outcome run(const std::function<bool()> &save, int holds)
    {
        Outcome outcome;
        // Written to without a signal, once the other user's process may have ended.
        int link[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, link) != 0) {
            outcome.problem = "no socket pair";
            return outcome;
        }
        const pid_t opener = ::fork();
        if (opener == 0) {
            ::close(link[0]);
            ::_exit(open(link[1], holds));
        }
        ::close(link[1]);
        const pid_t saver = ::fork();
        if (saver == 0) {
            if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0 || ::raise(SIGSTOP) != 0)
                ::_exit(3);
            ::_exit(save() ? 0 : 1);
        }
        const int status = trace(saver, link[0], outcome);
        ::close(link[0]);
        int opened = 0;
        ::waitpid(opener, &opened, 0);
        outcome.saved = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        outcome.waited = WIFEXITED(opened) && WEXITSTATUS(opened) == waitedForNothing;
        if (WIFEXITED(status) && WEXITSTATUS(status) == 3)
            outcome.problem = "the save could not be traced";
        else if (!WIFEXITED(opened) || (WEXITSTATUS(opened) != 0 && !outcome.waited))
            outcome.problem = "the other user's process failed";
        return outcome;
    }

private:
    static constexpr int waitedForNothing = 2;

    // The other user's process: opens each path it is sent, locks as many as it may, and answers
    // 'n' (not opened), 'o' (opened) or 'h' (opened and held).
    static int open(int link, int holds)
    {
        if (::setgroups(0, nullptr) != 0 || ::setgid(otherUser) != 0 || ::setuid(otherUser) != 0)
            return 1;
        std::vector<int> kept;
        std::string path;
        for (;;) {
            pollfd command{link, POLLIN, 0};
            if (::poll(&command, 1, 2000) <= 0)
                return waitedForNothing;
            char c = 0;
            if (::read(link, &c, 1) != 1)
                return 0;
            if (c != '\n') {
                path += c;
                continue;
            }
            const int file = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            path.clear();
            char answer = 'n';
            if (file >= 0) {
                kept.push_back(file);
                answer = holds > 0 && ::flock(file, LOCK_SH | LOCK_NB) == 0 ? 'h' : 'o';
                holds -= answer == 'h' ? 1 : 0;
            }
            if (::write(link, &answer, 1) != 1)
                return 1;
        }
    }

    // Runs the traced save to its end, staging the other user at each lock or flush of a save's new
    // file; the save's wait status.
    static int trace(pid_t saver, int link, Outcome &outcome)
    {
        int status = 0;
        ::waitpid(saver, &status, 0);
        ::ptrace(PTRACE_SETOPTIONS, saver, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);
        int signal = 0;
        for (;;) {
            ::ptrace(PTRACE_SYSCALL, saver, nullptr, signal);
            signal = 0;
            if (::waitpid(saver, &status, 0) != saver || WIFEXITED(status) || WIFSIGNALED(status))
                return status;
            if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
                signal = WSTOPSIG(status);
                continue;
            }
            __ptrace_syscall_info call{};
            if (::ptrace(PTRACE_GET_SYSCALL_INFO, saver, sizeof call, &call) <= 0 ||
                call.op != PTRACE_SYSCALL_INFO_ENTRY)
                continue;
            const bool locks = call.entry.nr == SYS_flock && (call.entry.args[1] & LOCK_EX) != 0;
            const bool flushes = call.entry.nr == SYS_fsync || call.entry.nr == SYS_fdatasync;
            if (!locks && !flushes)
                continue;
            const std::string file = openedFile(saver, static_cast<int>(call.entry.args[0]));
            if (file.find(".saving-") == std::string::npos)
                continue;
            const std::string command = file + "\n";
            char answer = 'n';
            if (::send(link, command.data(), command.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(command.size()) ||
                ::recv(link, &answer, 1, 0) != 1)
                continue;
            outcome.opened += answer != 'n' ? 1 : 0;
            outcome.held += answer == 'h' ? 1 : 0;
        }
    }

    static std::string openedFile(pid_t process, int descriptor)
    {
        char path[PATH_MAX] = {};
        const std::string link = "/proc/" + std::to_string(process) + "/fd/" + std::to_string(descriptor);
        const ssize_t length = ::readlink(link.c_str(), path, sizeof path - 1);
        return length > 0 ? std::string(path, static_cast<std::size_t>(length)) : std::string();
    }
};

} // namespace filestest
