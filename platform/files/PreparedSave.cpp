/*
 * Builds a new file under a temporary save name and renames it to its final name, one descriptor
 * holding it throughout. The calls go make, write, place. Destruction and move assignment end in
 * drop, which reads placed_ to tell a finished file from one to remove.
 */
#include "platform/files/PreparedSave.h"

#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace files {

std::optional<PreparedSave> PreparedSave::make(const GuardedPath &store, NewFileOwner owner)
{
    GuardedPath saving;
    const int descriptor = detail::createSavingFile(store, saving, owner);
    if (descriptor < 0)
        return std::nullopt;
    return PreparedSave(std::move(saving), descriptor);
}

PreparedSave::PreparedSave(GuardedPath saving, int descriptor) : saving_(std::move(saving)), descriptor_(descriptor)
{
}

// The source is left with descriptor -1, which drop takes as nothing to do, so the file is closed
// or removed once.
PreparedSave::PreparedSave(PreparedSave &&other) noexcept
    : saving_(std::move(other.saving_)), descriptor_(std::exchange(other.descriptor_, -1)), placed_(other.placed_)
{
}

PreparedSave &PreparedSave::operator=(PreparedSave &&other) noexcept
{
    if (this != &other) {
        drop();
        saving_ = std::move(other.saving_);
        descriptor_ = std::exchange(other.descriptor_, -1);
        placed_ = other.placed_;
    }
    return *this;
}

PreparedSave::~PreparedSave()
{
    drop();
}

void PreparedSave::drop()
{
    if (descriptor_ < 0)
        return;
    // Closing and unlinking may change errno, which a caller may still read after a failed write
    // or place.
    const int error = errno;
    if (placed_)
        ::close(descriptor_);
    else
        detail::removeOwnSave(descriptor_, saving_);
    descriptor_ = -1;
    errno = error;
}

bool PreparedSave::write(std::string_view text, FileIdentity *written)
{
    // The text goes in at the descriptor's current offset, so a second call would append.
    if (!writeAll(descriptor_, text) || ::fsync(descriptor_) != 0 || ::fchmod(descriptor_, detail::newFileMode()) != 0)
        return false;
    if (written == nullptr)
        return true;
    struct stat status {};
    if (::fstat(descriptor_, &status) != 0)
        return false;
    *written = {status.st_dev, status.st_ino};
    return true;
}

bool PreparedSave::place(const std::string &name)
{
    // Held all along, the file is not one that a cleaner took; but another user who may write the
    // folder can have put something else at the save's name.
    if (!detail::stillAt(descriptor_, saving_)) {
        errno = ENOENT;
        return false;
    }
    // On EEXIST placed_ stays false and the save keeps its name, so another name can be tried.
    if (::renameat2(saving_.folder, saving_.name.c_str(), saving_.folder, name.c_str(), RENAME_NOREPLACE) != 0)
        return false;
    placed_ = true;
    return true;
}

} // namespace files
