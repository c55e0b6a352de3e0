#pragma once

// What another user leaves where the engine writes: links and pipes of user 65534, the state of a
// planted file to compare after a run, and a run of a piece of the engine as that user in a child
// process. The cases need root, to give files away and to drop to the other user.

#include <sys/stat.h>
#include <sys/types.h>

#include <csignal>
#include <functional>
#include <ostream>
#include <string>

namespace UserPlants {

inline constexpr uid_t otherUser = 65534;

// Empty when the process can play both users; else why it cannot, for GTEST_SKIP.
std::string cannotPlayTwoUsers();

// A link at `link` to `target`, owned by the other user.
void plantLink(const std::string &link, const std::string &target);
// A pipe at `path`, owned by the other user.
void plantPipe(const std::string &path);
// A file owned by `owner` with the mode and bytes given.
void plantFile(const std::string &path, const std::string &bytes, uid_t owner = 0, mode_t mode = 0600);
// Gives the path (not what a link points to) to the other user.
void giveAway(const std::string &path);

// What a user sees of a file without following a link: kind, owner, mode and bytes.
struct Snapshot {
    mode_t mode = 0;
    uid_t owner = 0;
    gid_t group = 0;
    std::string bytes;
    bool operator==(const Snapshot &other) const = default;
};
Snapshot snapshot(const std::string &path);
// How a failed comparison shows it.
void PrintTo(const Snapshot &snapshot, std::ostream *out);

// Runs `piece` in a child process as the other user and gives back the text it returned (or what
// went wrong in the child).
std::string asOtherUser(const std::function<std::string()> &piece);

// A lock on a file, taken by the other user (a child process that opened the file as them) and held
// until the holder ends.
class LockHolder {
public:
    LockHolder(const std::string &path, int operation);
    ~LockHolder();
    LockHolder(const LockHolder &) = delete;
    LockHolder &operator=(const LockHolder &) = delete;

    // Whether the other user could open the file and take the lock.
    bool holding() const { return holding_; }

private:
    pid_t child_ = -1;
    bool holding_ = false;
};

// Interrupts the code under test if it still waits (on a pipe) five seconds after the guard was
// made, so that a case showing the fault fails rather than hangs. One at a time; no thread.
class WaitGuard {
public:
    WaitGuard();
    ~WaitGuard();
    WaitGuard(const WaitGuard &) = delete;
    WaitGuard &operator=(const WaitGuard &) = delete;

    // Whether the code under test had to be interrupted.
    bool interrupted() const;

private:
    struct sigaction previous_ {};
};

// Sets fs.protected_hardlinks for a case and puts the earlier value back when it ends. Where the
// setting cannot be written, nothing changes and `changed()` is false (the case skips).
class HardLinkProtection {
public:
    explicit HardLinkProtection(bool on);
    ~HardLinkProtection();
    HardLinkProtection(const HardLinkProtection &) = delete;
    HardLinkProtection &operator=(const HardLinkProtection &) = delete;

    bool changed() const { return changed_; }

private:
    std::string previous_;
    bool changed_ = false;
};

} // namespace UserPlants
