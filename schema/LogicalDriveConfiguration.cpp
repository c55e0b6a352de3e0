/*
 * Works out the numbers that go into a logical drive's configuration record: data drive count,
 * stripe limit, usable size, geometry table, configuration mode, data offset and signature.
 * ChooseConfigMode reads a record that is already filled in and asks NeedsLargeDriveAddressing,
 * which decodes the RAID level, takes the data drive count from a rule table and derives the
 * blocks per drive. SetDataOffset and GetPhysicalDriveBlocks are writer and reader of one
 * convention for offsets beyond 32 bits. No state is kept here between calls; results go into the
 * record, an output reference or the return value.
 */
#include "schema/LogicalDrive.h"

#include "commands/ControllerCommand.h"
#include "commands/FieldMaps.h"
#include "commands/ReadCommandTraits.h"
#include "core/DeviceFinder.h"
#include "foundation/Clock.h"
#include "foundation/Time.h"
#include "operations/common/ControllerVocabulary.h"
#include "operations/common/Vocabulary.h"
#include "operations/discovery/switches/CapabilityMask.h"
#include "schema/FindController.h"
#include "schema/Vocabulary.h"

#include <algorithm>
#include <chrono>
#include <iterator>

namespace Schema {

namespace {

// Has two roles: the upper limit of a 32-bit block count, and the marker in a 32-bit record field
// that the real value is in its 64-bit partner.
constexpr uint64_t kLargestBlocks32 = 0xFFFFFFFFull;
// Both geometry limits are cylinders * heads * sectors: 65535 * 255 * 32 = 534765600, and
// 1052819775 with 63 sectors. They have to change together with kHeads and kMostCylinders.
constexpr uint64_t kGeometryBlocks32 = 534765600ull;
constexpr uint64_t kGeometryBlocks63 = 1052819775ull;
constexpr uint64_t kHeads = 255;
constexpr uint64_t kMostCylinders = 65535;
constexpr unsigned short kStripeWithoutLimits = 512;

// Controllers that report no stripe limits and keep the caller's default.
const char *const kDefaultStripeControllers[] = {
    ATTR_VALUE_CONTROLLER_NAME_FENZOR,     ATTR_VALUE_CONTROLLER_NAME_ZANDLE,    ATTR_VALUE_CONTROLLER_NAME_TOBRENN,
    ATTR_VALUE_CONTROLLER_NAME_WENDRIX,    ATTR_VALUE_CONTROLLER_NAME_QUEN_DARO, ATTR_VALUE_CONTROLLER_NAME_OSSA_TREL,
    ATTR_VALUE_CONTROLLER_NAME_STROVAN,    ATTR_VALUE_CONTROLLER_NAME_DRAVITH,   ATTR_VALUE_CONTROLLER_NAME_JEXEN,
    ATTR_VALUE_CONTROLLER_NAME_DOLVANE_CL, ATTR_VALUE_CONTROLLER_NAME_HALQUIN,   ATTR_VALUE_CONTROLLER_NAME_DOLVANE_EL,
};

// The first array controller at or below the device's controlling device.
Core::DevicePtr arrayControllerOf(Core::Device &device)
{
    Core::DevicePtr controlling = FindController(device.GetSharedThis());
    // Without a controlling device there is nothing to search below, so the empty pointer goes
    // back and callers have to test for it.
    if (controlling.get() == nullptr)
        return controlling;
    Core::DeviceFinder finder(controlling);
    finder.AddAttribute(Core::Attribute(ATTR_NAME_TYPE, Core::AttributeValue(ATTR_VALUE_TYPE_ARRAY_CONTROLLER)));
    return finder.FindFirst(Core::DeviceFinder::SCOPE_DESCENDANTS);
}

bool supportsDrivesOver2TiB(Core::Device &device)
{
    // A device without an array controller counts as unsupported, which keeps callers on the
    // 32-bit fields.
    Core::DevicePtr controller = arrayControllerOf(device);
    return controller.get() != nullptr &&
           controller->HasPrivateAttributeValue(ATTR_NAME_GREATER_THAN_2TIB_PHYSICAL_DRIVES_SUPPORTED,
                                                ATTR_VALUE_GREATER_THAN_2TIB_PHYSICAL_DRIVES_SUPPORTED_TRUE);
}

// The arithmetic of one RAID level, with n the number of drives and g the number of parity groups.
// Where writesOnlyWhenValid is set, valid has to hold before dataDrives is called, since n - g and
// n - 2 * g wrap around when there are too few drives.
struct DataDriveRule {
    const char *level;
    bool (*valid)(unsigned n, unsigned g);
    unsigned (*dataDrives)(unsigned n, unsigned g);
    // Striped parity groups count their data drives only for a valid count.
    bool writesOnlyWhenValid;
};

// The parity group rules test g >= 2 before n % g, so a group count of zero never divides. RAID 50
// with 6 drives in 2 groups is valid at 3 drives each and has 6 - 2 = 4 data drives; RAID 60 with
// 8 drives in 2 groups has 8 - 4 = 4.
const DataDriveRule kDataDriveRules[] = {
    {ATTR_VALUE_RAID_0, [](unsigned n, unsigned) { return n >= 1; }, [](unsigned n, unsigned) { return n; }, false},
    {ATTR_VALUE_RAID_1, [](unsigned n, unsigned) { return n == 2; }, [](unsigned n, unsigned) { return n / 2; }, false},
    {ATTR_VALUE_RAID_1JMV, [](unsigned n, unsigned) { return n == 3; }, [](unsigned n, unsigned) { return n / 3; },
     false},
    {ATTR_VALUE_RAID_10, [](unsigned n, unsigned) { return n >= 4 && n % 2 == 0; },
     [](unsigned n, unsigned) { return n / 2; }, false},
    {ATTR_VALUE_RAID_10JMV, [](unsigned n, unsigned) { return n >= 6 && n % 3 == 0; },
     [](unsigned n, unsigned) { return n / 3; }, false},
    {ATTR_VALUE_RAID_4, [](unsigned n, unsigned) { return n >= 3; }, [](unsigned n, unsigned) { return n - 1; }, false},
    {ATTR_VALUE_RAID_5, [](unsigned n, unsigned) { return n >= 3; }, [](unsigned n, unsigned) { return n - 1; }, false},
    {ATTR_VALUE_RAID_50, [](unsigned n, unsigned g) { return n >= 6 && g >= 2 && n % g == 0 && n / g >= 3; },
     [](unsigned n, unsigned g) { return n - g; }, true},
    {ATTR_VALUE_RAID_51, [](unsigned n, unsigned) { return n >= 6 && n % 2 == 0; },
     [](unsigned n, unsigned) { return n / 2 - 1; }, false},
    {ATTR_VALUE_RAID_6, [](unsigned n, unsigned) { return n >= 4; }, [](unsigned n, unsigned) { return n - 2; }, false},
    {ATTR_VALUE_RAID_60, [](unsigned n, unsigned g) { return n >= 8 && g >= 2 && n % g == 0 && n / g >= 4; },
     [](unsigned n, unsigned g) { return n - 2 * g; }, true},
    {ATTR_VALUE_RAID_61, [](unsigned n, unsigned) { return n >= 8 && n % 2 == 0; },
     [](unsigned n, unsigned) { return n / 2 - 2; }, false},
};

// The per-drive blocks of a configuration, on whole stripes of each data drive. Without a stripe
// or a data drive to spread over, the whole size lands on one drive: the largest it can be.
uint64_t blocksPerDataDrive(uint64_t total, uint64_t stripe, uint64_t dataDrives)
{
    if (stripe == 0 || dataDrives == 0)
        return total;
    // If the full stripes divide evenly, the partial stripe is added to one drive's share: 800
    // blocks with stripe 128 on 3 drives are 6 stripes, so 2 * 128 + 32 = 288.
    if ((total / stripe) % dataDrives == 0)
        return stripe * (total / (stripe * dataDrives)) + total % stripe;
    // Otherwise some drive holds one stripe more, and that fullest drive counts: 1000 blocks are 7
    // full stripes on 3 drives, so (2 + 1) * 128 = 384.
    return stripe * (total / (stripe * dataDrives) + 1);
}

uint64_t totalBlocks(const _LOGICAL_DRIVE_CONFIG &configuration)
{
    const _DRIVE_PARAM_TABLE &table = configuration.logicalDriveParamTable;
    // 0xFFFF cylinders is a marker here, not a count: the size then comes from the 64-bit field.
    if (table.wMaxCylinders == 0xFFFF)
        return configuration.qwBigBlocksInLogicalDrive;
    // The first factor is widened so that the whole product is computed in 64 bits.
    return uint64_t{table.bMaxHeads} * table.bSectorsPerTrack * uint16_t{table.wMaxCylinders};
}

// The first test that holds decides, so their order is the priority: a record with more than
// 0xFFFFFFFF blocks and two spares gets 9, not 7. Moving a test changes the mode of records that
// meet several of them.
unsigned char configMode(BMICDevice &facet, Common::copy_ptr<_LOGICAL_DRIVE_CONFIG> &configuration, bool alignment)
{
    const _LOGICAL_DRIVE_CONFIG &record = *configuration;
    const uint64_t bigBlocks = record.qwBigBlocksInLogicalDrive;
    // Three conditions must agree: the global switch, the caller's flag and a nonzero alignment in
    // the record.
    if (CapabilityMask::IsLDAlignmentEnabled() && alignment && record.bLogicalDriveAlignment != 0)
        return 11;
    if (LogicalDrive::NeedsLargeDriveAddressing(facet, configuration))
        return 10;
    if (bigBlocks > kLargestBlocks32)
        return 9;
    if (record.logicalDriveParamTable.bSectorsPerTrack == 32 && record.logicalDriveParamTable.wMaxCylinders == 0xFFFF &&
        bigBlocks != 0)
        return 8;
    if (SpareAssignmentMap(facet, configuration).Count() >= 2)
        return 7;
    if (bigBlocks != 0)
        return 5;
    return 4;
}

} // namespace

// Returns whether the drive count suits the level, but dataDrives can be written even when the
// answer is false: RAID 5 with 2 drives gives 1 and false. An unknown level, or an invalid RAID 50
// or 60, leaves it untouched, so a caller that ignores the result must initialise it.
bool LogicalDrive::GetDataDriveCount(const Common::string &raidLevel, const unsigned short &driveCount,
                                     const unsigned char &parityGroups, unsigned short &dataDrives)
{
    const auto rule = std::find_if(std::begin(kDataDriveRules), std::end(kDataDriveRules),
                                   [&](const DataDriveRule &candidate) { return raidLevel == candidate.level; });
    if (rule == std::end(kDataDriveRules))
        return false;
    const bool valid = rule->valid(driveCount, parityGroups);
    if (valid || !rule->writesOnlyWhenValid)
        dataDrives = static_cast<unsigned short>(rule->dataDrives(driveCount, parityGroups));
    return valid;
}

// Falls back in steps: no controller with a BMIC facet gives the caller's default, a failed
// identify gives no value, and a reported limit wins. Only a controller that reports zero for both
// limits is judged by its name.
std::optional<unsigned short> LogicalDrive::GetMaxStripeSize(Core::Device &device,
                                                             const unsigned short &defaultStripeSize)
{
    Core::DevicePtr controller = arrayControllerOf(device);
    // Casting a null pointer gives null, so a missing controller and one without the facet leave
    // by the same exit. The facet is part of the controller object, so controller has to stay in
    // scope while it is used.
    auto *facet = dynamic_cast<BMICDevice *>(controller.get());
    if (facet == nullptr)
        return defaultStripeSize;
    // The reply starts zero-filled: a failed identify would read as a controller without limits.
    SenseControllerCommand<IdentifyControllerTrait> identify(0, 0);
    if (!identify.execute(*facet))
        return std::nullopt;
    const unsigned short stripe = std::max<unsigned short>(identify.payload()->wMaximumRAID45StripeSize,
                                                           identify.payload()->wMaximumRAID6StripeSize);
    if (stripe > 0)
        return stripe;
    const Common::string name = controller->GetAttribute(ATTR_NAME_CONTROLLER_NAME);
    const bool keepsDefault = std::any_of(std::begin(kDefaultStripeControllers), std::end(kDefaultStripeControllers),
                                          [&](const char *known) { return name == known; });
    return keepsDefault ? defaultStripeSize : kStripeWithoutLimits;
}

// Turns raw blocks spread over all the drives into usable blocks. For 1000000 blocks on 4 drives,
// 3 of them for data, with stripe 128, each drive has 250000 with 16 left over, so size is 3 *
// 249984 + 16 = 749968. With 32 sectors that is cut to 91 cylinders of 8160 blocks, 742560.
void LogicalDrive::ComputeSize(const bool &largeDrives, const bool &geometryFree, const uint64_t &requestedBlocks,
                               const unsigned char &sectorsPerTrack, const unsigned short &stripeSize,
                               const unsigned short &driveCount, const unsigned short &dataDrives, uint64_t &size,
                               const bool &clamp)
{
    // No drives give no space; without a stripe nothing is left over past whole stripes.
    const uint64_t perDrive = driveCount == 0 ? 0 : requestedBlocks / driveCount;
    const uint64_t remainder = stripeSize == 0 ? 0 : perDrive % stripeSize;
    size = uint64_t{dataDrives} * (perDrive - remainder) + remainder;
    const uint64_t sectors = sectorsPerTrack;
    // Integer division drops the partial cylinder. A size at or above the limit skips this step.
    if ((sectors == 32 && size < kGeometryBlocks32) || (sectors == 63 && size < kGeometryBlocks63))
        size = size / (sectors * kHeads) * kHeads * sectors;
    if (largeDrives)
        return;
    size = std::min(size, kLargestBlocks32);
    // With geometry in force clamp is not consulted: the sector count itself sets the limit, and a
    // count of zero makes size zero.
    if (!geometryFree) {
        size = std::min(size, sectors * kMostCylinders * kHeads);
        return;
    }
    if (!clamp)
        return;
    if (sectors == 32)
        size = std::min(size, kGeometryBlocks32);
    if (sectors == 63)
        size = std::min(size, kGeometryBlocks63);
}

// The checksum covers each byte before bChecksum, including those not set here, so the caller's
// values there must be final before the call. A later change to a covered field calls for building
// the table again.
_DRIVE_PARAM_TABLE &LogicalDrive::BuildDriveParameterTable(_DRIVE_PARAM_TABLE &table, const unsigned char &heads,
                                                           const unsigned char &sectorsPerTrack,
                                                           const unsigned short &cylinders)
{
    table.bMaxHeads = heads;
    table.bSectorsPerTrack = sectorsPerTrack;
    table.wMaxCylinders = cylinders;
    table.wLandingZone = cylinders;
    table.bDriveControl = heads <= 8 ? 0 : 8;
    table.wPreCompCylinder = 0xFFFF;
    // A byte sum does not depend on the order of a word's bytes.
    const auto *bytes = reinterpret_cast<const unsigned char *>(&table);
    unsigned char sum = 0;
    for (size_t i = 0; i < offsetof(_DRIVE_PARAM_TABLE, bChecksum); ++i)
        sum = static_cast<unsigned char>(sum + bytes[i]);
    // Storing the negated sum makes the covered bytes and the checksum add up to 0 modulo 256: a
    // sum of 0x30 stores 0xD0.
    table.bChecksum = static_cast<unsigned char>(-sum);
    return table;
}

// The record must already hold its sizes, geometry, alignment, fault tolerance and drive maps,
// because the mode is derived from them.
void LogicalDrive::ChooseConfigMode(BMICDevice &facet, Common::copy_ptr<_LOGICAL_DRIVE_CONFIG> &configuration,
                                    const bool &alignment)
{
    configuration->bGUIMajorVer = 0;
    configuration->bGUIMinorVer = 0;
    configuration->bGUIOptions = 8;
    configuration->bConfigModMajorVer = configMode(facet, configuration, alignment);
}

bool LogicalDrive::NeedsLargeDriveAddressing(BMICDevice &facet,
                                             const Common::copy_ptr<_LOGICAL_DRIVE_CONFIG> &configuration)
{
    const _LOGICAL_DRIVE_CONFIG &record = *configuration;
    const auto driveCount = static_cast<unsigned short>(DriveAssignmentMap(facet, configuration).Count());
    const Common::string level = DecodeRaidLevel(static_cast<unsigned char>(record.wFaultToleranceMode & 0xFF),
                                                 record.bDataDistributionMode, record.wDrivesConsumedForFaultTolerance);
    unsigned short dataDrives = 0;
    // The return value is not needed: an unknown level leaves dataDrives at 0, and
    // blocksPerDataDrive then answers with the whole size, the upper bound.
    GetDataDriveCount(level, driveCount, record.bNumberOfParityGroups, dataDrives);
    const uint64_t perDrive = blocksPerDataDrive(totalBlocks(record), uint16_t{record.wDistribution}, dataDrives);
    return uint64_t{record.qwExtendedOffsetToData} > kLargestBlocks32 || perDrive > kLargestBlocks32;
}

// Returns false, with the record unchanged, when the offset needs more than 32 bits and the
// controller does not support that.
bool LogicalDrive::SetDataOffset(Core::Device &device, Common::copy_ptr<_LOGICAL_DRIVE_CONFIG> &configuration,
                                 const uint64_t &dataOffset)
{
    // Where drives over 2 TiB are supported, the largest 32-bit value marks an offset held in the
    // 64-bit field: the offset equal to it goes there too, or the reader would take the 64-bit
    // field's old value.
    const bool wide = supportsDrivesOver2TiB(device);
    if (dataOffset < kLargestBlocks32 || (dataOffset == kLargestBlocks32 && !wide)) {
        configuration->dwDataOffset = static_cast<uint32_t>(dataOffset);
        return true;
    }
    // An offset past the 32-bit field would be cut to its low bits and point into other data.
    if (!wide)
        return false;
    // Marker and 64-bit value are written as a pair, since GetPhysicalDriveBlocks reads the second
    // only when it finds the first. An offset of 0x100000000 is stored as 0xFFFFFFFF here and in
    // full below.
    configuration->dwDataOffset = static_cast<uint32_t>(kLargestBlocks32);
    configuration->qwExtendedOffsetToData = dataOffset;
    return true;
}

void LogicalDrive::GetPhysicalDriveBlocks(Core::Device &device,
                                          const Common::copy_ptr<_LOGICAL_DRIVE_CONFIG> &configuration,
                                          uint64_t &dataOffset, uint64_t &blocksPerDrive)
{
    const _LOGICAL_DRIVE_CONFIG &record = *configuration;
    dataOffset = record.dwDataOffset;
    blocksPerDrive = record.dwBlocksPerDrive;
    // Without that support 0xFFFFFFFF is an ordinary value, so the 32-bit fields stand as read.
    if (!supportsDrivesOver2TiB(device))
        return;
    if (dataOffset == kLargestBlocks32)
        dataOffset = record.qwExtendedOffsetToData;
    if (blocksPerDrive == kLargestBlocks32)
        blocksPerDrive = record.qwExtendedBlocksPerDrive;
}

// Packs the local date and time into 32 bits, so two calls within the same second give the same
// signature.
void LogicalDrive::MakeSignature(uint32_t &signature)
{
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(Common::Clock::current().now().time_since_epoch()).count();
    const std::tm local = Common::time::toLocalTime(seconds);
    const auto date =
        static_cast<uint16_t>(((local.tm_year - 80) << 9) + ((local.tm_mon & 0xF) << 5) + (local.tm_mday & 0x1F));
    const auto time =
        static_cast<uint16_t>((local.tm_hour << 11) + ((local.tm_min & 0x3F) << 5) + (local.tm_sec & 0x1F));
    // The mask drops the top four bits of the date and the OR puts 0xA there: date 0x5845 and time
    // 0x529E give 0x5845529F after the increment, and 0xA845529F in the end.
    signature = ((((uint32_t{date} << 16) + time) + 1) & 0x0FFFFFFF) | 0xA0000000;
}

} // namespace Schema
