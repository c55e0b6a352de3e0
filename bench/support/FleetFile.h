#pragma once

#include "platform/ostrel/include/ostrel_sim.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace Bench {

// A fleet description in a temporary file for its lifetime: the simulator reads fleets from files
// only.
class FleetFile {
public:
    explicit FleetFile(const std::string &description)
        : path_(std::filesystem::temp_directory_path() /
                ("kiva-bench-fleet-" + std::to_string(getpid()) + "-" + std::to_string(serial_++) + ".json"))
    {
        std::ofstream(path_) << description;
    }
    ~FleetFile() { std::filesystem::remove(path_); }
    FleetFile(const FleetFile &) = delete;
    FleetFile &operator=(const FleetFile &) = delete;

    // False, with the simulator's message in the benchmark's error, when the fleet is refused.
    bool load(benchmark::State &state) const
    {
        const OstrelSim::LoadResult loaded = OstrelSim::loadFleet(path_.string());
        if (!loaded.ok)
            state.SkipWithError(loaded.message.c_str());
        return loaded.ok;
    }

private:
    static inline int serial_ = 0;
    std::filesystem::path path_;
};

} // namespace Bench
