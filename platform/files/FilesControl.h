#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// Test controls of the files, paths and environment stand-ins; the product never includes this.
namespace files::control {

// Points KIVA_DRIVE_ROOT at a fresh temporary folder for its lifetime, then removes the folder and
// restores the variable.
class TemporaryDriveRoot {
public:
    TemporaryDriveRoot();
    ~TemporaryDriveRoot();
    TemporaryDriveRoot(const TemporaryDriveRoot &) = delete;
    TemporaryDriveRoot &operator=(const TemporaryDriveRoot &) = delete;

    const std::string &path() const { return path_; }

private:
    std::string path_;
    std::string previous_;
    bool hadPrevious_ = false;
};

// The environment requests made since the last reset, and a hook that runs before each of them
// (with the variable's name) so a test can change the environment between two requests.
std::uint32_t environmentRequests();
void resetEnvironmentRequests();
void onEnvironmentRequest(std::function<void(const char *name)> hook);

// The file at the system path is open elsewhere until the next restart or unmarkInUse.
void markInUse(std::string_view path);
void unmarkInUse(std::string_view path);
bool isInUse(std::string_view path);
void clearInUse();

// Used by the stand-in itself.
void noteEnvironmentRequest(const char *name);

} // namespace files::control
