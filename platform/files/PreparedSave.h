#pragma once

#include "platform/files/GuardedPath.h"
#include "platform/files/WholeFile.h"

#include <optional>
#include <string>
#include <string_view>

namespace files {

// A new file of a store's saves (WholeFile.h), made and held before it is written, then given a name
// beside it that no file holds. The rules:
// - Held by its maker from its creation, it is 0600 until written whole and flushed to the disk;
//   then it takes the mode that the umask leaves of 0666.
// - Flushed once, it may try one name after another: a name that another file holds costs a rename,
//   not a further flush, and no file is ever replaced.
// - Dropped before it is placed, it is removed; one that a killed process leaves is a killed save,
//   which the store's clean-up removes once nobody holds it.
class PreparedSave {
public:
    // Nullopt with errno when the store's folder takes no new file.
    static std::optional<PreparedSave> make(const GuardedPath &store, NewFileOwner owner);

    PreparedSave(PreparedSave &&other) noexcept;
    PreparedSave &operator=(PreparedSave &&other) noexcept;
    PreparedSave(const PreparedSave &) = delete;
    PreparedSave &operator=(const PreparedSave &) = delete;
    // Keeps errno.
    ~PreparedSave();

    // Writes the text, flushes it to the disk and gives the file its mode; `written`, when given, is
    // the file. False with errno.
    bool write(std::string_view text, FileIdentity *written = nullptr);
    // Renames the file to `name` (one name, no slash) beside it, only where no file holds that name and the save's own
    // name still holds the file, so that nothing is ever replaced. False with errno: EEXIST where
    // the name is taken (another may be tried), ENOENT where the save's name lost the file.
    bool place(const std::string &name);

private:
    PreparedSave(GuardedPath saving, int descriptor);
    void drop();

    GuardedPath saving_;
    int descriptor_ = -1;
    bool placed_ = false;
};

} // namespace files
