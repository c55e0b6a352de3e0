#include "platform/ostrel/CacheCommands.h"

#include "commands/payloads/FlushDisableCache.h"

namespace OstrelSim {
namespace {

constexpr uint8_t kFlushDisableCache = 0xC2;

void flushDisableCache(Exchange &exchange)
{
    std::span<const uint8_t> data = exchange.receivedData();
    if (data.size() < sizeof(_FLUSH_DISABLE_CACHE)) {
        exchange.refuseField();
        return;
    }
    if ((data[0] | data[1] << 8) == 1)
        exchange.device().controller->cacheDisabled = true;
}

} // namespace

void addCacheCommands(ResponderTable &table)
{
    for (DeviceKind kind : {DeviceKind::ArrayController, DeviceKind::RemoteDevice})
        table.add(kind, RequestFamily::Bmic, kFlushDisableCache, flushDisableCache);
}

} // namespace OstrelSim
