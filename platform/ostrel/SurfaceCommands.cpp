/*
 * Keeps a controller's surface settings in its model: a set request stores the delay and the
 * settings record, and putSurfaceRecord puts that record into a reply. Both use the same offset
 * and the same fit test, so a record is read back where it was written.
 */
#include "platform/ostrel/SurfaceCommands.h"

#include "commands/payloads/SurfaceDelay.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace OstrelSim {
namespace {

constexpr uint8_t kSetSurface = 0x60;
constexpr uint32_t kSetDelay = 0;
constexpr uint32_t kSetStatus = 1;

bool recordFits(const SurfaceAnalysis &surface)
{
    // Widened before the addition, so that the sum cannot wrap round and pass the test.
    const uint64_t end = uint64_t{surface.recordOffset} + surface.record.size();
    return surface.recordOffset != 0 && end <= sizeof(_SURFACE_STATUS);
}

void setSurface(Exchange &exchange)
{
    std::span<const uint8_t> data = exchange.receivedData();
    ControllerModel &model = *exchange.device().controller;
    const uint32_t parameter = exchange.request().parameter;
    const std::size_t needed = parameter == kSetStatus ? sizeof(_SURFACE_STATUS) : sizeof(_SURFACE_DELAY);
    if ((parameter != kSetStatus && parameter != kSetDelay) || data.size() < needed) {
        exchange.refuseField();
        return;
    }
    const std::size_t delayAt = parameter == kSetStatus ? offsetof(_SURFACE_STATUS, wSurfaceDelay) : 0;
    // The delay is little-endian: bytes 0x2C 0x01 give 0x012C, or 300.
    model.surfaceDelay = static_cast<uint16_t>(data[delayAt] | data[delayAt + 1] << 8);
    SurfaceAnalysis &surface = model.surface;
    // A record that does not fit is skipped without refusing the request; the delay is still set.
    if (parameter == kSetStatus && recordFits(surface))
        std::copy_n(data.begin() + surface.recordOffset, surface.record.size(), surface.record.begin());
    surface.changed = true;
}

} // namespace

void addSurfaceCommands(ResponderTable &table)
{
    for (DeviceKind kind : {DeviceKind::ArrayController, DeviceKind::RemoteDevice})
        table.add(kind, RequestFamily::Bmic, kSetSurface, setSurface);
}

void putSurfaceRecord(_SURFACE_STATUS &reply, const SurfaceAnalysis &surface)
{
    // The offset is reported even when the record does not fit and is left out.
    reply.dwOffsetToControllerSurfaceAnalysis = surface.recordOffset;
    if (recordFits(surface))
        std::memcpy(reinterpret_cast<uint8_t *>(&reply) + surface.recordOffset, surface.record.data(),
                    surface.record.size());
}

} // namespace OstrelSim
