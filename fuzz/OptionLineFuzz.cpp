// The flash engine's option parser over any argument vector: arguments are the input's
// NUL-separated parts. Usable options that ask for a flash name an image, a target and a version,
// the status is one the parser gives, and the fixed copies never grow past their size. The host
// reads the same line as the engine does: the help, the listing, silence and the report.
#include "src/Tessik/EngineState.h"
#include "src/Tessik/EngineStatus.h"
#include "src/Tessik/TessikFlash.h"
#include "tools/HostOptions.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void require(bool holds)
{
    if (!holds)
        std::abort();
}

std::vector<std::string> argumentsOf(const uint8_t *data, std::size_t size)
{
    constexpr std::size_t mostArguments = 64;
    std::vector<std::string> arguments{"C:\\tools\\flash.exe"};
    std::string current;
    for (std::size_t i = 0; i < size && arguments.size() < mostArguments; ++i) {
        if (data[i] != 0) {
            current += static_cast<char>(data[i]);
            continue;
        }
        arguments.push_back(current);
        current.clear();
    }
    if (!current.empty() && arguments.size() < mostArguments)
        arguments.push_back(current);
    return arguments;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
    engineState() = EngineState();
    TessikFlash &flash = *createEngine();
    flash.setUpgradeAllowed(true);
    const std::vector<std::string> arguments = argumentsOf(data, size);
    std::vector<const char *> vector;
    for (const std::string &argument : arguments)
        vector.push_back(argument.c_str());

    const bool usable = flash.parseOptions(static_cast<int>(vector.size()), vector.data());

    const int status = flash.getStatus();
    require(status == 0 || status == 4 || status == 5 || status == 7);
    require(usable != (status == 5 || status == 7));
    if (usable && flash.isFlashRequested())
        require(!flash.getRomFile().empty() && !flash.getFirstTarget().empty() && !flash.getRomVersion().empty());
    const EngineState &state = engineState();
    require(state.forceFlash == 0 || (usable && state.flashingEnabled));
    require(state.romVersion.size() <= EngineState::fixedTextLength);
    require(state.discoveryFile.size() <= EngineState::fixedTextLength);

    const HostOptions host = HostOptions::read(std::vector<std::string>(arguments.begin() + 1, arguments.end()));
    // Rejected options may stop the engine's reading before a "/h" that the host finds.
    if (status != STATUS_NOT_USABLE)
        require(host.help == (status == STATUS_HELP_SHOWN));
    if (!usable)
        return 0;
    require(host.reportFile.has_value() == state.discoveryMode);
    require(!state.discoveryMode || *host.reportFile == state.discoveryFile);
    require(flash.isSilent() == (host.silent || state.discoveryMode));
    require(state.discoveryMode || host.listOnly == (status == STATUS_NOTHING_TO_FLASH));
    return 0;
}
