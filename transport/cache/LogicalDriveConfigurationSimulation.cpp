/*
 * Edits recorded replies so that they look as if a configuration write had reached the controller.
 * CachedOstrelSimulateConfigurationChange drives the rest: it recomputes the geometry in the
 * caller's payload, flags the drives whose role changed, replaces the recorded configuration and
 * then patches the logical drive's identify reply. PayloadBytes is a view, so edits land directly
 * in the caller's buffer or the record's bytes. Replies that were not recorded are skipped, not
 * created.
 */
#include "transport/cache/LogicalDriveConfigurationSimulation.h"

#include "commands/payloads/DriveParamTable.h"
#include "commands/payloads/IdentifyController.h"
#include "commands/payloads/IdentifyLogicalDrive.h"
#include "commands/payloads/LogicalDriveConfig.h"
#include "commands/payloads/PhysicalDriveStatus.h"
#include "platform/ostrel/include/ostrel.h"
#include "transport/cache/BmicKey.h"
#include "transport/cache/CacheOpcode.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace {

using Config = _LOGICAL_DRIVE_CONFIG;

constexpr std::size_t kParamTable = offsetof(Config, logicalDriveParamTable);
constexpr std::size_t kMaxCylinders = kParamTable + offsetof(_DRIVE_PARAM_TABLE, wMaxCylinders);
constexpr std::size_t kMaxHeads = kParamTable + offsetof(_DRIVE_PARAM_TABLE, bMaxHeads);
constexpr std::size_t kSectorsPerTrack = kParamTable + offsetof(_DRIVE_PARAM_TABLE, bSectorsPerTrack);
constexpr std::size_t kParamTableSize = sizeof(_DRIVE_PARAM_TABLE);
// Every field the simulation reads lies below the physical-device count.
constexpr std::size_t kSimulatedBytes = offsetof(Config, wMaximumPhysicalDevicesSupported) + 2;
constexpr std::size_t kLegacyMapBytes = 16;
// A cylinder count of 0xFFFF means that the size is taken from the 64-bit block count, not from
// the geometry.
constexpr uint16_t kBigGeometry = 0xFFFF;
constexpr uint16_t kLegacyDrives = 128;
constexpr uint8_t kDataDriveFlag = 0x20;
constexpr uint8_t kSpareDriveFlag = 0x40;
constexpr uint8_t kNumberedFromZeroFlag = 0x20;
constexpr uint32_t kDriveNumberShift = 24;

using DriveMapBytes = std::vector<uint8_t>;

bool isSet(const DriveMapBytes &map, std::size_t position)
{
    // Bits count from the lowest of each byte: position 10 is bit 2 of byte 1. The caller must
    // keep the position inside the map.
    return (map[position / 8] >> (position % 8) & 1) != 0;
}

// The extended map of n drives at an offset the configuration names; nothing when it does not
// lie wholly inside.
void loadExtended(DriveMapBytes &map, const PayloadBytes &configuration, std::size_t offsetField, uint16_t drives)
{
    const std::size_t offset = configuration.number(offsetField, 2);
    const std::size_t bytes = (std::size_t{drives} + 7) / 8;
    // An offset of 0 means there is no extended map. The copy fits because the maps are sized for
    // at least this many bytes; when the check fails the map stays zero.
    if (offset != 0 && configuration.holds(offset, bytes))
        std::copy_n(configuration.data() + offset, bytes, map.begin());
}

struct Roles {
    DriveMapBytes data;
    DriveMapBytes spare;
};

Roles rolesOf(const PayloadBytes &configuration, uint16_t drives, bool extended, std::size_t mapBytes)
{
    Roles roles{DriveMapBytes(mapBytes), DriveMapBytes(mapBytes)};
    if (extended) {
        loadExtended(roles.data, configuration, offsetof(Config, wOffsetToExtendedDriveAssignmentMap), drives);
        loadExtended(roles.spare, configuration, offsetof(Config, wOffsetToExtendedSpareAssignmentMap), drives);
    }
    // Up to 128 drives the legacy map is read for one bit per drive, so 12 drives take 2 bytes;
    // beyond that it stops at 16 bytes. Its bits are ORed in, so a drive named by either map has
    // the role.
    const std::size_t legacy = drives > kLegacyDrives ? kLegacyMapBytes : (std::size_t{drives} + 7) / 8;
    for (std::size_t i = 0; i < legacy; ++i) {
        roles.data[i] |= configuration.byte(offsetof(Config, pbBigDriveAssignmentMap) + i);
        roles.spare[i] |= configuration.byte(offsetof(Config, pbBigSpareAssignmentMap) + i);
    }
    return roles;
}

