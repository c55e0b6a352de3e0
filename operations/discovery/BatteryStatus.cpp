/*
 * Reduces a cache reply to one battery status text, testing in order for presence, failure and
 * charge, so a failed battery outranks an uncharged one.
 */
#include "operations/discovery/BatteryStatus.h"

#include "operations/common/ControllerVocabulary.h"

#include "foundation/BitArray.h"

namespace Operations {

Common::string getBatteryStatus(const Common::copy_ptr<_CACHE_CONFIG_STATUS> &cache)
{
    const unsigned short batteries = cache->wBatteryCount;
    if (batteries == 0 || cache->bBoardPresent == 0)
        return Common::string();
    if (cache->wFailedBatteries != 0)
        return ATTR_VALUE_BATTERY_STATUS_FAILED;
    // Each set bit counts as one charged battery: three batteries with two bits set are not fully
    // charged.
    if (Common::BitArray<16>(cache->wBatteryStatus).count() != batteries)
        return ATTR_VALUE_BATTERY_STATUS_NOT_FULLY_CHARGED;
    return ATTR_VALUE_BATTERY_STATUS_OK;
}

} // namespace Operations
