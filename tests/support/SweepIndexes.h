#pragma once

// Which indexes a single-fault sweep runs: every one by hand, a spread in the test command.
// Header-only.

#include <cstddef>
#include <cstdlib>
#include <string>
#include <vector>

namespace sweep {

// The indexes to sweep: all with KIVA_FULL_SWEEP=1, else about `sample` spread evenly.
inline std::vector<std::size_t> indexesToSweep(std::size_t count, std::size_t sample)
{
    const char *full = std::getenv("KIVA_FULL_SWEEP");
    const std::size_t step = (full != nullptr && std::string(full) == "1") || count <= sample ? 1 : count / sample;
    std::vector<std::size_t> indexes;
    for (std::size_t i = step / 2; i < count; i += step)
        indexes.push_back(i);
    return indexes;
}

} // namespace sweep
