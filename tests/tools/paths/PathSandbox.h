#pragma once

// A sandbox for runs of the host program over paths that another user shaped. Each case gets a
// folder of its own (readable by every user, so that a second user can run in it) with:
//   - the staged package, the drive root, the state folder and the state file, as a user has them;
//   - `secret()`: a file only root may read, the target that planted links point at;
//   - `sticky()`: a shared folder, mode 1777, as /tmp is;
//   - `userFolder()`: a folder that belongs to `otherUser` (65534).
// Runs start in the sandbox with an environment of its own; `asOtherUser` runs as 65534;
// `runOnTerminal` gives the host a terminal for its standard output and error, root's or the given
// user's (a run as root started on that user's terminal).
// `mark()` takes a file's bytes, type, owner and mode, so that a case can assert that a planted
// target is exactly as it was.

#include "tests/support/scratch/ScratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace pathsandbox {

namespace fs = std::filesystem;

constexpr uid_t otherUser = 65534;
constexpr char update[] = "/i sample-sep-2.14.srec /t Qev26 /v 2.14";
// Prefix of a run as the other user, with no group of root's.
constexpr char asOtherUser[] = "setpriv --reuid=65534 --regid=65534 --clear-groups";

struct HostRun {
    int exitCode;
    std::string output; // standard output and standard error
};

inline bool has(const std::string &output, const std::string &text)
{
    return output.find(text) != std::string::npos;
}

inline std::string readText(const fs::path &path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// What a file is: its type, owner, group and mode, and its bytes; "absent" when there is nothing.
inline std::string mark(const fs::path &path)
{
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0)
        return "absent";
    std::string text =
        std::to_string(status.st_mode) + " " + std::to_string(status.st_uid) + ":" + std::to_string(status.st_gid);
    if (S_ISREG(status.st_mode))
        text += " " + readText(path);
    if (S_ISLNK(status.st_mode))
        text += " -> " + fs::read_symlink(path).string();
    return text;
}

class PathSandbox : public testing::Test {
protected:
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "needs root: the cases plant files and links of another user";
        ::chmod(root().c_str(), 0755);
        fs::create_directories(package());
        for (const auto &file : fs::directory_iterator(KIVA_STAGED_PACKAGE))
            fs::copy_file(file.path(), package() / file.path().filename());
        std::ofstream(secret(), std::ios::binary) << "root only\n";
        ::chmod(secret().c_str(), 0600);
        fs::create_directories(sticky());
        ::chmod(sticky().c_str(), 01777);
        fs::create_directories(userFolder());
        ::chown(userFolder().c_str(), otherUser, otherUser);
        secretMark = mark(secret());
    }

    fs::path root() const { return folder.path(); }
    fs::path package() const { return root() / "package"; }
    fs::path drives() const { return root() / "drives"; }
    fs::path stateFile() const { return root() / "state" / "fleet-state.json"; }
    fs::path secret() const { return root() / "secret"; }
    fs::path sticky() const { return root() / "sticky"; }
    fs::path userFolder() const { return root() / "user"; }

    // A symbolic link that belongs to `owner`.
    static void plantLink(const fs::path &target, const fs::path &at, uid_t owner)
    {
        fs::create_symlink(target, at);
        ASSERT_EQ(::lchown(at.c_str(), owner, owner), 0) << at;
    }
    static void plantFile(const fs::path &at, const std::string &bytes, uid_t owner, mode_t mode = 0644)
    {
        std::ofstream(at, std::ios::binary) << bytes;
        ASSERT_EQ(::chown(at.c_str(), owner, owner), 0) << at;
        ASSERT_EQ(::chmod(at.c_str(), mode), 0) << at;
    }
    // Gives the sandbox's own folders (package, drives, state) to the other user, for its runs.
    void shareWithOtherUser() const
    {
        for (const fs::path &own : {root(), package(), drives(), stateFile().parent_path()}) {
            fs::create_directories(own);
            ::chown(own.c_str(), otherUser, otherUser);
        }
        for (const auto &file : fs::directory_iterator(package()))
            ::chown(file.path().c_str(), otherUser, otherUser);
    }

    // The settings go after the sandbox's own (an empty value unsets one); the launcher comes before
    // the host's environment: a shell command ending in ';' or a command that runs the rest. A host
    // that hangs is stopped after 60 s, so that a case fails rather than the whole program.
    std::string command(const std::string &options, const std::string &environment = "",
                        const std::string &launcher = "", const fs::path &start = {}) const
    {
        return "cd '" + (start.empty() ? root() : start).string() + "' && " + launcher +
               " timeout -s KILL 60 env HOME='" + (root() / "home").string() +
               "' XDG_STATE_HOME= KIVA_HEALTH_FILE= KIVA_FLEET_FILE= KIVA_STATE_LOCK_WAIT=0 " + "KIVA_STATE_FILE='" +
               stateFile().string() + "' KIVA_DRIVE_ROOT='" + drives().string() + "' KIVA_PACKAGE_DIR='" +
               package().string() + "' " + environment + " '" + KIVA_UPDATE_PATH + "' " + options;
    }

    HostRun run(const std::string &options, const std::string &environment = "", const std::string &launcher = "",
                const fs::path &start = {}) const
    {
        std::FILE *pipe = ::popen((command(options, environment, launcher, start) + " 2>&1").c_str(), "r");
        HostRun result{-1, {}};
        std::array<char, 4096> chunk;
        for (std::size_t read; (read = std::fread(chunk.data(), 1, chunk.size(), pipe)) > 0;)
            result.output.append(chunk.data(), read);
        const int status = ::pclose(pipe);
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return result;
    }

    // A run as root whose standard output and error are a terminal (a pseudo-terminal in raw mode,
    // read as the host writes, so that it never fills).
    HostRun runOnTerminal(const std::string &options, uid_t owner = 0) const
    {
        HostRun result{-1, {}};
        const int terminal = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (terminal < 0 || ::grantpt(terminal) != 0 || ::unlockpt(terminal) != 0)
            return result;
        const std::string device = ::ptsname(terminal);
        // Held open by the case too, so that the terminal never hangs up between the host's writes.
        const int held = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        ::fchown(held, owner, static_cast<gid_t>(-1));
        struct termios raw {};
        ::tcgetattr(held, &raw);
        ::cfmakeraw(&raw);
        ::tcsetattr(held, TCSANOW, &raw);
        std::FILE *pipe = ::popen((command(options) + " >'" + device + "' 2>&1").c_str(), "r");
        pollfd watched[] = {{terminal, POLLIN, 0}, {::fileno(pipe), POLLIN, 0}};
        std::array<char, 4096> chunk;
        for (bool running = true; running && ::poll(watched, 2, 70000) > 0;) {
            if (watched[0].revents & POLLIN)
                result.output.append(chunk.data(), std::max<ssize_t>(0, ::read(terminal, chunk.data(), chunk.size())));
            if (watched[1].revents != 0)
                running = ::read(watched[1].fd, chunk.data(), chunk.size()) > 0;
        }
        const int status = ::pclose(pipe);
        ::fcntl(terminal, F_SETFL, O_NONBLOCK);
        for (ssize_t read; (read = ::read(terminal, chunk.data(), chunk.size())) > 0;)
            result.output.append(chunk.data(), static_cast<std::size_t>(read));
        ::close(held);
        ::close(terminal);
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return result;
    }

    void expectSecretUntouched() const { EXPECT_EQ(mark(secret()), secretMark); }

    testsupport::ScratchFolder folder;
    std::string secretMark;
};

} // namespace pathsandbox
