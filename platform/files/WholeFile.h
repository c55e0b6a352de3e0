#pragma once

// Whole-file reads and writes for the stand-ins' stores (the simulated machine's state, the
// registry, the health store). Header-only, so that the simulated library uses them without
// linking the platform layer.
//
// A store is replaced, never rewritten in place: the text goes to a new file in the same folder,
// which is flushed to the disk and renamed over the old one. A process killed at any moment, or a
// reader at the same time, finds the old file or the new one, never a part of either. A read stops
// at a bound, so that a path such as /dev/zero cannot make a reader take memory without end.

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace files {

// A file read whole, up to a bound.
struct FileText {
    // Opened and read to its end within the bound.
    bool read = false;
    // There is no file at the path: a store that was never written.
    bool missing = false;
    // It holds more bytes than the bound; nothing of it is kept.
    bool tooLarge = false;
    std::string text;
};

inline FileText readWholeFile(const std::string &path, std::size_t limit)
{
    FileText result;
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        result.missing = errno == ENOENT;
        return result;
    }
    // A regular file tells its size: one past the bound is refused without reading it.
    struct stat status {};
    if (::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) &&
        static_cast<std::uintmax_t>(status.st_size) > limit) {
        ::close(descriptor);
        result.tooLarge = true;
        return result;
    }
    std::string text;
    char chunk[65536];
    for (;;) {
        const ssize_t count = ::read(descriptor, chunk, sizeof chunk);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0) {
            result.read = count == 0;
            break;
        }
        text.append(chunk, static_cast<std::size_t>(count));
        if (text.size() > limit) {
            result.tooLarge = true;
            break;
        }
    }
    ::close(descriptor);
    if (result.read)
        result.text = std::move(text);
    return result;
}

// Replaces the file's content by the text, as one step. False, with the old file untouched, when
// the folder takes no new file, the text cannot be written whole, or the file exists and is not
// writable (a store that its owner made read-only stays as it is).
inline bool replaceWholeFile(const std::string &path, std::string_view text)
{
    struct stat existing {};
    const bool exists = ::stat(path.c_str(), &existing) == 0;
    if (exists && ::access(path.c_str(), W_OK) != 0)
        return false;
    std::string temporary = path + ".XXXXXX";
    const int descriptor = ::mkstemp(temporary.data());
    if (descriptor < 0)
        return false;
    bool written = ::fchmod(descriptor, exists ? existing.st_mode & 07777 : 0644) == 0;
    for (std::size_t done = 0; written && done < text.size();) {
        const ssize_t count = ::write(descriptor, text.data() + done, text.size() - done);
        if (count < 0 && errno == EINTR)
            continue;
        written = count > 0;
        done += written ? static_cast<std::size_t>(count) : 0;
    }
    written = ::fsync(descriptor) == 0 && written;
    written = ::close(descriptor) == 0 && written;
    if (!written || ::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

} // namespace files
