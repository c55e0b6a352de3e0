// The simulator's saved state over any file, loaded onto the built-in fleet: a state is applied
// whole or refused with a message that names the file, never with another exception or a crash,
// and a refused file leaves the fleet as it was.
#include "platform/ostrel/include/ostrel_sim.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

constexpr char kBuiltInController[] = "ctl0";

void require(bool holds)
{
    if (!holds)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
    static const int file = memfd_create("state", 0);
    static const std::string path = "/proc/self/fd/" + std::to_string(file);
    require(file >= 0 && ftruncate(file, 0) == 0 && pwrite(file, data, size, 0) == static_cast<ssize_t>(size));

    OstrelSim::useDefaultFleet();
    const std::optional<OstrelSim::ControllerState> before = OstrelSim::controllerState(kBuiltInController);
    const OstrelSim::LoadResult result = OstrelSim::loadFleetState(path);
    if (result.ok)
        return 0;
    require(result.message.rfind(path + ": ", 0) == 0 && result.message.size() > path.size() + 2);
    const std::optional<OstrelSim::ControllerState> after = OstrelSim::controllerState(kBuiltInController);
    require(before && after && before->parameters == after->parameters);
    return 0;
}
