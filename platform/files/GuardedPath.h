#pragma once

// The one way to a file that the program writes, renames or removes. The program may run as root
// over folders that other users can shape, so a path is input: it is walked one name at a time from
// "/" (or the current folder), holding each folder open, and a symbolic link on the way is followed
// only when it belongs to the user the program runs as, or to root. Any other link, at any step,
// makes the path unusable, so the kernel's own protection of shared sticky folders is never undone
// by a walk that follows links itself. `..` is the folder's parent as the file system has it, not a
// name taken off the text. Header-only, so that the simulated library uses it without linking the
// platform layer.
//
// Opening through a checked path never follows a link, never waits on a FIFO or a device, and gives
// a file the run creates as root in another user's folder to that folder's owner and group, so that
// the user's own later runs can still write it (unless the caller keeps it root's: NewFileOwner).
//
// A name that reaches one of the run's own descriptors whose file is no regular file or folder (a
// pipe, a socket, a terminal or another device, through /dev/stdout, /dev/fd/N or /proc/self/fd/N)
// is that descriptor's file, shared with it, whoever made it: whoever started the run gave it that
// descriptor, and the run writes there anyway (a run as root started from a user's shell or
// terminal). A descriptor of a regular file or a folder is the path its link names, walked as any
// other.

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <optional>
#include <string>
#include <utility>

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

namespace files {

// A path checked for writing: the folder that holds the final name, opened by a walk that follows
// a symbolic link only when its owner is the effective user or root. Move-only; owns the folder's
// descriptor.
struct GuardedPath {
    int folder = -1;        // O_PATH|O_DIRECTORY|O_CLOEXEC descriptor (owned)
    std::string folderPath; // the folder's resolved text, for messages
    std::string name;       // one name, no slash; a trusted final link has been followed already
    bool ownDescriptor = false; // `name` is a link of the run's own descriptor folder: that descriptor

    GuardedPath() = default;
    GuardedPath(int folderDescriptor, std::string resolvedFolder, std::string finalName)
        : folder(folderDescriptor), folderPath(std::move(resolvedFolder)), name(std::move(finalName))
    {
    }
    GuardedPath(GuardedPath &&other) noexcept
        : folder(std::exchange(other.folder, -1)), folderPath(std::move(other.folderPath)), name(std::move(other.name)),
          ownDescriptor(other.ownDescriptor)
    {
    }
    GuardedPath &operator=(GuardedPath &&other) noexcept
    {
        if (this != &other) {
            close();
            folder = std::exchange(other.folder, -1);
            folderPath = std::move(other.folderPath);
            name = std::move(other.name);
            ownDescriptor = other.ownDescriptor;
        }
        return *this;
    }
    GuardedPath(const GuardedPath &) = delete;
    GuardedPath &operator=(const GuardedPath &) = delete;
    ~GuardedPath() { close(); }

    std::string path() const { return folderPath == "/" ? "/" + name : folderPath + "/" + name; }

