// The simulator's saved state over any file, loaded onto the built-in fleet: a state is applied
// whole or refused with a message that names the file, never with another exception or a crash,
// and a refused file leaves the fleet as it was.
#include "fuzz/FuzzSupport.h"
#include "platform/ostrel/include/ostrel_sim.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

constexpr char kBuiltInController[] = "ctl0";

using fuzzsupport::require;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
    const std::string path = fuzzsupport::inputFile("state.json", data, size);

    OstrelSim::useDefaultFleet();
    const std::optional<OstrelSim::ControllerState> before = OstrelSim::controllerState(kBuiltInController);
    const OstrelSim::LoadResult result = OstrelSim::loadFleetState(path);
    fuzzsupport::reached(result.ok, "the state loader");
    if (result.ok)
        return 0;
    require(result.message.rfind(path + ": ", 0) == 0 && result.message.size() > path.size() + 2);
    const std::optional<OstrelSim::ControllerState> after = OstrelSim::controllerState(kBuiltInController);
    require(before && after && before->parameters == after->parameters);
    return 0;
}
