#include "platform/ostrel/LogicalDriveWrites.h"

#include "platform/ostrel/CreatedLogicalDrive.h"
#include "platform/ostrel/LogicalDriveRules.h"

#include "commands/payloads/LogicalDriveConfig.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <optional>

namespace OstrelSim {
namespace {

constexpr uint8_t kSetLogicalDriveConfiguration = 0x51;
constexpr uint8_t kChangeLogicalDriveConfiguration = 0x54;
constexpr uint8_t kUnitOk = 0;
constexpr uint8_t kUnitFailed = 1;
constexpr uint8_t kAscInvalidFieldInParameterList = 0x26;
constexpr uint8_t kParityGroupDistribution = 7;
constexpr uint8_t kBigLogicalDrive = 0x01;
constexpr uint32_t kWideField = 0xFFFFFFFF;

uint64_t little(std::span<const uint8_t> bytes, std::size_t at, std::size_t width)
{
    uint64_t value = 0;
    for (std::size_t i = width; i-- > 0;)
        value = value << 8 | bytes[at + i];
    return value;
}

// Adds the drive numbers whose bits are set in `bytes` bytes at `at`, where they lie within the
// data.
void collectMapBits(std::span<const uint8_t> data, std::size_t at, std::size_t bytes, std::vector<uint16_t> &numbers)
{
    if (at > data.size())
        return;
    bytes = std::min(bytes, data.size() - at);
    for (std::size_t i = 0; i < 8 * bytes; ++i) {
        const auto number = static_cast<uint16_t>(i);
        if ((data[at + i / 8] >> (i % 8) & 1) != 0 && std::ranges::find(numbers, number) == numbers.end())
            numbers.push_back(number);
    }
}

// A drive map in all its forms: the 32-drive word, the 128-drive field and, where the record names
// one within the data, the extended map over the controller's drives.
std::vector<uint16_t> driveMap(std::span<const uint8_t> data, std::size_t wordAt, std::size_t bigAt,
                               std::size_t extendedPositionAt, const ControllerModel &controller)
{
    std::vector<uint16_t> numbers;
    collectMapBits(data, wordAt, 4, numbers);
    collectMapBits(data, bigAt, 16, numbers);
    const auto extendedAt = static_cast<std::size_t>(little(data, extendedPositionAt, 2));
    if (extendedAt >= sizeof(_LOGICAL_DRIVE_CONFIG))
        collectMapBits(data, extendedAt, (controller.maxPhysicalDrives + 7u) / 8u, numbers);
    std::ranges::sort(numbers);
    return numbers;
}

// The 64-bit size counts only where bit 0 of the property byte says so, as a controller reads it;
// otherwise the geometry gives the size, whatever the 64-bit field still holds.
uint64_t writtenBlocks(const _LOGICAL_DRIVE_CONFIG &record, uint64_t sensed)
{
    const _DRIVE_PARAM_TABLE &geometry = record.logicalDriveParamTable;
    if ((record.bLogicalDriveProperty & kBigLogicalDrive) != 0 && record.qwBigBlocksInLogicalDrive != 0)
        return record.qwBigBlocksInLogicalDrive;
    const uint64_t blocks = uint64_t{geometry.bMaxHeads} * geometry.bSectorsPerTrack * geometry.wMaxCylinders;
    return blocks != 0 ? blocks : sensed;
}

uint64_t writtenOffset(const _LOGICAL_DRIVE_CONFIG &record, const ControllerModel &controller)
{
    if (record.dwDataOffset == kWideField && controller.raid.largePhysicalDrives)
        return record.qwExtendedOffsetToData;
    return record.dwDataOffset;
}

void refuseLayout(Exchange &exchange)
{
    exchange.checkCondition({kSenseKeyIllegalRequest, kAscInvalidFieldInParameterList, 0, 0});
}

// The written configuration as the model it makes of the addressed drive (an empty one for a free
// number), or nothing when the request carries no whole record.
std::optional<LogicalDriveModel> writtenModel(Exchange &exchange, const Device *drive)
{
    const ControllerModel &controller = *exchange.device().controller;
    if (exchange.receivedData().size() < sizeof(_LOGICAL_DRIVE_CONFIG))
        return std::nullopt;
    LogicalDriveModel model;
    if (drive != nullptr)
        model = *drive->logicalDrive;
    model.number = exchange.request().index;
    applyConfiguration(model, controller, exchange.receivedData());
    return model;
}

// A failed logical drive set anew on good drives in place of all its failed ones is whole again.
bool healedBy(const LogicalDriveModel &current, const LogicalDriveModel &written)
{
    if (current.status != kUnitFailed || current.failedDrives.empty() || written.deleted)
        return false;
    return std::ranges::none_of(current.failedDrives, [&written](uint16_t failed) {
        return std::ranges::find(written.drives, failed) != written.drives.end();
    });
}

void setConfiguration(Exchange &exchange)
{
    ControllerModel &controller = *exchange.device().controller;
    const uint16_t number = exchange.request().index;
    Device *held = controller.logicalDrive(number);
    // A drive configured at a deleted drive's number is a new drive: it never takes the deleted
    // one's handle, identifier or label.
    const bool renews = held != nullptr && held->logicalDrive->deleted && controller.createsLogicalDrive(number);
    Device *drive = renews ? nullptr : held;
    std::optional<LogicalDriveModel> written = writtenModel(exchange, drive);
    const bool creates =
        renews || (controller.createsLogicalDrive(number) && numberNeverUsed(exchange.device(), number));
    if (!written || (drive == nullptr && !creates)) {
        exchange.refuseField();
        return;
    }
    const LogicalDriveModel *current = drive != nullptr ? drive->logicalDrive.get() : nullptr;
    if (!written->deleted && !acceptsLayout(controller, *written, current, LayoutWrite::Set)) {
        refuseLayout(exchange);
        return;
    }
    // Deleting a number no drive holds changes nothing.
    if (drive == nullptr && written->deleted)
        return;
    if (current != nullptr && healedBy(*current, *written)) {
        written->status = kUnitOk;
        written->failedDrives.clear();
    }
    if (renews)
        retireLogicalDrive(exchange.device(), *held);
    if (drive == nullptr) {
        drive = &controller.addLogicalDrive(number);
        written->identifier = drive->logicalDrive->identifier;
        written->created = true;
    }
    *drive->logicalDrive = std::move(*written);
    drive->present = !drive->logicalDrive->deleted;
}

void changeConfiguration(Exchange &exchange)
{
    const ControllerModel &controller = *exchange.device().controller;
    Device *device = controller.logicalDrive(exchange.request().index);
    std::optional<LogicalDriveModel> written = writtenModel(exchange, device);
    if (device == nullptr || !written) {
        exchange.refuseField();
        return;
    }
    if (written->deleted || written->drives.empty()) {
        refuseLayout(exchange);
        return;
    }
    LogicalDriveModel &drive = *device->logicalDrive;
    if (drive.deleted) {
        exchange.refuseField();
        return;
    }
    if (!acceptsLayout(controller, *written, &drive, LayoutWrite::Change)) {
        refuseLayout(exchange);
        return;
    }
    if (controller.transformationSenses != 0) {
        if (written->transformationSensesLeft == 0)
            written->originalDrives = drive.drives;
        written->transformationSensesLeft = controller.transformationSenses;
        written->state.blocksLeft = written->blocks;
    }
    drive = std::move(*written);
}

} // namespace

void applyConfiguration(LogicalDriveModel &drive, const ControllerModel &controller, std::span<const uint8_t> written)
{
    _LOGICAL_DRIVE_CONFIG record;
    std::memcpy(&record, written.data(), sizeof record);
    drive.writtenConfiguration.assign(written.begin(), written.begin() + sizeof record);
    drive.drives = driveMap(written, offsetof(_LOGICAL_DRIVE_CONFIG, dwDriveAssignmentMap),
                            offsetof(_LOGICAL_DRIVE_CONFIG, pbBigDriveAssignmentMap),
                            offsetof(_LOGICAL_DRIVE_CONFIG, wOffsetToExtendedDriveAssignmentMap), controller);
    drive.spares = driveMap(written, offsetof(_LOGICAL_DRIVE_CONFIG, dwSpareAssignmentMap),
                            offsetof(_LOGICAL_DRIVE_CONFIG, pbBigSpareAssignmentMap),
                            offsetof(_LOGICAL_DRIVE_CONFIG, wOffsetToExtendedSpareAssignmentMap), controller);
    drive.deleted = record.wAssignedDrives == 0;
    // A deleted drive holds no drives: its sense answers none, whatever map the record still carried.
    if (drive.deleted) {
        drive.drives.clear();
        drive.spares.clear();
    }
    drive.faultTolerance = record.wFaultToleranceMode;
    drive.parityGroups = record.bDataDistributionMode == kParityGroupDistribution ? record.bNumberOfParityGroups : 0;
    drive.blocks = writtenBlocks(record, drive.blocks);
    drive.blockSize = record.wBlockSize != 0 ? static_cast<uint16_t>(record.wBlockSize) : drive.blockSize;
    LogicalDriveLayout &layout = drive.layout;
    layout.signature = record.dwSignature;
    layout.otherSignature = record.dwOtherVolumeSignature;
    layout.biosFlags = record.bBIOSDisableFlag;
    layout.stripeSize = record.wDistribution;
    layout.dataOffset = writtenOffset(record, controller);
    layout.bigDrive = (record.bLogicalDriveProperty & kBigLogicalDrive) != 0;
    layout.heads = record.logicalDriveParamTable.bMaxHeads;
    layout.sectors = record.logicalDriveParamTable.bSectorsPerTrack;
    layout.cylinders = record.logicalDriveParamTable.wMaxCylinders;
    layout.parityDistribution = record.bParityDistributionMode;
    layout.parityShift = record.bParityShiftFactor;
    layout.alignment = record.bLogicalDriveAlignment;
    layout.blocksPerDrive =
        LogicalDriveModel::stripedBlocksPerDrive(drive.blocks, layout.stripeSize, drive.dataDriveCount());
}

void addLogicalDriveWrites(ResponderTable &table)
{
    for (DeviceKind kind : {DeviceKind::ArrayController, DeviceKind::RemoteDevice}) {
        table.add(kind, RequestFamily::Bmic, kSetLogicalDriveConfiguration, setConfiguration);
        table.add(kind, RequestFamily::Bmic, kChangeLogicalDriveConfiguration, changeConfiguration);
    }
}

} // namespace OstrelSim
