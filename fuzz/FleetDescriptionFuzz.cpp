// The simulator's fleet description loader over any file: a description is accepted whole or
// refused with a message that names the file, never with another exception or a crash, and a
// refused file leaves the loaded fleet as it was.
#include "fuzz/FuzzSupport.h"
#include "platform/ostrel/include/ostrel_sim.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// The built-in fleet's controller: present while that fleet is loaded.
constexpr char kBuiltInController[] = "ctl0";

using fuzzsupport::require;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
    const std::string path = fuzzsupport::inputFile("fleet.json", data, size);

    OstrelSim::useDefaultFleet();
    const OstrelSim::LoadResult result = OstrelSim::loadFleet(path);
    fuzzsupport::reached(result.ok, "the fleet loader");
    if (result.ok)
        return 0;
    require(result.message.rfind(path + ": ", 0) == 0 && result.message.size() > path.size() + 2);
    require(OstrelSim::controllerState(kBuiltInController).has_value());
    return 0;
}