uint64_t identifyPhysicalDriveKey(const _CACHE_STATE &state, uint32_t drive)
{
    // The low byte of the drive number goes to the top of the parameter and the high byte stays in
    // the index: drive 0x0181 gives 0x81000000 and 0x0100. For a remote object the parameter is
    // byte-swapped, here to 0x00000081.
    uint32_t parameter = (drive & 0xFF) << kDriveNumberShift;
    if (CachedOstrelIsRemoteObject(state))
        parameter = __builtin_bswap32(parameter);
    return bmicKey(CacheOpcode::IdentifyPhysicalDrive, parameter, static_cast<uint16_t>(drive & 0xFF00));
}

void patchIdentifyLogicalDrive(_CACHE_STATE &state, uint32_t parameter, uint16_t index, const PayloadBytes &payload)
{
    const auto found = state.bmicReads.live.find(bmicKey(CacheOpcode::IdentifyLogicalDrive, parameter, index));
    if (found == state.bmicReads.live.end())
        return;
    PayloadBytes identify(found->second.data);
    identify.copyFrom(offsetof(_IDENTIFY_LOGICAL_DRIVE, dwBlocksOnVolume), payload, offsetof(Config, dwBlocksOnVolume),
                      4);
    identify.copyFrom(offsetof(_IDENTIFY_LOGICAL_DRIVE, logicalDriveParamTable), payload, kParamTable, kParamTableSize);
    // Numbers are little-endian, so this one byte is the low half of the 16-bit mode.
    identify.copyFrom(offsetof(_IDENTIFY_LOGICAL_DRIVE, bFaultToleranceMode), payload,
                      offsetof(Config, wFaultToleranceMode), 1);
    identify.copyFrom(offsetof(_IDENTIFY_LOGICAL_DRIVE, qwBigBlocksInLogicalDrive), payload,
                      offsetof(Config, qwBigBlocksInLogicalDrive), 8);
}

} // namespace

std::optional<uint16_t> CachedOstrelDataDriveCount(uint16_t m, uint16_t d, uint16_t x, uint16_t g)
{
    const bool distributed = x == 2;
    switch (m) {
    case 1:
        return static_cast<uint16_t>(d - 1);
    case 2:
        return static_cast<uint16_t>(d / 2);
    case 3:
        if (distributed)
            return static_cast<uint16_t>(d - 1);
        // With d = 12 and g = 3 this gives 12 - 4 = 8; mode 5 below takes the quotient off twice
        // and gives 4.
        return g == 0 ? std::nullopt : std::optional<uint16_t>(static_cast<uint16_t>(d - d / g));
    case 4:
        return static_cast<uint16_t>(d / 2 - 1);
    case 5:
        if (distributed)
            return static_cast<uint16_t>(d - 2);
        return g == 0 ? std::nullopt : std::optional<uint16_t>(static_cast<uint16_t>(d - 2 * (d / g)));
    default:
        return d;
    }
}

bool CachedOstrelRecomputeGeometry(PayloadBytes configuration)
{
    if (!configuration.holds(0, kSimulatedBytes))
        return false;
    const std::optional<uint16_t> dataDrives =
        CachedOstrelDataDriveCount(configuration.number(offsetof(Config, wFaultToleranceMode), 2),
                                   configuration.number(offsetof(Config, wAssignedDrives), 2),
                                   configuration.byte(offsetof(Config, bDataDistributionMode)),
                                   configuration.byte(offsetof(Config, bNumberOfParityGroups)));
    const uint64_t stripe = configuration.number(offsetof(Config, wDistribution), 2);
    // Both values are divisors below, so a zero must stop here, before anything is written.
    if (!dataDrives || *dataDrives == 0 || stripe == 0)
        return false;
    const bool big = configuration.number(kMaxCylinders, 2) == kBigGeometry;
    // The product fits 32 bits: even 255 * 255 * 65534 is below 2^32. Big geometry stores the
    // largest 32-bit value here and takes the real size from the 64-bit field.
    const uint32_t blocksOnVolume =
        big ? 0xFFFFFFFF
            : static_cast<uint32_t>(configuration.byte(kMaxHeads) * configuration.byte(kSectorsPerTrack) *
                                    configuration.number(kMaxCylinders, 2));
    const uint64_t blocks = big ? configuration.number(offsetof(Config, qwBigBlocksInLogicalDrive), 8) : blocksOnVolume;
    const uint64_t perStripeRow = stripe * *dataDrives;
    // With stripe 128 and 3 data drives, 800 blocks hold 6 full stripes, which fill 2 rows, so the
    // result is 2 * 128 plus the 32 left over, 288. 1000 blocks hold 7 full stripes, which end
    // inside a row, so the count goes up to 3 rows, 384.
    const uint64_t blocksPerDrive = (blocks / stripe) % *dataDrives == 0
                                        ? stripe * (blocks / perStripeRow) + blocks % stripe
                                        : stripe * (blocks / perStripeRow + 1);
    configuration.setNumber(offsetof(Config, dwBlocksOnVolume), 4, blocksOnVolume);
    if (!big)
        configuration.setNumber(offsetof(Config, qwBigBlocksInLogicalDrive), 8, 0);
    configuration.setNumber(offsetof(Config, dwBlocksPerDrive), 4, static_cast<uint32_t>(blocksPerDrive));
    return true;
}