    // Another name in the same folder (a lock or a temporary file beside a store), holding its own
    // descriptor of the folder. Empty (folder -1) when no descriptor is left.
    GuardedPath sibling(std::string otherName) const
    {
        return GuardedPath(::fcntl(folder, F_DUPFD_CLOEXEC, 0), folderPath, std::move(otherName));
    }

private:
    void close()
    {
        if (folder >= 0)
            ::close(folder);
        folder = -1;
    }
};

// Yes: folders missing on the way are made (the umask applies); one made by root in another user's
// folder takes that folder's owner and group, through its own descriptor.
enum class MakeFolders { No, Yes };

// Whose a file is that a run as root creates in another user's folder: that folder's owner's, so
// that the user's own later runs can still write it (logs, stores), or root's, for machine state
// that the folder's owner must not be able to change behind root (in a sticky folder, where the
// kernel keeps them from replacing it).
enum class NewFileOwner { FolderOwner, Creator };

struct Guarded {
    std::optional<GuardedPath> path;
    std::string problem; // one line that names the path and why
    int error = 0;       // the errno of the step that failed: ENOENT where a folder is missing
};

namespace detail {

// The kernel's own bound on the links of one lookup.
constexpr int linkHops = 40;

inline bool trustedOwner(uid_t owner)
{
    return owner == 0 || owner == ::geteuid();
}

inline std::string joined(const std::string &folder, const std::string &name)
{
    return folder == "/" ? "/" + name : folder + "/" + name;
}

inline std::string parentText(const std::string &folder)
{
    const std::size_t slash = folder.rfind('/');
    return slash == 0 || slash == std::string::npos ? "/" : folder.substr(0, slash);
}

// The names of a path in order; a path ending in a slash ends in ".", which names a folder.
inline std::deque<std::string> namesOf(const std::string &path)
{
    std::deque<std::string> names;
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t slash = std::min(path.find('/', start), path.size());
        if (slash > start)
            names.push_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    if (!path.empty() && path.back() == '/')
        names.push_back(".");
    return names;
}

// Gives what root made in another user's folder to that folder's owner and group.
inline void shareFolderOwner(int made, int folder)
{
    struct stat holder {};
    if (::geteuid() != 0 || ::fstat(folder, &holder) != 0 || holder.st_uid == 0)
        return;
    // A file system that keeps no owners leaves the file root's; nothing else depends on it.
    [[maybe_unused]] const int given = ::fchownat(made, "", holder.st_uid, holder.st_gid, AT_EMPTY_PATH);
}

// The walk's position: the folder held open and its resolved text.
struct Walk {
    int folder = -1;
    std::string text;
    ~Walk()
    {
        if (folder >= 0)
            ::close(folder);
    }
    void moveTo(int next, std::string nextText)
    {
        if (folder >= 0)
            ::close(folder);
        folder = next;
        text = std::move(nextText);
    }
};

inline Guarded refused(const std::string &path, const std::string &why, int error)
{
    Guarded result;
    result.problem = path + ": " + why;
    result.error = error;
    return result;
}

// Opens the folder `name` in the walk's folder, making it when asked. -1 with errno when it cannot.
inline int enterFolder(const Walk &walk, const std::string &name, MakeFolders make, bool &made)
{
    made = false;
    const int next = ::openat(walk.folder, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (next >= 0 || errno != ENOENT || make == MakeFolders::No)
        return next;
    made = ::mkdirat(walk.folder, name.c_str(), 0777) == 0;
    if (!made && errno != EEXIST)
        return -1;
    return ::openat(walk.folder, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// Whether the folder is the run's own descriptor folder (/proc/self/fd), where a link's text that is
// no path ("pipe:[N]") stands for a file that only the link reaches.
inline bool isOwnDescriptorFolder(int folder)
{
    struct stat here {};
    struct stat own {};
    return ::fstat(folder, &here) == 0 && ::stat("/proc/self/fd", &own) == 0 && here.st_dev == own.st_dev &&
           here.st_ino == own.st_ino;
}

// Whether the descriptor that a name of the run's own descriptor folder stands for is a pipe, a
// socket or a device, which is that descriptor's file rather than the path its link may name.
inline bool ownStream(const std::string &name)
{
    char *end = nullptr;
    const long number = std::strtol(name.c_str(), &end, 10);
    struct stat status {};
    return *end == '\0' && number >= 0 && number <= INT_MAX && ::fstat(int(number), &status) == 0 &&
           !S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode);
}

// The text a link holds, or nullopt with errno.
inline std::optional<std::string> linkText(int folder, const std::string &name)
{
    char target[PATH_MAX];
    const ssize_t length = ::readlinkat(folder, name.c_str(), target, sizeof target);
    if (length < 0)
        return std::nullopt;
    if (static_cast<std::size_t>(length) == sizeof target) {
        errno = ENAMETOOLONG;
        return std::nullopt;
    }
    return std::string(target, static_cast<std::size_t>(length));
}

} // namespace detail

namespace detail {

// The walk of guardPath; for a folder, its last name is entered as every other, and the place is
// the folder itself (name ".").
inline Guarded walkPath(const std::string &path, MakeFolders make, bool toFolder)
{
    if (path.empty())
        return refused("\"\"", "the path is empty", EINVAL);
    if (path.back() == '/' && !toFolder)
        return refused(path, "the path ends in a slash, so it names a folder", EISDIR);
    Walk walk;
    if (path.front() == '/') {
        walk.moveTo(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC), "/");
    } else {
        char current[PATH_MAX];
        if (::getcwd(current, sizeof current) == nullptr || current[0] != '/')
            return refused(path, std::string("the current folder cannot be found: ") + std::strerror(errno), ENOENT);
        walk.moveTo(::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC), current);
    }
    if (walk.folder < 0)
        return refused(path, std::string("the first folder cannot be opened: ") + std::strerror(errno), errno);
    std::deque<std::string> names = namesOf(path);
    int hops = 0;
    while (!names.empty()) {
        const std::string name = std::move(names.front());
        names.pop_front();
        const bool last = names.empty() && !toFolder;
        if (name == "." || name == "..") {
            if (last)
                return refused(path, "it names a folder", EISDIR);
            if (name == "..")
                walk.moveTo(::openat(walk.folder, "..", O_PATH | O_DIRECTORY | O_CLOEXEC), parentText(walk.text));
            if (walk.folder < 0)
                return refused(path, std::string("a folder on the way cannot be opened: ") + std::strerror(errno),
                               errno);
            continue;
        }
        const std::string here = joined(walk.text, name);
        // A folder on the way that is a folder, not a link, is entered in one step; anything else
        // (a link, a missing name, a file) is looked at below.
        if (!last) {
            if (const int next = ::openat(walk.folder, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                next >= 0) {
                walk.moveTo(next, here);
                continue;
            }
        }
        struct stat status {};
        const bool exists = ::fstatat(walk.folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0;
        if (!exists && errno != ENOENT)
            return refused(path, here + " cannot be examined: " + std::strerror(errno), errno);
        if (exists && S_ISLNK(status.st_mode)) {
            if (!trustedOwner(status.st_uid))
                return refused(path,
                               "the symbolic link " + here + " belongs to user " + std::to_string(status.st_uid) +
                                   ", neither this user nor root",
                               EACCES);
            if (++hops > linkHops)
                return refused(path, std::strerror(ELOOP), ELOOP);
            const std::optional<std::string> target = linkText(walk.folder, name);
            if (!target)
                return refused(path, "the symbolic link " + here + " cannot be read: " + std::strerror(errno), errno);
            if (target->empty())
                return refused(path, "the symbolic link " + here + " is empty", ENOENT);
            if (isOwnDescriptorFolder(walk.folder) && (target->front() != '/' || ownStream(name))) {
                if (!last)
                    return refused(path, here + " is not a folder", ENOTDIR);
                GuardedPath descriptor(std::exchange(walk.folder, -1), walk.text, name);
                descriptor.ownDescriptor = true;
                return Guarded{std::move(descriptor), {}, 0};
            }
            std::deque<std::string> targetNames = namesOf(*target);
            names.insert(names.begin(), targetNames.begin(), targetNames.end());
            if (target->front() == '/')
                walk.moveTo(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC), "/");
            continue;
        }
        if (last) {
            if (exists && S_ISDIR(status.st_mode))
                return refused(path, here + " is a folder", EISDIR);
            return Guarded{GuardedPath(std::exchange(walk.folder, -1), walk.text, name), {}, 0};
        }
        if (exists && !S_ISDIR(status.st_mode))
            return refused(path, here + " is not a folder", ENOTDIR);
        bool made = false;
        const int next = enterFolder(walk, name, make, made);
        if (next < 0 && errno == ENOENT)
            return refused(path, "the folder " + here + " does not exist", ENOENT);
        // A link that took the folder's place between the look and the open is looked at again.
        if (next < 0 && errno == ENOTDIR && ++hops <= linkHops) {
            names.push_front(name);
            continue;
        }
        if (next < 0)
            return refused(path,
                           "the folder " + here + " cannot be " + (make == MakeFolders::Yes && !exists ? "made" : "opened") +
                               ": " + std::strerror(errno),
                           errno);
        if (made)
            shareFolderOwner(next, walk.folder);
        walk.moveTo(next, here);
    }
    if (toFolder)
        return Guarded{GuardedPath(std::exchange(walk.folder, -1), walk.text, "."), {}, 0};
    return refused(path, "it names a folder", EISDIR);
}

} // namespace detail

// An untrusted link at any step, an empty path, a path ending in a slash, a final name that is a
// folder, a link loop or a folder that is missing (and not to be made): a problem. Never throws.
inline Guarded guardPath(const std::string &path, MakeFolders make)
{
    return detail::walkPath(path, make, false);
}

// The folder itself, walked as guardPath walks to a file in it: the place's name is ".", and its
// siblings are the names in the folder. A link of another user at any step, the folder's own name
// too, makes it unusable.
inline Guarded guardFolder(const std::string &path, MakeFolders make)
{
    return detail::walkPath(path, make, true);
}

// A sticky folder that others than its owner can write, as /tmp: there the kernel lets only a
// file's owner (or the folder's) replace or remove it.
inline bool sharedSticky(const struct stat &folder)
{
    return (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & (S_IWGRP | S_IWOTH)) != 0;
}

// False when the folder is sticky and writable by others and the file there belongs to another
// user than the effective one: there the kernel keeps one user from replacing another's file, and
// a run as root keeps that promise too.
inline bool mayReplace(const GuardedPath &p)
{
    struct stat folder {};
    struct stat file {};
    if (::fstat(p.folder, &folder) != 0)
        return false;
    if (!sharedSticky(folder) || ::fstatat(p.folder, p.name.c_str(), &file, AT_SYMLINK_NOFOLLOW) != 0)
        return true;
    return file.st_uid == ::geteuid();
}

// The status of what the checked name is: the link itself, or the file of the run's own descriptor
// that the link stands for. False with errno when there is nothing.
inline bool statusOf(const GuardedPath &p, struct stat &status)
{
    return ::fstatat(p.folder, p.name.c_str(), &status, p.ownDescriptor ? 0 : AT_SYMLINK_NOFOLLOW) == 0;
}

// Whether the kernel lets a user make a hard link to a file they may not write
// (fs.protected_hardlinks 0). Where the setting cannot be read, it is taken as off.
inline bool hardLinksUnprotected()
{
    const int setting = ::open("/proc/sys/fs/protected_hardlinks", O_RDONLY | O_CLOEXEC);
    char value = '0';
    if (setting < 0)
        return true;
    const bool read = ::read(setting, &value, 1) == 1;
    ::close(setting);
    return !read || value == '0';
}

namespace detail {

// A folder in which a user other than the effective one can make names.
inline bool othersMayWrite(const struct stat &folder)
{
    return (folder.st_mode & (S_IWGRP | S_IWOTH)) != 0 || (folder.st_uid != ::geteuid() && (folder.st_mode & S_IWUSR));
}

// A regular file with more links than its name, met by a run as root in a folder that another user
// can write, where the kernel lets users link files they may not write: that user may have made
// the name a hard link to a root-only file, which root must then neither write nor copy out. A
// user's own run on their own hard links is left alone.
inline bool foreignHardLink(const GuardedPath &p, const struct stat &file)
{
    struct stat folder {};
    if (!S_ISREG(file.st_mode) || file.st_nlink < 2 || p.ownDescriptor || ::geteuid() != 0)
        return false;
    return (::fstat(p.folder, &folder) != 0 || othersMayWrite(folder)) && hardLinksUnprotected();
}

// The run's own descriptor that the name stands for, shared rather than opened again: opening a
// pipe again checks its mode, which another user's pipe does not pass, and a socket cannot be
// opened again at all. It must already allow the asked access; its flags are left as they are. Its
// owner is not asked: it is the run's own, whoever made it.
inline int shareOwnDescriptor(const GuardedPath &p, int flags, std::string &problem, bool allowDevice)
{
    auto refuse = [&](const std::string &why, int error) {
        problem = p.path() + ": " + why;
        errno = error;
        return -1;
    };
    char *end = nullptr;
    const long number = std::strtol(p.name.c_str(), &end, 10);
    const int access = *end == '\0' && number >= 0 && number <= INT_MAX ? ::fcntl(int(number), F_GETFL) : -1;
    struct stat status {};
    if (access < 0 || ::fstat(int(number), &status) != 0)
        return refuse(std::strerror(EBADF), EBADF);
    if ((access & O_ACCMODE) != O_RDWR && (access & O_ACCMODE) != (flags & O_ACCMODE))
        return refuse("the descriptor is not open for that", EBADF);
    if (!allowDevice || S_ISDIR(status.st_mode))
        return refuse("it is not a regular file", S_ISDIR(status.st_mode) ? EISDIR : EINVAL);
    const int shared = ::fcntl(int(number), F_DUPFD_CLOEXEC, 0);
    return shared >= 0 ? shared : refuse(std::strerror(errno), errno);
}

} // namespace detail

// Opens the checked name. Never follows a link, never waits (O_NONBLOCK until the type is known),
// requires a regular file unless `allowDevice` (then a device, FIFO or socket is taken too, but
// only one that belongs to the effective user or root). Writing never goes to another user's file
// in a shared sticky folder; O_TRUNC applies only once the file passed. A file it creates as root
// in a folder owned by another user takes that folder's owner and group, unless `owner` keeps it
// the creator's. A hard link that another
// user may have made (detail::foreignHardLink) is refused as their link would be. An existing file
// opened to be written loses its set-user-id and set-group-id bits, as the kernel takes them from a
// file that an ordinary user writes: what the bits granted was for the old content. The name of one
// of the run's own descriptors is that descriptor, shared, whoever made it. -1 with errno and the
// problem (one line naming the path) when refused.
inline int openGuarded(const GuardedPath &p, int flags, mode_t mode, std::string &problem, bool allowDevice = false,
                       NewFileOwner owner = NewFileOwner::FolderOwner)
{
    const bool writes = (flags & O_ACCMODE) != O_RDONLY;
    const bool truncate = (flags & O_TRUNC) != 0;
    if (p.ownDescriptor)
        return detail::shareOwnDescriptor(p, flags, problem, allowDevice);
    const int base = (flags & ~(O_TRUNC | O_CREAT | O_EXCL)) | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;
    auto refuse = [&](int descriptor, const std::string &why, int error) {
        if (descriptor >= 0)
            ::close(descriptor);
        problem = p.path() + ": " + why;
        errno = error;
        return -1;
    };
    if (p.folder < 0)
        return refuse(-1, "its folder is not open", EBADF);
    // Not even opened when the type is plainly wrong: opening a device can act on it.
    struct stat named {};
    if (!allowDevice && ::fstatat(p.folder, p.name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        !S_ISREG(named.st_mode) && !S_ISLNK(named.st_mode))
        return refuse(-1, "it is not a regular file", S_ISDIR(named.st_mode) ? EISDIR : EINVAL);
    bool created = false;
    int descriptor = -1;
    for (int attempt = 0; descriptor < 0 && attempt < 100; ++attempt) {
        if ((flags & O_EXCL) == 0)
            descriptor = ::openat(p.folder, p.name.c_str(), base);
        if (descriptor >= 0 || (flags & O_CREAT) == 0 || ((flags & O_EXCL) == 0 && errno != ENOENT))
            break;
        descriptor = ::openat(p.folder, p.name.c_str(), base | O_CREAT | O_EXCL, mode);
        created = descriptor >= 0;
        if (descriptor < 0 && (errno != EEXIST || (flags & O_EXCL) != 0))
            break;
    }
    if (descriptor < 0) {
        const int error = errno;
        if (error == ELOOP)
            return refuse(-1, "it is a symbolic link", ELOOP);
        if (error == ENXIO)
            return refuse(-1, "it is a FIFO or device that nothing reads", ENXIO);
        return refuse(-1, std::strerror(error), error);
    }
    struct stat status {};
    if (::fstat(descriptor, &status) != 0)
        return refuse(descriptor, std::strerror(errno), errno);
    if (!S_ISREG(status.st_mode) && (!allowDevice || S_ISDIR(status.st_mode)))
        return refuse(descriptor, "it is not a regular file", S_ISDIR(status.st_mode) ? EISDIR : EINVAL);
    if (!S_ISREG(status.st_mode) && !detail::trustedOwner(status.st_uid))
        return refuse(descriptor, "the device or FIFO belongs to another user", EACCES);
    if (writes && !created && !mayReplace(p))
        return refuse(descriptor, "it belongs to another user in a folder that others can write", EACCES);
    // Not EACCES: a caller that takes that for a file in use would retry it at the next restart.
    if (!created && detail::foreignHardLink(p, status))
        return refuse(descriptor, "it is a hard link, in a folder that another user can write", EPERM);
    if (writes && !created && S_ISREG(status.st_mode) && (status.st_mode & (S_ISUID | S_ISGID)) != 0 &&
        ::fchmod(descriptor, status.st_mode & 07777 & ~(S_ISUID | S_ISGID)) != 0)
        return refuse(descriptor, std::strerror(errno), errno);
    if (::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK) != 0)
        return refuse(descriptor, std::strerror(errno), errno);
    if (truncate && S_ISREG(status.st_mode) && ::ftruncate(descriptor, 0) != 0)
        return refuse(descriptor, std::strerror(errno), errno);
    if (created && owner == NewFileOwner::FolderOwner)
        detail::shareFolderOwner(descriptor, p.folder);
    return descriptor;
}

// Removes only a regular file that belongs to the effective user; never a link, never waits. False
// with errno otherwise.
inline bool removeGuarded(const GuardedPath &p)
{
    struct stat status {};
    if (::fstatat(p.folder, p.name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    if (!S_ISREG(status.st_mode) || status.st_uid != ::geteuid()) {
        errno = EPERM;
        return false;
    }
    return ::unlinkat(p.folder, p.name.c_str(), 0) == 0;
}

// Renames one checked name over another. What it would replace must be a regular file that
// `mayReplace` allows: never a device, FIFO or folder, never another user's file in a shared sticky
// folder. False with errno otherwise.
inline bool renameGuarded(const GuardedPath &from, const GuardedPath &to)
{
    struct stat target {};
    if (::fstatat(to.folder, to.name.c_str(), &target, AT_SYMLINK_NOFOLLOW) == 0) {
        if (!S_ISREG(target.st_mode)) {
            errno = S_ISDIR(target.st_mode) ? EISDIR : EINVAL;
            return false;
        }
        if (!mayReplace(to)) {
            errno = EACCES;
            return false;
        }
    }
    return ::renameat(from.folder, from.name.c_str(), to.folder, to.name.c_str()) == 0;
}

} // namespace files
