/*
 * Tests a call against a pattern in which an empty device name or an unset number accepts any
 * value.
 */
#include "platform/ostrel/CallSite.h"

namespace OstrelSim {
namespace {

bool fits(const std::optional<uint32_t> &wanted, uint32_t value)
{
    return !wanted || *wanted == value;
}

} // namespace

bool CallSite::matches(const Match &match) const
{
    if (match.function != function)
        return false;
    if (!match.device.empty() && match.device != device)
        return false;
    // A call without a control code fails a pattern that names one.
    if (match.controlCode && match.controlCode != controlCode)
        return false;
    return fits(match.code, code) && fits(match.index, index) && fits(match.parameter, parameter);
}

} // namespace OstrelSim
