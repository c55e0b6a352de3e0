#pragma once

#include <cerrno>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace testsupport {

// A small memory file system mounted on a folder of the case's own for the life of the object, so
// that a case can fill a disk. Mounting needs root and a system that permits it: `problem()` says
// why there is none, for the case to skip with. Unmounted lazily, so a file still open in it does
// not keep it.
class SmallFileSystem {
public:
    SmallFileSystem(const std::string &folder, std::size_t bytes) : folder_(folder)
    {
        const std::string size = "size=" + std::to_string(bytes) + ",mode=0755";
        if (::mount("kiva-test", folder_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, size.c_str()) != 0)
            problem_ = "a small file system cannot be mounted here (" + std::string(std::strerror(errno)) +
                       "): the case needs root where mounting is permitted";
    }
    ~SmallFileSystem()
    {
        if (problem_.empty())
            ::umount2(folder_.c_str(), MNT_DETACH);
    }
    SmallFileSystem(const SmallFileSystem &) = delete;
    SmallFileSystem &operator=(const SmallFileSystem &) = delete;

    const std::string &problem() const { return problem_; }

    // Takes every block that is left with a file of its own, so that the next block any file needs
    // is refused.
    void fill() const
    {
        const int filler = ::open((folder_ + "/filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        const std::string block(4096, 'f');
        for (std::size_t size = block.size(); size > 0; size /= 2) {
            while (::write(filler, block.data(), size) == static_cast<ssize_t>(size)) {
            }
        }
        ::close(filler);
    }

private:
    std::string folder_;
    std::string problem_;
};

} // namespace testsupport
