/*
 * Answers the logical-drive senses sent to a simulated controller and the identification INQUIRY
 * sent to a logical drive itself. The controller senses pass through forLogicalDrive, which turns
 * the number in the request into a model before the command's responder runs; the INQUIRY reads
 * the model of its own device. Identify, status and configuration fill a payload record from the
 * model, and for a large controller the last two append areas sized by its physical drives. The
 * status sense alone changes the model: after its reply it moves a pending transformation one step
 * on.
 */
#include "platform/ostrel/LogicalDriveReplies.h"

#include "platform/ostrel/CreatedLogicalDrive.h"

#include "commands/payloads/IdentifyLogicalDrive.h"
#include "commands/payloads/LogicalDriveConfig.h"
#include "commands/payloads/LogicalDriveStatus.h"
#include "platform/ostrel/PayloadFields.h"
#include "platform/ostrel/ReplyBuffer.h"

#include <cstddef>
#include <cstring>
#include <functional>

namespace OstrelSim {
namespace {

using PayloadFields::driveMap;
using PayloadFields::extendedMapBytes;
using PayloadFields::putBytes;
using PayloadFields::putLegacyDriveMap;
using PayloadFields::putText;

constexpr uint8_t kIdentifyLogicalDrive = 0x10;
// Shares the value 0x12 with kInquiry; the request family they are registered under keeps the two
// apart.
constexpr uint8_t kSenseLogicalDriveStatus = 0x12;
constexpr uint8_t kSenseLogicalDriveConfiguration = 0x50;
constexpr uint8_t kSenseOriginalLogicalDriveConfiguration = 0x55;
constexpr uint8_t kOriginalConfigurationExists = 0x02;
constexpr uint8_t kStripeSizeLockUp = 0x01;
constexpr uint8_t kBigLogicalDrive = 0x01;
constexpr uint8_t kMirrorDrivePairInfo = 0x5D;
constexpr uint8_t kStripedDistribution = 2;
constexpr uint8_t kParityGroupDistribution = 7;
constexpr std::size_t kGroupingEntries = 512;
constexpr uint8_t kInquiry = 0x12;
constexpr uint8_t kVitalProductData = 0x01;
constexpr uint8_t kIdentificationPage = 0x83;
constexpr uint8_t kBinaryCodeSet = 0x01;
constexpr uint8_t kNaaIdentifier = 0x03;
constexpr uint8_t kVendorIdentifier = 0x00;

using LogicalDriveResponder = void (*)(Exchange &, const ControllerModel &, LogicalDriveModel &);

// Finds the addressed logical drive before the command's own responder runs. With `freeNumbers`,
// a local number that no drive has held answers as a drive without drives, as the number of a
// deleted one does; a remote or detached drive's number has nothing to answer.
Responder forLogicalDrive(LogicalDriveResponder respond, bool freeNumbers = false)
{
    // Captures by value, because the responder stays in the table long after this call has
    // returned. A deleted drive that the controller still finds goes to the command's responder
    // like any other.
    return [respond, freeNumbers](Exchange &exchange) {
        const ControllerModel &controller = *exchange.device().controller;
        const uint16_t number = exchange.request().index;
        const Device *drive = controller.logicalDrive(number);
        if (drive != nullptr) {
            respond(exchange, controller, *drive->logicalDrive);
            return;
        }
        // A free number must also lie below the controller's limit: with maxLogicalDrives 64,
        // number 63 can answer and 64 is refused.
        if (!freeNumbers || number >= controller.maxLogicalDrives || !numberNeverUsed(exchange.device(), number)) {
            exchange.refuseField();
            return;
        }
        LogicalDriveModel free;
        free.number = number;
        free.deleted = true;
        respond(exchange, controller, free);
    };
}

// Clamps instead of cutting off the high bits: 0x100000001 blocks become 0xFFFFFFFF, where a plain
// cast would report 1.
uint32_t blocks32(uint64_t blocks)
{
    return static_cast<uint32_t>(std::min<uint64_t>(blocks, UINT32_MAX));
}

// A count that does not fit its 32-bit field says so there and stands in full in the wide one.
void putWide(Payload::DWord &narrow, Payload::QWord &wide, uint64_t value)
{
    narrow = blocks32(value);
    // Includes UINT32_MAX itself, since a narrow field of all ones is the mark that sends the
    // reader to the wide one. Below it the wide field is left as it was.
    if (value >= UINT32_MAX)
        wide = value;
}

// The big-drive count is filled only for a drive whose size does not fit 32 bits.
uint64_t bigBlocks(uint64_t blocks)
{
    // Uses the same limit as blocks32, so a drive of 0xFFFFFFFE blocks gives 0 here and one of
    // 0xFFFFFFFF gives its full count.
    return blocks >= UINT32_MAX ? blocks : 0;
}

// A drive whose size travels in the 64-bit field, flagged by bit 0 of its property byte: one
// written so, described so, or too large for the 32-bit count. Writing its configuration back as
// sensed keeps its size.
bool carriesBigSize(const LogicalDriveModel &drive)
{
    return drive.layout.bigDrive || drive.blocks >= UINT32_MAX;
}

// Lays the model's layout over the record. It must run after the caller has assigned
// bConfigurationFlags, because it only adds a bit to them.
void putLayout(_LOGICAL_DRIVE_CONFIG &reply, const LogicalDriveModel &drive)
{
    const LogicalDriveLayout &layout = drive.layout;
    reply.dwSignature = layout.signature;
    reply.dwOtherVolumeSignature = layout.otherSignature;
    reply.wDistribution = layout.stripeSize;
    reply.logicalDriveParamTable.wMaxCylinders = layout.cylinders;
    reply.logicalDriveParamTable.bMaxHeads = layout.heads;
    reply.logicalDriveParamTable.bSectorsPerTrack = layout.sectors;
    reply.bParityDistributionMode = layout.parityDistribution;
    reply.bParityShiftFactor = layout.parityShift;
    reply.bBIOSDisableFlag = layout.biosFlags;
    reply.bLogicalDriveProperty = carriesBigSize(drive) ? kBigLogicalDrive : 0;
    reply.bLogicalDriveAlignment = layout.alignment;
    // Keeps the flag for an original configuration that sendConfiguration has already put there; a
    // plain assignment would clear it.
    reply.bConfigurationFlags = reply.bConfigurationFlags | (layout.stripeLockUp ? kStripeSizeLockUp : 0);
    putWide(reply.dwDataOffset, reply.qwExtendedOffsetToData, layout.dataOffset);
    putWide(reply.dwBlocksPerDrive, reply.qwExtendedBlocksPerDrive, drive.blocksPerDrive());
}

// Copies the recovery and spare state into the fixed record. The blocks left stand in full in the
// 64-bit field for small counts too, unlike the fields that putWide fills.
void putState(_LOGICAL_DRIVE_STATUS &reply, const LogicalDriveModel &drive)
{
    const LogicalDriveState &state = drive.state;
    reply.bUnitFlags = state.unitFlags;
    reply.dwBlocksLeftToRecover = blocks32(state.blocksLeft);
    reply.qwBigBlocksLeftToRecover = state.blocksLeft;
    reply.bSpareStatus = state.spareStatus;
    for (const auto &[spare, element] : state.spareToReplace) {
        // The fixed map has one byte for each spare, indexed by drive number. Spares beyond its
        // end are left out here, and elements keep their low 8 bits; spareToReplaceWords has room
        // for 16.
        if (spare < sizeof reply.pbBigSpareToReplaceMap)
            reply.pbBigSpareToReplaceMap[spare] = static_cast<uint8_t>(element);
    }
    reply.bBigDriveRebuilding = state.rebuildingDrive;
    reply.wExtendedDriveRebuilding = state.extendedRebuildingDrive;
    reply.bMediaExchanged = state.mediaExchanged;
    reply.bExpandFailure = state.expandFailure;
    reply.bRedundantCablingFlags = state.cablingFlags;
}

// One 16-bit spare-to-replace element per physical drive.
std::vector<uint8_t> spareToReplaceWords(const LogicalDriveState &state, uint16_t drives)
{
    // Starts as zeros, so a drive with no element reads 0. The low byte comes first: spare 3 with
    // element 0x0102 puts 0x02 in byte 6 and 0x01 in byte 7.
    std::vector<uint8_t> words(2u * drives);
    for (const auto &[spare, element] : state.spareToReplace) {
        if (spare >= drives)
            continue;
        words[2u * spare] = static_cast<uint8_t>(element);
        words[2u * spare + 1] = static_cast<uint8_t>(element >> 8);
    }
    return words;
}

// One byte per physical drive, indexed by drive number; a drive without an entry reads 0, and
// entries past the controller's drive count are dropped.
std::vector<uint8_t> rebuildPercentages(const LogicalDriveState &state, uint16_t drives)
{
    std::vector<uint8_t> percentages(drives);
    for (const auto &[drive, percent] : state.rebuildPercent) {
        if (drive < drives)
            percentages[drive] = percent;
    }
    return percentages;
}

void identifyLogicalDrive(Exchange &exchange, const ControllerModel &, LogicalDriveModel &drive)
{
    _IDENTIFY_LOGICAL_DRIVE reply{};
    reply.wBlockSize = drive.blockSize;
    reply.dwBlocksOnVolume = blocks32(drive.blocks);
    reply.bFaultToleranceMode = static_cast<uint8_t>(drive.faultTolerance);
    reply.dwVolumeIdentifier = drive.volumeIdentifier;
    putText(reply.sVolumeLabel, drive.label);
    reply.qwBigBlocksInLogicalDrive = bigBlocks(drive.blocks);
    // Otherwise the field stays zero from the initialisation of the record, and the INQUIRY below
    // is where the identifier can still be read.
    if (drive.identifyReportsIdentifier)
        putBytes(reply.bPage83Identifier, drive.identifier);
    exchange.sendRecord(reply);
}

void senseLogicalDriveStatus(Exchange &exchange, const ControllerModel &controller, LogicalDriveModel &drive)
{
    _LOGICAL_DRIVE_STATUS reply{};
    // Takes the reported status rather than the stored one, so that a drive whose changed layout
    // is not yet in place shows as expanding.
    reply.bUnitStatus = drive.reportedStatus();
    putState(reply, drive);
    putLegacyDriveMap(reply.dwActiveSpareMap, reply.pbBigActiveSpareMap, drive.activeSpares);
    putLegacyDriveMap(reply.dwDriveFailureMap, reply.pbBigDriveFailureMap, drive.failedDrives);
    reply.wMaximumPhysicalDevicesSupported = controller.maxPhysicalDrives;
    reply.dwFixedStructureLength = sizeof reply;
    ReplyBuffer buffer(reply);
    if (controller.large()) {
        // The per-physical-drive maps and arrays, empty, in their extended sizes.
        uint16_t drives = controller.maxPhysicalDrives;
        // The zeroed map and words serve the areas the model holds nothing for: replacement
        // drives, replaced drives marked OK, redundant path failures and remap counts.
        std::vector<uint8_t> map(extendedMapBytes(drives));
        std::vector<uint8_t> words(2u * drives);
        buffer.appendAreas({{offsetof(_LOGICAL_DRIVE_STATUS, wOffsetToExtendedDriveFailureMap), 2,
                             driveMap(map.size(), drive.failedDrives)},
                            {offsetof(_LOGICAL_DRIVE_STATUS, wOffsetToExtendedReplacementDriveMap), 2, map},
                            {offsetof(_LOGICAL_DRIVE_STATUS, wOffsetToExtendedActiveSpareMap), 2,
                             driveMap(map.size(), drive.activeSpares)},
                            {offsetof(_LOGICAL_DRIVE_STATUS, wOffsetToExtendedReplacedMarkedOKMap), 2, map},
                            {offsetof(_LOGICAL_DRIVE_STATUS, wOffsetToExtendedSpareToReplaceMap), 2,
                             spareToReplaceWords(drive.state, drives)},
                            {offsetof(_LOGICAL_DRIVE_STATUS, wOffsetToExtendedRemapCount), 2, words},
                            {offsetof(_LOGICAL_DRIVE_STATUS, wOffsetToDriveRebuildPercentage), 2,
                             rebuildPercentages(drive.state, drives)},
                            {offsetof(_LOGICAL_DRIVE_STATUS, wOffsetToExtendedRedundantPathFailureMap), 2, map}});
    }
    exchange.sendData(buffer.finish(offsetof(_LOGICAL_DRIVE_STATUS, dwTotalStructureLength)));
    // Comes after the reply is sent, so that the reply shows the state before this step. Moving it
    // up would let a transformation end one sense early.
    drive.advanceTransformation();
}

// Lists the data drives in their configured order, 16 bits each with the low byte first: drives 5
// and 300 give 05 00 2C 01. The list has room for maxDrives entries whatever the drive holds; the
// rest stay zero.
std::vector<uint8_t> driveOrder(const LogicalDriveModel &drive, uint16_t maxDrives)
{
    std::vector<uint8_t> order(2u * maxDrives);
    for (std::size_t i = 0; i < drive.drives.size() && i < maxDrives; ++i) {
        order[2 * i] = static_cast<uint8_t>(drive.drives[i]);
        order[2 * i + 1] = static_cast<uint8_t>(drive.drives[i] >> 8);
    }
    return order;
}

// The configuration with the given data drives: the current one, or the one before a
// transformation.
void sendConfiguration(Exchange &exchange, const ControllerModel &controller, const LogicalDriveModel &drive,
                       const std::vector<uint16_t> &dataDrives)
{
    _LOGICAL_DRIVE_CONFIG reply{};
    // Starts from the last written record, so that fields not set below read back as they were
    // written. The size check covers a drive never written, whose record is empty and leaves the
    // reply zeroed.
    if (drive.writtenConfiguration.size() == sizeof reply)
        std::memcpy(&reply, drive.writtenConfiguration.data(), sizeof reply);
    // Spares count as physical drives but not as assigned ones: four data drives and one spare
    // give 5 and 4. An assigned count of 0 is also what applyConfiguration takes as a deleted
    // drive.
    reply.wPhysicalDrives = static_cast<uint16_t>(dataDrives.size() + drive.spares.size());
    reply.wAssignedDrives = static_cast<uint16_t>(dataDrives.size());
    // Assigned outright, so that flags from the written record do not survive. It depends on the
    // same list that senseOriginalLogicalDriveConfiguration tests, so the flag and that command
    // agree.
    reply.bConfigurationFlags = drive.originalDrives.empty() ? 0 : kOriginalConfigurationExists;
    reply.wFaultToleranceMode = drive.faultTolerance;
    reply.wDrivesConsumedForFaultTolerance = drive.drivesForFaultTolerance();
    // The mode has to match the group count, because applyConfiguration reads the count only under
    // the parity-group mode and otherwise takes it as 0.
    reply.bDataDistributionMode = drive.parityGroups != 0 ? kParityGroupDistribution : kStripedDistribution;
    reply.bNumberOfParityGroups = drive.parityGroups;
    // Filled under the same condition as the property bit in putLayout; writtenBlocks ignores this
    // field when that bit is clear.
    reply.qwBigBlocksInLogicalDrive = carriesBigSize(drive) ? drive.blocks : 0;
    reply.wBlockSize = drive.blockSize;
    putLegacyDriveMap(reply.dwDriveAssignmentMap, reply.pbBigDriveAssignmentMap, dataDrives);
    putLegacyDriveMap(reply.dwSpareAssignmentMap, reply.pbBigSpareAssignmentMap, drive.spares);
    reply.dwBlocksOnVolume = blocks32(drive.blocks);
    reply.wMaximumPhysicalDevicesSupported = controller.maxPhysicalDrives;
    reply.dwFixedStructureLength = sizeof reply;
    // Has to follow the assignment of the configuration flags above, to which it adds the stripe
    // lock-up bit.
    putLayout(reply, drive);
    ReplyBuffer buffer(reply);
    if (controller.large()) {
        std::size_t map = extendedMapBytes(controller.maxPhysicalDrives);
        buffer.appendAreas(
            {{offsetof(_LOGICAL_DRIVE_CONFIG, wOffsetToExtendedDriveAssignmentMap), 2, driveMap(map, dataDrives)},
             {offsetof(_LOGICAL_DRIVE_CONFIG, wOffsetToExtendedSpareAssignmentMap), 2, driveMap(map, drive.spares)},
             {offsetof(_LOGICAL_DRIVE_CONFIG, wOffsetToExtendedPhysicalDriveOrderList), 2,
              driveOrder(drive, controller.maxPhysicalDrives)}});
    }
    exchange.sendData(buffer.finish(offsetof(_LOGICAL_DRIVE_CONFIG, dwTotalStructureLength)));
}

void senseLogicalDriveConfiguration(Exchange &exchange, const ControllerModel &controller, LogicalDriveModel &drive)
{
    sendConfiguration(exchange, controller, drive, drive.drives);
}

// Answered only while the drive keeps its layout from before a transformation.
void senseOriginalLogicalDriveConfiguration(Exchange &exchange, const ControllerModel &controller,
                                            LogicalDriveModel &drive)
{
    // Refuses rather than sending a configuration without drives, which would read like that of a
    // deleted drive.
    if (drive.originalDrives.empty()) {
        exchange.refuseField();
        return;
    }
    sendConfiguration(exchange, controller, drive, drive.originalDrives);
}

// One 16-bit entry per physical-drive position, at the data drives' positions.
void mirrorDrivePairInfo(Exchange &exchange, const ControllerModel &, LogicalDriveModel &drive)
{
    // The reply has a fixed 1024 bytes, two for each of 512 positions. Positions that hold no data
    // drive of this logical drive stay zero.
    std::vector<uint8_t> reply(2 * kGroupingEntries);
    const std::vector<uint16_t> entries = drive.groupingEntries();
    for (std::size_t i = 0; i < drive.drives.size(); ++i) {
        // The entry is found by the drive's place in the list but stored by its number: if the
        // first data drive is number 10, entries[0] goes to bytes 20 and 21.
        const uint16_t position = drive.drives[i];
        if (position >= kGroupingEntries)
            continue;
        reply[2 * position] = static_cast<uint8_t>(entries[i]);
        reply[2 * position + 1] = static_cast<uint8_t>(entries[i] >> 8);
    }
    exchange.sendData(reply);
}

// INQUIRY of the device identification page: the drive's identifier as an NAA descriptor, then
// a 4-byte vendor descriptor of its number.
void inquiry(Exchange &exchange)
{
    std::span<const uint8_t> cdb = exchange.request().cdb;
    const LogicalDriveModel *drive = exchange.device().logicalDrive.get();
    // The length test comes before the CDB bytes are read. Standard inquiry data and other vital
    // product data pages are refused.
    if (drive == nullptr || cdb.size() < 6 || (cdb[1] & kVitalProductData) == 0 || cdb[2] != kIdentificationPage) {
        exchange.refuseField();
        return;
    }
    // The last byte is the page length, filled in once both descriptors are in place.
    std::vector<uint8_t> page = {0x00, kIdentificationPage, 0x00, 0x00};
    const std::vector<uint8_t> naa = {kBinaryCodeSet, kNaaIdentifier, 0x00,
                                      static_cast<uint8_t>(drive->identifier.size())};
    page.insert(page.end(), naa.begin(), naa.end());
    page.insert(page.end(), drive->identifier.begin(), drive->identifier.end());
    // The number stands with its high byte first, as SCSI fields do, unlike the low-byte-first
    // arrays of the controller senses: drive 0x0102 ends in 01 02.
    const std::vector<uint8_t> vendor = {kBinaryCodeSet,
                                         kVendorIdentifier,
                                         0x00,
                                         4,
                                         0,
                                         0,
                                         static_cast<uint8_t>(drive->number >> 8),
                                         static_cast<uint8_t>(drive->number)};
    page.insert(page.end(), vendor.begin(), vendor.end());
    // Counts what follows the 4-byte header: with a 16-byte identifier the page has 4 + 20 + 8 =
    // 32 bytes and this is 28. It is set before the cut below, so a caller with a short buffer
    // still learns the full length.
    page[3] = static_cast<uint8_t>(page.size() - 4);
    // The allocation length is big-endian: bytes 0x01 and 0x00 allow 256 bytes.
    const std::size_t allocation = static_cast<std::size_t>(cdb[3]) << 8 | cdb[4];
    if (page.size() > allocation)
        page.resize(allocation);
    exchange.sendData(page);
}

} // namespace

// Registers the INQUIRY for logical drives and the other commands for controllers and remote
// devices, which share the same responders.
void addLogicalDriveReplies(ResponderTable &table)
{
    table.add(DeviceKind::LogicalDrive, RequestFamily::Scsi, kInquiry, inquiry);
    const std::pair<uint8_t, LogicalDriveResponder> responders[] = {
        {kIdentifyLogicalDrive, identifyLogicalDrive},
        {kSenseLogicalDriveStatus, senseLogicalDriveStatus},
        {kSenseLogicalDriveConfiguration, senseLogicalDriveConfiguration},
        {kSenseOriginalLogicalDriveConfiguration, senseOriginalLogicalDriveConfiguration},
        {kMirrorDrivePairInfo, mirrorDrivePairInfo},
    };
    for (const auto &[opcode, respond] : responders) {
        // Just these two senses answer for a number never used, with a reply that shows no drives;
        // the others refuse it.
        const bool freeNumbers = opcode == kSenseLogicalDriveConfiguration || opcode == kSenseLogicalDriveStatus;
        for (DeviceKind kind : {DeviceKind::ArrayController, DeviceKind::RemoteDevice})
            table.add(kind, RequestFamily::Bmic, opcode, forLogicalDrive(respond, freeNumbers));
    }
}

} // namespace OstrelSim
