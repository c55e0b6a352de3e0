#include "platform/process/EngineLogPlace.h"
#include "platform/process/ProcessControl.h"

#include <mutex>

namespace kernel {
namespace {

// The engine tells on the host's thread; the host's follower reads on its own.
std::mutex placeGuard;
control::EngineLogPlace told;

} // namespace

void tellEngineLogPlace(const std::string &path, std::uintmax_t start)
{
    std::lock_guard lock(placeGuard);
    told = {path, start, told.tellings + 1};
}

namespace control {

EngineLogPlace engineLogPlace()
{
    std::lock_guard lock(placeGuard);
    return told;
}

} // namespace control
} // namespace kernel
