/*
 * Answers a physical drive's statistics from a table that ties each fleet key to the offset and
 * width of one reply field. The responder starts with a reply of all ones, zeroes the first
 * counter, then writes each counter whose key is in the drive's details. mnpCounters hands out the
 * same table, so its callers see the same keys and places as the reply.
 */
#include "platform/ostrel/MnpStatistics.h"

#include "commands/payloads/SenseMnpStatistics.h"
#include "platform/ostrel/PhysicalDeviceIdentify.h"

#include <cstring>

namespace OstrelSim {
namespace {

constexpr uint8_t kSenseMnpStatistics = 0xA0;

// Offset and width both come from the record type, so a row follows its field if the record
// changes.
#define KIVA_SIM_COUNTER(key, field)                                                                                   \
    MnpCounter                                                                                                         \
    {                                                                                                                  \
        key, offsetof(_SENSE_MNP_STATISTICS, field), sizeof(_SENSE_MNP_STATISTICS::field)                              \
    }

// The order matters for the first row only: senseMnpStatistics zeroes counters[0] by position, so
// referenceTime must stay there.
const MnpCounter counters[] = {
    KIVA_SIM_COUNTER("referenceTime", dwReferenceTime),
    KIVA_SIM_COUNTER("sectorsRead", qwSectorsRead),
    KIVA_SIM_COUNTER("readErrorsHard", dwReadErrorsHard),
    KIVA_SIM_COUNTER("readErrorsRetryRecovered", dwReadErrorsRetryRecovered),
    KIVA_SIM_COUNTER("readErrorsEccCorrected", qwReadErrorsECCCorrected),
    KIVA_SIM_COUNTER("sectorsWritten", qwSectorsWritten),
    KIVA_SIM_COUNTER("writeErrorsHard", dwWriteErrorsHard),
    KIVA_SIM_COUNTER("writeErrorsRetryRecovered", dwWriteErrorsRetryRecovered),
    KIVA_SIM_COUNTER("seekCount", qwSeekCount),
    KIVA_SIM_COUNTER("seekErrors", qwSeekErrors),
    KIVA_SIM_COUNTER("drqTimeOuts", wDRQTimeOuts),
    KIVA_SIM_COUNTER("otherTimeOuts", wOtherTimeOuts),
    KIVA_SIM_COUNTER("spinRetries", wSpinRetries),
    KIVA_SIM_COUNTER("recoversFailedRead", wRecoversFailedRead),
    KIVA_SIM_COUNTER("recoversFailedWrite", wRecoversFailedWrite),
    KIVA_SIM_COUNTER("formatErrors", wFormatErrors),
    KIVA_SIM_COUNTER("notReadyFailures", dwNotReadyFailures),
    KIVA_SIM_COUNTER("busFaults", dwBusFaults),
    KIVA_SIM_COUNTER("hotPlugCount", dwHotPlugCount),
    KIVA_SIM_COUNTER("mediaFailures", wMediaFailures),
    KIVA_SIM_COUNTER("hardwareErrors", wHardwareErrors),
    KIVA_SIM_COUNTER("abortedCommandFailures", wAbortedCommandFailures),
    KIVA_SIM_COUNTER("badTargetCount", wBadTargetCount),
};

#undef KIVA_SIM_COUNTER

// Writes the low byte first and drops whatever the field has no room for: 0x12345 in a two-byte
// field becomes 0x45, 0x23.
void put(uint8_t *reply, const MnpCounter &counter, uint64_t value)
{
    for (uint8_t i = 0; i < counter.width; ++i)
        reply[counter.offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

void senseMnpStatistics(Exchange &exchange)
{
    const Device *device = numberedTarget(exchange, false);
    if (device == nullptr || device->kind != DeviceKind::PhysicalDrive) {
        exchange.refuseField();
        return;
    }
    _SENSE_MNP_STATISTICS reply;
    auto *bytes = reinterpret_cast<uint8_t *>(&reply);
    // Bytes that no table row covers keep this fill too.
    std::memset(bytes, 0xFF, sizeof reply);
    // Must come before the loop, so that a given reference time replaces the zero.
    put(bytes, counters[0], 0);
    for (const MnpCounter &counter : counters) {
        auto given = device->target->details.mnp.find(counter.key);
        if (given != device->target->details.mnp.end())
            put(bytes, counter, given->second);
    }
    exchange.sendRecord(reply);
}

} // namespace

std::span<const MnpCounter> mnpCounters()
{
    return counters;
}

void addMnpStatistics(ResponderTable &table)
{
    for (DeviceKind kind : {DeviceKind::ArrayController, DeviceKind::RemoteDevice}) {
        table.add(kind, RequestFamily::Bmic, kSenseMnpStatistics, senseMnpStatistics);
    }
}

} // namespace OstrelSim
