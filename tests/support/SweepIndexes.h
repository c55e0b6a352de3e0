#pragma once

// Which indexes a single-fault sweep runs: every one, as the test command and CI run them, so that
// no index goes untried; a spread, for a quick look by hand, with KIVA_SWEEP_SPREAD=1.
// A sweep program that ctest runs as several processes (KIVA_SWEEP_SHARDS, this one's number in
// KIVA_SWEEP_SHARD from 0) runs every case in each, and each process takes every n-th of a sweep's
// indexes, so that the processes share each sweep evenly and together try every index.
// Header-only.

#include <cstddef>
#include <cstdlib>
#include <string>
#include <vector>

namespace sweep {

// The indexes to sweep over all processes: all, else with KIVA_SWEEP_SPREAD=1 about `sample`
// spread evenly.
inline std::vector<std::size_t> spreadOf(std::size_t count, std::size_t sample)
{
    const char *spread = std::getenv("KIVA_SWEEP_SPREAD");
    const bool every = spread == nullptr || std::string(spread) != "1";
    const std::size_t step = every || count <= sample ? 1 : count / sample;
    std::vector<std::size_t> indexes;
    for (std::size_t i = step / 2; i < count; i += step)
        indexes.push_back(i);
    return indexes;
}

inline std::size_t numberFromEnvironment(const char *name, std::size_t otherwise)
{
    const char *text = std::getenv(name);
    return text == nullptr || *text == '\0' ? otherwise : std::strtoul(text, nullptr, 10);
}

// This process's share of the indexes: every n-th, from its own number on. Interleaved rather
// than in runs, since a fault late in an operation costs more than an early one.
inline std::vector<std::size_t> shareOf(const std::vector<std::size_t> &indexes)
{
    const std::size_t shards = numberFromEnvironment("KIVA_SWEEP_SHARDS", 1);
    const std::size_t shard = numberFromEnvironment("KIVA_SWEEP_SHARD", 0);
    if (shards <= 1)
        return indexes;
    std::vector<std::size_t> share;
    for (std::size_t position = shard; position < indexes.size(); position += shards)
        share.push_back(indexes[position]);
    return share;
}

// The indexes that this process sweeps.
inline std::vector<std::size_t> indexesToSweep(std::size_t count, std::size_t sample)
{
    return shareOf(spreadOf(count, sample));
}

} // namespace sweep
