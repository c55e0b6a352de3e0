/*
 * Ties each simulated write opcode to the edit that makes a recorded sense reply show the written
 * setting. A table row gives the kind of key, the sense opcode and the edit function, and
 * findWriteSimulation looks the row up. The field edits go through PayloadBytes views, so a
 * payload or reply too short for a field leaves that field as it was.
 */
#include "transport/cache/WriteSimulationTable.h"

#include "commands/payloads/CacheConfigStatus.h"
#include "commands/payloads/IdentifyLogicalDrive.h"
#include "commands/payloads/LabelLogicalDrive.h"
#include "commands/payloads/LogicalDriveStatus.h"
#include "commands/payloads/MnpStatus.h"
#include "commands/payloads/SurfaceStatus.h"
#include "transport/cache/CacheOpcode.h"
#include "transport/cache/LogicalDriveConfigurationSimulation.h"
#include "transport/cache/PayloadBytes.h"

#include <cstddef>

namespace {

using Key = WriteSimulation::Key;

PayloadBytes payloadOf(const OSTREL_BMIC_REQUEST &request)
{
    return PayloadBytes(static_cast<uint8_t *>(request.data), request.dataLength);
}

void becomeWritten(_CACHE_STATE &, const OSTREL_BMIC_REQUEST &request, _BMIC_READ_CACHE &reply)
{
    // The record takes its own copy, since the request's buffer belongs to the caller.
    reply.data = payloadOf(request).copy();
}

void clearUnitStatus(_CACHE_STATE &, const OSTREL_BMIC_REQUEST &, _BMIC_READ_CACHE &reply)
{
    PayloadBytes(reply.data).setNumber(offsetof(_LOGICAL_DRIVE_STATUS, bUnitStatus), 1, 0);
}

void relabel(_CACHE_STATE &, const OSTREL_BMIC_REQUEST &request, _BMIC_READ_CACHE &reply)
{
    PayloadBytes identify(reply.data);
    const PayloadBytes label = payloadOf(request);
    // The identifier and the label are checked separately, so a payload that holds only one of
    // them still changes that one.
    identify.copyFrom(offsetof(_IDENTIFY_LOGICAL_DRIVE, dwVolumeIdentifier), label,
                      offsetof(_LABEL_LOGICAL_DRIVE, dwLogicalDriveIdentifier), 4);
    identify.copyFrom(offsetof(_IDENTIFY_LOGICAL_DRIVE, sVolumeLabel), label,
                      offsetof(_LABEL_LOGICAL_DRIVE, pbLogicalDriveLabel), 64);
}

void setSurfaceDelay(_CACHE_STATE &, const OSTREL_BMIC_REQUEST &request, _BMIC_READ_CACHE &reply)
{
    PayloadBytes(reply.data).copyFrom(offsetof(_SURFACE_STATUS, wSurfaceDelay), payloadOf(request), 0, 2);
}

void setMnpDelay(_CACHE_STATE &, const OSTREL_BMIC_REQUEST &request, _BMIC_READ_CACHE &reply)
{
    PayloadBytes(reply.data).copyFrom(offsetof(_MNP_STATUS, wMNPDelay), payloadOf(request), 0, 2);
}

// To the nearest multiple of 5: remainders 1 and 2 round down, 3 and 4 up.
uint8_t roundToFive(uint8_t percent)
{
    const uint8_t remainder = percent % 5;
    return remainder <= 2 ? percent - remainder : percent + (5 - remainder);
}

// The read and write shares of the cache memory, as the controller reports them after the write.
void setCacheRatio(_CACHE_STATE &, const OSTREL_BMIC_REQUEST &request, _BMIC_READ_CACHE &reply)
{
    using Status = _CACHE_CONFIG_STATUS;
    PayloadBytes payload = payloadOf(request);
    if (!payload.holds(0, offsetof(Status, bPercentWriteCache) + 1))
        return;
    // The mask keeps the shift between 0 and 31, so a stored 33 acts as 1; the scaled size is then
    // cut to 32 bits.
    const unsigned shift = payload.byte(offsetof(Status, bMemorySizeShiftFactor)) & 31;
    const auto scaled = [&payload, shift](std::size_t offset) {
        return static_cast<uint32_t>(payload.number(offset, 2) << shift);
    };
    const uint64_t total = scaled(offsetof(Status, wTotalMemorySize));
    if (total == 0)
        return;
    // The division truncates before the rounding: of a total of 512, a part of 171 gives 33 and
    // then 35, and a part of 341 gives 66 and then 65. A total of 0 has already returned above.
    const auto percent = [total](uint64_t part) { return roundToFive(static_cast<uint8_t>(100 * part / total)); };
    // The shares are written into the caller's payload first and the record then copies it, so
    // both carry the same rounded values.
    payload.setNumber(offsetof(Status, bPercentReadCache), 1, percent(scaled(offsetof(Status, wReadCacheSize))));
    payload.setNumber(offsetof(Status, bPercentWriteCache), 1, percent(scaled(offsetof(Status, wWriteCacheSize))));
    reply.data = payload.copy();
}

void changeConfiguration(_CACHE_STATE &state, const OSTREL_BMIC_REQUEST &request, _BMIC_READ_CACHE &)
{
    // The reply argument is unused because the simulation finds the configuration record itself,
    // by the request's parameter and index, and edits other recorded replies as well.
    CachedOstrelSimulateConfigurationChange(state, request.parameter, request.index, payloadOf(request));
}

using namespace CacheOpcode;

// A NotRecorded row has no edit function, so its key must be tested before edit is called.
constexpr WriteSimulation kWriteSimulations[] = {
    {WriteLogicalDrive, Key::FromRequest, ReadLogicalDrive, becomeWritten},
    {SetLogicalDriveConfiguration, Key::NotRecorded, 0, nullptr},
    {BypassVolumeState, Key::FromRequest, SenseLogicalDriveStatus, clearUnitStatus},
    {ChangeLogicalDriveConfiguration, Key::FromRequest, SenseLogicalDriveConfiguration, changeConfiguration},
    {LabelLogicalDrive, Key::FromRequest, IdentifyLogicalDrive, relabel},
    {JoinSplitLogicalDrive, Key::NotRecorded, 0, nullptr},
    {SetSurfaceAnalysisDelay, Key::Controller, SenseSurfaceStatus, setSurfaceDelay},
    {SetMNPDelay, Key::Controller, SenseMNPStatus, setMnpDelay},
    {SetControllerParameters, Key::Controller, SenseControllerParameters, becomeWritten},
    {SetRedundantParameter, Key::Controller, SenseRedundantParameter, becomeWritten},
    {SetControllerCacheConfigStatus, Key::Controller, SenseControllerCacheConfigStatus, setCacheRatio},
    {WriteServerName, Key::Controller, ReadServerName, becomeWritten},
    {AcceptMediaExchange, Key::FromRequest, SenseLogicalDriveStatus, clearUnitStatus},
};

} // namespace

const WriteSimulation *findWriteSimulation(uint8_t writeOpcode)
{
    for (const WriteSimulation &row : kWriteSimulations) {
        if (row.writeOpcode == writeOpcode)
            return &row;
    }
    // A found row lies in the constant table, so its pointer stays valid and is not freed.
    return nullptr;
}
