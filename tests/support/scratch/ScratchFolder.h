#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

// A fresh folder below the system's temporary folder, removed with everything in it when the
// object goes. Optionally it is the current folder for its lifetime.
class ScratchFolder {
public:
    enum class Current { Keep, Enter };

    explicit ScratchFolder(Current current = Current::Keep);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder &) = delete;
    ScratchFolder &operator=(const ScratchFolder &) = delete;

    const std::filesystem::path &path() const { return path_; }
    // Writes the bytes to the file at the relative path, creating its folders.
    std::filesystem::path write(const std::string &relative, const std::string &bytes) const;

private:
    std::filesystem::path path_;
    std::filesystem::path previous_;
};

// The names in the folder, in order.
std::vector<std::string> namesIn(const std::filesystem::path &folder);

} // namespace testsupport
