#pragma once

// A sandbox for runs of the host program whose surroundings misbehave. Each case gets a folder of
// its own with the staged package, a drive root and a state folder; run as root, they belong to
// `ordinaryUser` (65534) and the host runs as that user, so that nothing of root's lets it through.
// A run says how the host's standard streams are set up (shell redirections after standard error
// goes to a file of the test's), what comes before it (a limit, an ignored signal) and its settings;
// its standard output comes back through a pipe, which no file-size limit touches.

#include "tests/support/scratch/ScratchFolder.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace outputsandbox {

namespace fs = std::filesystem;

constexpr uid_t ordinaryUser = 65534;
constexpr char update[] = "/i sample-sep-2.14.srec /t Qev26 /v 2.14";

struct Surroundings {
    std::string environment;  // settings after the sandbox's own (an empty value unsets one)
    std::string launcher;     // shell commands before the host, each ending in ';'
    std::string redirections; // after "2>" the test's file, e.g. "<&- >&-"
};

struct HostRun {
    int exitCode;
    std::string out;
    std::string err;
};

inline bool has(const std::string &text, const std::string &part)
{
    return text.find(part) != std::string::npos;
}

inline std::size_t count(const std::string &text, const std::string &part)
{
    std::size_t found = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++found;
    return found;
}

inline std::string readText(const fs::path &path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

class OutputSandbox : public testing::Test {
protected:
    void SetUp() override
    {
        ::chmod(folder.path().c_str(), 0755);
        fs::create_directories(package());
        for (const auto &file : fs::directory_iterator(KIVA_STAGED_PACKAGE))
            fs::copy_file(file.path(), package() / file.path().filename());
        fs::create_directories(logFolder());
        fs::create_directories(stateFile().parent_path());
        fs::create_directories(results());
        giveToUser(root());
    }

    fs::path root() const { return folder.path() / "sandbox"; }
    fs::path package() const { return root() / "package"; }
    fs::path drives() const { return root() / "drives"; }
    fs::path logFolder() const { return drives() / "C" / "zovsystem" / "log"; }
    fs::path stateFile() const { return root() / "state" / "fleet-state.json"; }
    // The test's own: the host's standard error goes here.
    fs::path results() const { return folder.path() / "results"; }

    static bool asRoot() { return ::geteuid() == 0; }
    // What the sandbox holds is the ordinary user's, when the test runs as root.
    static void giveToUser(const fs::path &top)
    {
        if (!asRoot())
            return;
        ::chown(top.c_str(), ordinaryUser, ordinaryUser);
        for (const auto &entry : fs::recursive_directory_iterator(top))
            ::lchown(entry.path().c_str(), ordinaryUser, ordinaryUser);
    }

    // A host that hangs is stopped after 60 s, so that a case fails rather than the whole program.
    // The host starts with SIGPIPE and SIGXFSZ at their defaults, whatever the shell that started
    // the tests ignored, so that only the host's own handling keeps a closed output or a file size
    // limit from ending it.
    HostRun run(const std::string &options, const Surroundings &surroundings = {}) const
    {
        const fs::path err = results() / "stderr";
        const std::string user = asRoot() ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
        const std::string command = "cd '" + root().string() + "' && " + surroundings.launcher +
                                    " timeout -s KILL 60 " + user + "env --default-signal=PIPE,XFSZ HOME='" + (root() / "home").string() +
                                    "' XDG_STATE_HOME= KIVA_HEALTH_FILE= KIVA_FLEET_FILE= KIVA_STATE_LOCK_WAIT=0 " +
                                    "KIVA_STATE_FILE='" + stateFile().string() + "' KIVA_DRIVE_ROOT='" +
                                    drives().string() + "' KIVA_PACKAGE_DIR='" + package().string() + "' " +
                                    surroundings.environment + " '" + KIVA_UPDATE_PATH + "' " + options + " 2>'" +
                                    err.string() + "' " + surroundings.redirections;
        std::FILE *pipe = ::popen(command.c_str(), "r");
        HostRun result{-1, {}, {}};
        std::array<char, 4096> chunk;
        for (std::size_t read; (read = std::fread(chunk.data(), 1, chunk.size(), pipe)) > 0;)
            result.out.append(chunk.data(), read);
        const int status = ::pclose(pipe);
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        result.err = readText(err);
        fs::remove(err);
        return result;
    }

    testsupport::ScratchFolder folder;
};

} // namespace outputsandbox
