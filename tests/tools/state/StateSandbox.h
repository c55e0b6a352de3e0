#pragma once

// A sandbox for runs of the host program whose environment misbehaves: each case gets a folder of
// its own with the staged package, a drive root and a state folder, given to an ordinary user
// (65534) when the tests run as root, and every run is that user's, as a new user runs the README's
// command, unless a case runs it as root (runsAsRoot). A run is started directly (no shell), so that a case can signal it, close its output,
// or give it limits of its own, or a file system that cannot exchange two names; its standard
// error goes to a file.

#include "platform/ostrel/include/ostrel_sim.h"
#include "tests/support/scratch/ScratchFolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <cstddef>
#include <cstdint>

#include <fcntl.h>
#include <grp.h>
#include <linux/close_range.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <stdio.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace statesandbox {

namespace fs = std::filesystem;

constexpr uid_t ordinaryUser = 65534;
const std::vector<std::string> update = {"/i", "sample-sep-2.14.srec", "/t", "Qev26", "/v", "2.14"};

inline std::string readText(const fs::path &path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

inline bool has(const std::string &text, const std::string &part)
{
    return text.find(part) != std::string::npos;
}

// A limit that a run starts under.
struct Limit {
    int resource;
    rlim_t value;
};

// Unmounts what the case mounted, whatever the case's outcome.
class Mount {
public:
    explicit Mount(fs::path at) : at_(std::move(at)) {}
    ~Mount()
    {
        if (mounted_)
            ::umount2(at_.c_str(), MNT_DETACH);
    }
    Mount(const Mount &) = delete;
    Mount &operator=(const Mount &) = delete;
    bool tmpfs(const char *options) { return mounted_ = ::mount("tmpfs", at_.c_str(), "tmpfs", 0, options) == 0; }

private:
    fs::path at_;
    bool mounted_ = false;
};

class StateSandbox : public testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(package());
        for (const auto &file : fs::directory_iterator(KIVA_STAGED_PACKAGE))
            fs::copy_file(file.path(), package() / file.path().filename());
        fs::create_directories(stateFile().parent_path());
        fs::create_directories(drives());
        fs::create_directories(root() / "home");
        if (::geteuid() != 0)
            return;
        ::chmod(root().c_str(), 0755);
        for (const auto &entry : fs::recursive_directory_iterator(root()))
            ::lchown(entry.path().c_str(), ordinaryUser, ordinaryUser);
        ::chown(root().c_str(), ordinaryUser, ordinaryUser);
    }

    fs::path root() const { return folder.path(); }
    fs::path package() const { return root() / "package"; }
    fs::path drives() const { return root() / "drives"; }
    fs::path stateFile() const { return root() / "state" / "fleet-state.json"; }
    fs::path errors() const { return root() / "stderr.txt"; }

    // A file of the sandbox, the user's.
    void writeFile(const fs::path &path, const std::string &bytes) const
    {
        std::ofstream(path, std::ios::binary) << bytes;
        if (::geteuid() == 0)
            ::chown(path.c_str(), ordinaryUser, ordinaryUser);
    }
    void writeImage(const std::string &name, const std::string &revision) const
    {
        const std::vector<uint8_t> image = OstrelSim::firmwareImage(revision, OstrelSim::ImageFormat::SRecord);
        writeFile(package() / name, std::string(image.begin(), image.end()));
    }

    // Starts the host with its standard output on the descriptor, under the limits; a setting
    // replaces the sandbox's own of its name. The child gets the default action for every signal a
    // case sends, but for those it starts ignored, as a shell starts a background job.
    // Standard error goes to the descriptor given, else to errors().
    pid_t start(const std::vector<std::string> &options, int output, const std::vector<std::string> &settings = {},
                const std::vector<Limit> &limits = {}, int errorOutput = -1, const std::vector<int> &ignored = {}) const
    {
        std::vector<std::string> environment = {
            "HOME=" + (root() / "home").string(), "KIVA_STATE_FILE=" + stateFile().string(),
            "KIVA_DRIVE_ROOT=" + drives().string(), "KIVA_PACKAGE_DIR=" + package().string(), "KIVA_STATE_LOCK_WAIT=0"};
        for (const char *inherited : {"PATH", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS", "TSAN_OPTIONS"}) {
            if (const char *value = std::getenv(inherited))
                environment.push_back(std::string(inherited) + "=" + value);
        }
        for (const std::string &setting : settings) {
            const std::string name = setting.substr(0, setting.find('=') + 1);
            std::erase_if(environment, [&](const std::string &variable) { return variable.rfind(name, 0) == 0; });
            environment.push_back(setting);
        }
        std::vector<std::string> arguments = {KIVA_UPDATE_PATH};
        arguments.insert(arguments.end(), options.begin(), options.end());
        const int error = errorOutput >= 0 ? ::dup(errorOutput)
                                           : ::open(errors().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        const pid_t child = ::fork();
        if (child != 0) {
            ::close(error);
            return child;
        }
        std::vector<char *> argv;
        for (std::string &argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        std::vector<char *> envp;
        for (std::string &variable : environment)
            envp.push_back(variable.data());
        envp.push_back(nullptr);
        for (const int signal : {SIGHUP, SIGINT, SIGTERM, SIGQUIT, SIGPIPE, SIGXFSZ})
            std::signal(signal, SIG_DFL);
        for (const int signal : ignored)
            std::signal(signal, SIG_IGN);
        if (::chdir(root().c_str()) != 0 || ::dup2(output, 1) < 0 || ::dup2(error, 2) < 0)
            ::_exit(120);
        // The host starts with its standard streams only, whatever the test's runner left open to
        // it: a limit on open files leaves the host the same number under every runner.
        if (::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) != 0)
            ::_exit(124);
        if (::geteuid() == 0 && !runsAsRoot &&
            (::setgroups(0, nullptr) != 0 || ::setgid(ordinaryUser) != 0 || ::setuid(ordinaryUser) != 0))
            ::_exit(121);
        for (const Limit &limit : limits) {
            const rlimit value{limit.value, limit.value};
            if (::setrlimit(limit.resource, &value) != 0)
                ::_exit(122);
        }
        if (withoutExchange && !refuseExchanges())
            ::_exit(125);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(123);
    }

    // The run's wait status.
    static int wait(pid_t child)
    {
        int status = 0;
        ::waitpid(child, &status, 0);
        return status;
    }

    struct Run {
        int status;
        std::string output;
        std::string errors;
        int exitCode() const { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }
    };
    // A whole run with its standard output gathered, and its standard error through a pipe, which no
    // file size limit cuts.
    Run run(const std::vector<std::string> &options, const std::vector<std::string> &settings = {},
            const std::vector<Limit> &limits = {}) const
    {
        const fs::path output = root() / "stdout.txt";
        const int descriptor = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        int error[2];
        if (::pipe2(error, O_CLOEXEC) != 0)
            return {-1, {}, "no pipe"};
        const pid_t child = start(options, descriptor, settings, limits, error[1]);
        ::close(error[1]);
        ::close(descriptor);
        std::string errors;
        char chunk[4096];
        for (ssize_t count; (count = ::read(error[0], chunk, sizeof chunk)) > 0;)
            errors.append(chunk, static_cast<std::size_t>(count));
        ::close(error[0]);
        return {wait(child), readText(output), errors};
    }

    // The revisions that the state keeps for the processors, by device name; a revision kept as its
    // bytes is given as those bytes. None when there is no state.
    std::map<std::string, std::string> revisions() const
    {
        const nlohmann::json state = nlohmann::json::parse(readText(stateFile()), nullptr, false);
        std::map<std::string, std::string> found;
        if (!state.is_object() || !state.contains("sepFirmware"))
            return found;
        for (const auto &[name, revision] : state["sepFirmware"].items())
            found[name] = revision.is_string() ? revision.get<std::string>() : revision.dump();
        return found;
    }

    // The names in the state's folder, apart from the state and its lock: what a save left behind.
    std::vector<std::string> leftBeside() const
    {
        std::vector<std::string> names;
        for (const auto &entry : fs::directory_iterator(stateFile().parent_path())) {
            const std::string name = entry.path().filename().string();
            if (name != "fleet-state.json" && name != "fleet-state.json.lock")
                names.push_back(name);
        }
        return names;
    }

    testsupport::ScratchFolder folder;
    // When the tests run as root, the runs are root's too.
    bool runsAsRoot = false;
    // The runs meet a file system that cannot exchange two names.
    bool withoutExchange = false;

private:
    // Has the kernel refuse every rename that exchanges two names, as such a file system refuses it
    // (EINVAL), for this process and what it executes.
    static bool refuseExchanges()
    {
        // The flags are the fifth argument; the filter reads their low half.
        constexpr std::uint32_t flagsAt =
            offsetof(seccomp_data, args[4]) + (__BYTE_ORDER__ == __ORDER_BIG_ENDIAN__ ? 4 : 0);
        sock_filter filter[] = {
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_renameat2, 0, 3),
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, flagsAt),
            BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, RENAME_EXCHANGE, 0, 1),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EINVAL),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        };
        const sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
        return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
               ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
    }
};

} // namespace statesandbox
