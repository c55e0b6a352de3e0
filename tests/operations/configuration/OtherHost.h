#pragma once

// Another host that configures the same controller, as a second host attached to the same storage
// (or a second management program on this one) does: its changes go through the controller's own
// handle, just before a request of the write under test.

#include "platform/ostrel/include/ostrel_sim.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace OtherHost {

// Logical drive `number` of one cylinder at the data offset of the drives (RAID 1 on two, else
// RAID 0), with the signature given.
void makes(void *controller, uint16_t number, const std::vector<unsigned> &drives, uint32_t signature = 0,
           uint32_t offset = 0);
void deletes(void *controller, uint16_t number);
// The drive added to the spares of logical drive `number`, its configuration otherwise as read.
void addsSpare(void *controller, uint16_t number, unsigned drive);

// Logical drive `number` deleted and made again as it was, under the signature given.
void remakes(void *controller, uint16_t number, uint32_t signature);

// The change is made once, just before the request that the match selects is answered, after
// `passing` such requests went by unchanged.
void before(const OstrelSim::Match &match, const std::function<void(void *controller)> &change,
            uint32_t passing = 0);

} // namespace OtherHost
