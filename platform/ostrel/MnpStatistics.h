#pragma once

#include "platform/ostrel/ResponderTable.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace OstrelSim {

// A counter of SENSE MNP STATISTICS: its fleet key and its place in the reply.
struct MnpCounter {
    const char *key;
    std::size_t offset;
    uint8_t width;
};

// Every counter a drive's description may give, the service time first.
std::span<const MnpCounter> mnpCounters();

// BMIC 0xA0 SENSE MNP STATISTICS for the physical drives of a controller, numbered as IDENTIFY
// PHYSICAL DRIVE numbers them (from 128 without SAS features): the service time (0 unless given)
// and the drive's counters; the counters it does not give read all ones.
void addMnpStatistics(ResponderTable &table);

} // namespace OstrelSim
