/*
 * Stages files, links, pipes, locks and a kernel setting for tests that involve a second user. The
 * planting helpers throw with the errno text when a system call fails. Work that needs the other
 * user's rights runs in a forked child, which drops its ids and reports over a pipe. The guard
 * objects act in their constructors and undo it in their destructors.
 */
#include "tests/support/planted/UserPlants.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <utility>

#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace UserPlants {
namespace {

void require(bool done, const std::string &what)
{
    if (!done)
        throw std::runtime_error(what + ": " + std::strerror(errno));
}

} // namespace

// An empty result means the two-user setup can go ahead; otherwise the text is the reason it
// can't.
std::string cannotPlayTwoUsers()
{
    return ::geteuid() == 0 ? std::string() : "needs root: the files belong to another user";
}

void plantLink(const std::string &link, const std::string &target)
{
    require(::symlink(target.c_str(), link.c_str()) == 0, "symlink " + link);
    // lchown changes the link itself, where chown would follow it to the target.
    require(::lchown(link.c_str(), otherUser, otherUser) == 0, "lchown " + link);
}

void plantPipe(const std::string &path)
{
    require(::mkfifo(path.c_str(), 0666) == 0, "mkfifo " + path);
    require(::lchown(path.c_str(), otherUser, otherUser) == 0, "lchown " + path);
}

void plantFile(const std::string &path, const std::string &bytes, uid_t owner, mode_t mode)
{
    std::ofstream(path, std::ios::binary) << bytes;
    require(::chown(path.c_str(), owner, owner) == 0, "chown " + path);
    // The mode comes last because a change of owner can clear set-id bits, and chmod isn't reduced
    // by the umask.
    require(::chmod(path.c_str(), mode) == 0, "chmod " + path);
}

void giveAway(const std::string &path)
{
    require(::lchown(path.c_str(), otherUser, otherUser) == 0, "lchown " + path);
}

Snapshot snapshot(const std::string &path)
{
    Snapshot taken;
    struct stat status {};
    // lstat describes a link rather than its target. A path that can't be examined yields the
    // default Snapshot.
    if (::lstat(path.c_str(), &status) != 0)
        return taken;
    taken.mode = status.st_mode;
    taken.owner = status.st_uid;
    taken.group = status.st_gid;
    // Only regular files are read, since opening a pipe without a writer would block.
    if (S_ISREG(status.st_mode)) {
        std::ifstream file(path, std::ios::binary);
        std::ostringstream bytes;
        bytes << file.rdbuf();
        taken.bytes = bytes.str();
    }
    return taken;
}

void PrintTo(const Snapshot &snapshot, std::ostream *out)
{
    std::ostream &text = *out;
    text << "mode " << std::oct << snapshot.mode << std::dec << ", owner " << snapshot.owner << ":" << snapshot.group
         << ", " << snapshot.bytes.size() << " bytes";
}

std::string asOtherUser(const std::function<std::string()> &piece)
{
    int channel[2];
    require(::pipe(channel) == 0, "pipe");
    const pid_t child = ::fork();
    require(child >= 0, "fork");
    if (child == 0) {
        ::close(channel[0]);
        std::string answer;
        // Groups must go before the user id, because giving up root also gives up the right to
        // change them.
        if (::setgroups(0, nullptr) != 0 || ::setresgid(otherUser, otherUser, otherUser) != 0 ||
            ::setresuid(otherUser, otherUser, otherUser) != 0)
            answer = std::string("cannot become the other user: ") + std::strerror(errno);
        else
            answer = piece();
        [[maybe_unused]] const ssize_t written = ::write(channel[1], answer.data(), answer.size());
        ::_exit(0);
    }
    ::close(channel[1]);
    std::string answer;
    char chunk[4096];
    // Reading to end of file before waitpid keeps a child with a long answer from blocking on a
    // full pipe. The end arrives only once the write end is closed here too.
    for (ssize_t count; (count = ::read(channel[0], chunk, sizeof chunk)) > 0;)
        answer.append(chunk, static_cast<std::size_t>(count));
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? answer : "the child died: " + answer;
}

LockHolder::LockHolder(const std::string &path, int operation)
{
    int ready[2];
    require(::pipe(ready) == 0, "pipe");
    child_ = ::fork();
    require(child_ >= 0, "fork");
    if (child_ == 0) {
        ::close(ready[0]);
        const bool dropped = ::setgroups(0, nullptr) == 0 && ::setresgid(otherUser, otherUser, otherUser) == 0 &&
                             ::setresuid(otherUser, otherUser, otherUser) == 0;
        const int file = dropped ? ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;
        // LOCK_NB makes a contested lock fail at once, so the child answers 'n' instead of
        // hanging.
        const char said = file >= 0 && ::flock(file, operation | LOCK_NB) == 0 ? 'h' : 'n';
        if (::write(ready[1], &said, 1) == 1 && said == 'h')
            ::pause();
        ::_exit(0);
    }
    ::close(ready[1]);
    char said = 0;
    // The read waits for the child's attempt, so the outcome is settled when the constructor
    // returns. A child that dies first gives 0 bytes, hence false.
    holding_ = ::read(ready[0], &said, 1) == 1 && said == 'h';
    ::close(ready[0]);
}

// Killing the paused child closes its descriptor, which releases the lock; waitpid then reaps it.
LockHolder::~LockHolder()
{
    ::kill(child_, SIGKILL);
    ::waitpid(child_, nullptr, 0);
}

namespace {
volatile std::sig_atomic_t alarmed = 0;
void noteAlarm(int)
{
    alarmed = 1;
}
} // namespace

WaitGuard::WaitGuard()
{
    // The flag is shared by all guards, so an earlier alarm must be cleared before the new one is
    // armed.
    alarmed = 0;
    struct sigaction action {};
    action.sa_handler = noteAlarm;
    // No SA_RESTART: the waiting call returns EINTR.
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGALRM, &action, &previous_);
    ::alarm(5);
}

WaitGuard::~WaitGuard()
{
    ::alarm(0);
    ::sigaction(SIGALRM, &previous_, nullptr);
}

bool WaitGuard::interrupted() const
{
    return alarmed != 0;
}

namespace {

constexpr char hardLinkSetting[] = "/proc/sys/fs/protected_hardlinks";

std::string settingText()
{
    std::ifstream in(hardLinkSetting);
    std::string value;
    std::getline(in, value);
    return value;
}

bool writeSetting(const std::string &value)
{
    std::ofstream out(hardLinkSetting);
    out << value << '\n';
    // Closing flushes the buffer, so a write the kernel refuses shows in the stream state tested
    // next.
    out.close();
    return static_cast<bool>(out) && settingText() == value;
}

} // namespace

HardLinkProtection::HardLinkProtection(bool on) : previous_(settingText())
{
    // An empty previous value means nothing could be read to restore later, so the setting is left
    // alone.
    changed_ = !previous_.empty() && writeSetting(on ? "1" : "0");
}

HardLinkProtection::~HardLinkProtection()
{
    if (changed_)
        writeSetting(previous_);
}

} // namespace UserPlants
