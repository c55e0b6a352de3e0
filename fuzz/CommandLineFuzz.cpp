// Command lines of any text split as the system's process start reads them: the program is
// always the first argument, no argument holds a blank it was not quoted for, and no argument is
// longer than the line.
#include "platform/kernel/CommandLine.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void require(bool holds)
{
    if (!holds)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
    const std::string line(reinterpret_cast<const char *>(data), size);
    const std::vector<std::string> arguments = kernel::splitCommandLine(line);
    require(!arguments.empty());
    std::size_t total = 0;
    for (const std::string &argument : arguments)
        total += argument.size();
    require(total <= line.size());
    if (line.find('"') == std::string::npos)
        for (const std::string &argument : arguments)
            require(argument.find_first_of(" \t") == std::string::npos);
    return 0;
}
