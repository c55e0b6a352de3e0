/*
 * Lets a test move the mapped drives into a temporary folder and observe environment reads. The
 * move lasts as long as its object, while the request count and hook are shared by the whole
 * process until reset or replaced.
 */
#include "platform/files/FilesControl.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace files::control {
namespace {
std::atomic<std::uint32_t> requests{0};
std::function<void(const char *)> requestHook;
} // namespace

TemporaryDriveRoot::TemporaryDriveRoot()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "kiva-drives-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot create a temporary drive root");
    path_ = pattern;
    // The flag tells a variable set to an empty text from an unset one, so the destructor can
    // restore either.
    if (const char *previous = std::getenv("KIVA_DRIVE_ROOT")) {
        previous_ = previous;
        hadPrevious_ = true;
    }
    setenv("KIVA_DRIVE_ROOT", path_.c_str(), 1);
}

TemporaryDriveRoot::~TemporaryDriveRoot()
{
    if (hadPrevious_)
        setenv("KIVA_DRIVE_ROOT", previous_.c_str(), 1);
    else
        unsetenv("KIVA_DRIVE_ROOT");
    // The error is swallowed because a destructor must not throw.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::uint32_t environmentRequests()
{
    return requests;
}

void resetEnvironmentRequests()
{
    requests = 0;
}

// Replaces the earlier hook; an empty function turns it off.
void onEnvironmentRequest(std::function<void(const char *name)> hook)
{
    requestHook = std::move(hook);
}

void noteEnvironmentRequest(const char *name)
{
    ++requests;
    if (requestHook)
        requestHook(name);
}

} // namespace files::control
