#pragma once

// Which indexes a single-fault sweep runs: every one, as the test command and CI run them, so that
// no index goes untried; a spread, for a quick look by hand, with KIVA_SWEEP_SPREAD=1.
// Header-only.

#include <cstddef>
#include <cstdlib>
#include <string>
#include <vector>

namespace sweep {

// The indexes to sweep: all, else with KIVA_SWEEP_SPREAD=1 about `sample` spread evenly.
inline std::vector<std::size_t> indexesToSweep(std::size_t count, std::size_t sample)
{
    const char *spread = std::getenv("KIVA_SWEEP_SPREAD");
    const bool every = spread == nullptr || std::string(spread) != "1";
    const std::size_t step = every || count <= sample ? 1 : count / sample;
    std::vector<std::size_t> indexes;
    for (std::size_t i = step / 2; i < count; i += step)
        indexes.push_back(i);
    return indexes;
}

} // namespace sweep