void CachedOstrelUpdateDriveFlags(_CACHE_STATE &state, const PayloadBytes &oldConfiguration,
                                  const PayloadBytes &newConfiguration)
{
    uint16_t drives = newConfiguration.number(offsetof(Config, wMaximumPhysicalDevicesSupported), 2);
    if (drives == 0)
        drives = kLegacyDrives;
    // Not below the 16 legacy bytes; 200 drives need 25. With few drives the loop also visits
    // positions that are zero in both maps and skips them as unchanged.
    const std::size_t mapBytes = std::max<std::size_t>(kLegacyMapBytes, (std::size_t{drives} + 7) / 8);
    const bool extended = drives > kLegacyDrives &&
                          newConfiguration.number(offsetof(Config, wOffsetToExtendedDriveAssignmentMap), 2) != 0 &&
                          newConfiguration.number(offsetof(Config, wOffsetToExtendedSpareAssignmentMap), 2) != 0;
    const Roles now = rolesOf(newConfiguration, drives, extended, mapBytes);
    // The old configuration is read with the new one's drive count, so both maps have the same
    // size and compare bit by bit.
    const Roles before = rolesOf(oldConfiguration, drives, extended, mapBytes);
    const bool fromZero = CachedOstrelDrivesNumberedFromZero(state);
    auto &reads = state.bmicReads.live;
    for (std::size_t position = 0; position < 8 * mapBytes; ++position) {
        const bool data = isSet(now.data, position);
        const bool spare = isSet(now.spare, position);
        if (data == isSet(before.data, position) && spare == isSet(before.spare, position))
            continue;
        // Position 5 is drive 5 when numbering starts at zero and drive 133 otherwise.
        const uint32_t drive = static_cast<uint32_t>(fromZero ? position : position + kLegacyDrives);
        const auto found = reads.find(identifyPhysicalDriveKey(state, drive));
        if (found == reads.end())
            continue;
        PayloadBytes identify(found->second.data);
        const std::size_t flags = offsetof(_PHYSICAL_DRIVE_STATUS, bMoreDeviceFlags);
        // Both role bits are cleared before the new ones are set, so a drive that turns from spare
        // to data loses its spare bit; the other flags keep their value.
        uint8_t value = identify.byte(flags) & ~(kDataDriveFlag | kSpareDriveFlag);
        value |= (data ? kDataDriveFlag : 0) | (spare ? kSpareDriveFlag : 0);
        identify.setNumber(flags, 1, value);
    }
}

bool CachedOstrelDrivesNumberedFromZero(const _CACHE_STATE &state)
{
    const auto found = state.bmicReads.live.find(bmicKey(CacheOpcode::IdentifyController, 0, 0));
    const std::size_t flags = offsetof(_IDENTIFY_CONTROLLER, bMoreControllerFlags);
    // A reply too short to reach the flag byte counts like none.
    if (found == state.bmicReads.live.end() || found->second.data.size() <= flags)
        return true;
    return (found->second.data[flags] & kNumberedFromZeroFlag) != 0;
}

bool CachedOstrelIsRemoteObject(const _CACHE_STATE &state)
{
    return state.propertyReads.live.contains(static_cast<int32_t>(OSTREL_INFO_REMOTE_DEVICE));
}

void CachedOstrelSimulateConfigurationChange(_CACHE_STATE &state, uint32_t parameter, uint16_t index,
                                             PayloadBytes payload)
{
    const auto found =
        state.bmicReads.live.find(bmicKey(CacheOpcode::SenseLogicalDriveConfiguration, parameter, index));
    if (found == state.bmicReads.live.end())
        return;
    const PayloadBytes old(found->second.data);
    // The old length is tested first because the recomputation already edits the caller's payload.
    if (!old.holds(0, kSimulatedBytes) || !CachedOstrelRecomputeGeometry(payload))
        return;
    // This must come before the record is replaced: old is a view of the recorded bytes, not a
    // copy, and the assignment below would take away the roles to compare with.
    CachedOstrelUpdateDriveFlags(state, old, payload);
    found->second.data = payload.copy();
    patchIdentifyLogicalDrive(state, parameter, index, payload);
}
