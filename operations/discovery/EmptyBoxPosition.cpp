/*
 * Recognises a controller's refusal by requiring a zero low-level status, a check condition and
 * the illegal-request sense key together.
 */
#include "operations/discovery/EmptyBoxPosition.h"

#include <cstdint>

namespace Operations {

namespace {

constexpr uint8_t CHECK_CONDITION = 0x02;
constexpr uint8_t ILLEGAL_REQUEST = 0x05;

} // namespace

bool IsEmptyBoxPosition(const SCSIStatus &outcome)
{
    return outcome.getLowLevelStatus() == 0 && outcome.getScsiStatus() == CHECK_CONDITION &&
           outcome.getSenseKey() == ILLEGAL_REQUEST;
}

} // namespace Operations
