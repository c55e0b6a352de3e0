#include "operations/configuration/WriteCreateLogicalDrive.h"

#include "operations/common/ArgumentNumber.h"
#include "operations/common/ArrayInfoVocabulary.h"
#include "operations/common/AssociationVocabulary.h"
#include "operations/common/ControllerVocabulary.h"
#include "operations/common/LogicalDriveVocabulary.h"
#include "operations/common/SetArgumentStatus.h"
#include "operations/common/StorageVocabulary.h"
#include "operations/common/Vocabulary.h"
#include "operations/configuration/ApplyControllerDefaults.h"
#include "operations/configuration/ArraySpares.h"
#include "operations/configuration/AttributeNumber.h"
#include "operations/configuration/ConfigurationVocabulary.h"
#include "operations/configuration/ConfigurationTree.h"
#include "operations/configuration/ControllerRescan.h"
#include "operations/configuration/EveryLogicalDriveSeen.h"
#include "operations/configuration/FaultToleranceTable.h"
#include "operations/configuration/FilterCreateLogicalDrive.h"
#include "operations/configuration/LogicalDriveAccelerator.h"
#include "operations/configuration/LogicalDriveCreationVocabulary.h"
#include "operations/configuration/LogicalDriveRemoval.h"
#include "operations/configuration/ReadForWrite.h"
#include "operations/configuration/Vocabulary.h"
#include "operations/configuration/PlanCheck.h"
#include "operations/discovery/switches/CapabilityMask.h"

#include "commands/CommandRunners.h"
#include "commands/ConfiguredLogicalDriveCount.h"
#include "commands/ControllerCommand.h"
#include "commands/FieldMaps.h"
#include "commands/LogicalDriveCommand.h"
#include "commands/ReadCommandTraits.h"
#include "commands/WriteCommandTraits.h"
#include "core/AttributePublisher.h"
#include "core/Vocabulary.h"
#include "core/WriteLedger.h"
#include "foundation/DebugLog.h"
#include "foundation/NumberText.h"
#include "schema/Array.h"
#include "schema/ArrayController.h"
#include "schema/FindController.h"
#include "schema/LogicalDrive.h"
#include "schema/Vocabulary.h"

#include <optional>
#include <set>
#include <vector>

namespace Operations {
namespace {

constexpr unsigned char kHeads = 255;
constexpr unsigned short kMostCylinders = 65535;
constexpr uint64_t kSectorBytes = 512;
constexpr unsigned kSmallestAlignmentExponent = 9;
constexpr uint16_t kVolumesWithoutLimit = 32;
constexpr uint16_t kCpcPort = 2;
constexpr uint8_t kStripedDistribution = 2;
constexpr uint8_t kParityShiftEvery16 = 4;
constexpr uint16_t kOsFor32Sectors = 0xFD00;
constexpr uint16_t kOsFor63Sectors = 0xFE00;
constexpr uint8_t kBigLogicalDrive = 0x01;

// What the arguments ask for, read and checked before anything is sent.
struct Request {
    Common::string level;
    const FaultToleranceRow *row = nullptr;
    unsigned char groups = 1;
    unsigned short stripe = 0;
    unsigned short driveCount = 0;
    unsigned short dataDrives = 0;
    uint64_t alignment = kSectorBytes; // bytes
};

// Everything a run works with besides the request.
struct Run {
    Schema::Array &array;
    BMICDevice &facet;
    Core::DevicePtr self;
    Core::DevicePtr controller;
    Core::DevicePtr arrayController;
};

Core::OperationReturn failure(const char *reason = nullptr)
{
    Core::OperationReturn result{Common::string(ATTR_VALUE_STATUS_FAILURE)};
    if (reason != nullptr)
        Core::AttributePublisher::PublishAttribute(result, Core::Attribute(ATTR_NAME_OPERATION_FAILURE_REASON, reason));
    return result;
}

bool isGrouped(const Common::string &level)
{
    return level == ATTR_VALUE_RAID_50 || level == ATTR_VALUE_RAID_60;
}

unsigned halvings(uint64_t value)
{
    unsigned count = 0;
    for (; value > 1; value /= 2)
        ++count;
    return count;
}

uint64_t privateNumber(const Core::DevicePtr &device, const char *name)
{
    if (device.get() == nullptr || !device->HasPrivateAttribute(name))
        return 0;
    return Common::parseUInt64(device->GetPrivateAttribute(name).toString());
}

bool supportsLargeLogicalDrives(const Core::DevicePtr &arrayController)
{
    auto *controller = dynamic_cast<Schema::ArrayController *>(arrayController.get());
    return controller != nullptr && controller->SupportsLargeLogicalDrives();
}

// The lowest numbers that no logical drive of the controller holds, as many as asked for.
std::vector<unsigned short> freeNumbers(const Core::DevicePtr &controller, unsigned count)
{
    std::set<unsigned short> held;
    for (const Core::DevicePtr &drive : DevicesOfTypeBelow(controller, ATTR_VALUE_TYPE_LOGICAL_DRIVE)) {
        if (drive->HasAttribute(ATTR_NAME_DRIVE_NUMBER))
            held.insert(Common::toUInt16(drive->GetAttribute(ATTR_NAME_DRIVE_NUMBER)));
    }
    std::vector<unsigned short> numbers;
    for (unsigned number = 0; numbers.size() < count && number <= 0xFFFF; ++number) {
        if (!held.contains(static_cast<unsigned short>(number)))
            numbers.push_back(static_cast<unsigned short>(number));
    }
    return numbers;
}

// The array's free blocks for new drives: with alignment on, less what aligning may take, floored
// at 0.
uint64_t freeBlocks(Core::Device &array)
{
    const uint64_t free = attributeNumber(array, ATTR_NAME_FREE_BLOCKS);
    if (!CapabilityMask::IsLDAlignmentEnabled())
        return free;
    const uint64_t kept = attributeNumber(array, ATTR_NAME_TOTAL_BLOCKS_FOR_ALIGNMENT);
    return kept >= free ? 0 : free - kept;
}

} // namespace

WriteCreateLogicalDrive::WriteCreateLogicalDrive() : Core::DeviceOperation(7)
{
}

Common::string WriteCreateLogicalDrive::GetName()
{
    return OPERATION_WRITE_CREATE_LOGICAL_DRIVE;
}

int WriteCreateLogicalDrive::GetKind()
{
    return KIND_WRITE;
}

Core::FilterPtr WriteCreateLogicalDrive::pFilterImpl() const
{
    return Core::FilterPtr(new FilterCreateLogicalDrive(false));
}

namespace {

// The operation's arguments as one run reads them.
class Arguments {
public:
    explicit Arguments(Core::DeviceOperation &operation) : operation_(operation) {}
    bool has(const char *name) const { return operation_.HasArgument(name); }
    Common::string text(const char *name) const { return operation_.GetArgument(name); }
    bool is(const char *name, const char *value) const { return has(name) && text(name) == value; }

private:
    Core::DeviceOperation &operation_;
};

// Reads and checks the request; on a refusal the result says why and nothing may be sent.
bool readRequest(const Arguments &arguments, const Run &run, Request &request, Core::OperationReturn &result)
{
    if (run.arrayController.get() == nullptr) {
        result = failure();
        return false;
    }
    if (!arguments.has(ATTR_NAME_RAID)) {
        SetArgumentStatus(ATTR_VALUE_STATUS_ARGUMENT_MISSING, ATTR_NAME_RAID, result);
        return false;
    }
    request.level = arguments.text(ATTR_NAME_RAID);
    request.row = faultToleranceRow(request.level);
    if (request.row == nullptr) {
        SetArgumentStatus(ATTR_VALUE_STATUS_ARGUMENT_INVALID, ATTR_NAME_RAID, result);
        return false;
    }
    if (!arguments.has(ATTR_NAME_STRIPE_SIZE)) {
        SetArgumentStatus(ATTR_VALUE_STATUS_ARGUMENT_MISSING, ATTR_NAME_STRIPE_SIZE, result);
        return false;
    }
    Common::parseUInt16(request.stripe, arguments.text(ATTR_NAME_STRIPE_SIZE));
    if (request.stripe == 0) {
        SetArgumentStatus(ATTR_VALUE_STATUS_ARGUMENT_INVALID, ATTR_NAME_STRIPE_SIZE, result);
        return false;
    }
    // The geometry divides by heads times sectors: only the two sector counts offered may reach it.
    if (arguments.has(ATTR_NAME_SECTORS)) {
        const std::optional<uint64_t> sectors = wholeDecimal(arguments.text(ATTR_NAME_SECTORS).c_str(), 0xFF);
        if (!sectors || (*sectors != 32 && *sectors != 63)) {
            SetArgumentStatus(ATTR_VALUE_STATUS_ARGUMENT_INVALID, ATTR_NAME_SECTORS, result);
            return false;
        }
    }
    if (arguments.has(ATTR_NAME_PARITY_GROUP_COUNT))
        Common::parseUInt8(request.groups, arguments.text(ATTR_NAME_PARITY_GROUP_COUNT));
    request.driveCount = static_cast<unsigned short>(run.array.GetDataDrives().Count());
    if (!Schema::LogicalDrive::GetDataDriveCount(request.level, request.driveCount, request.groups,
                                                 request.dataDrives)) {
        SetArgumentStatus(ATTR_VALUE_STATUS_ARGUMENT_INVALID,
                          isGrouped(request.level) ? ATTR_NAME_PARITY_GROUP_COUNT : ATTR_NAME_RAID, result);
        return false;
    }
    if (!CapabilityMask::IsLDAlignmentEnabled())
        return true;
    // An alignment under one block would align to nothing and make no alignment field.
    request.alignment = attributeNumber(run.array, ATTR_NAME_ALIGNMENT_SIZE);
    if (request.alignment < kSectorBytes) {
        result = failure();
        return false;
    }
    return true;
}

void setFaultTolerance(const Request &request, _LOGICAL_DRIVE_CONFIG &configuration)
{
    const FaultToleranceRow &row = *request.row;
    configuration.wFaultToleranceMode = row.mode;
    if (row.distribution != 0)
        configuration.bDataDistributionMode = row.distribution;
    if (row.writesGroups)
        configuration.bNumberOfParityGroups = request.groups;
    if (row.writesConsumed)
        configuration.wDrivesConsumedForFaultTolerance =
            static_cast<unsigned short>(request.driveCount - request.dataDrives);
    else if (row.fixedConsumed != 0)
        configuration.wDrivesConsumedForFaultTolerance = row.fixedConsumed;
}

uint8_t parityDistribution(const Common::string &text)
{
    const std::pair<const char *, uint8_t> modes[] = {
        {ATTR_VALUE_PARITY_DISTRIBUTION_RIGHT_ASYMMETRIC, 1},
        {ATTR_VALUE_PARITY_DISTRIBUTION_LEFT_SYMMETRIC, 2},
        {ATTR_VALUE_PARITY_DISTRIBUTION_RIGHT_SYMMETRIC, 3},
    };
    for (const auto &[name, mode] : modes) {
        if (text == name)
            return mode;
    }
    return 0;
}

uint8_t parityShift(const Common::string &text)
{
    if (text == ATTR_VALUE_PARITY_SHIFT_EVERY_STRIPE)
        return 0;
    if (text == ATTR_VALUE_PARITY_SHIFT_NEVER)
        return 64;
    return kParityShiftEvery16;
}

void setParityLayout(const Arguments &arguments, const Request &request, _LOGICAL_DRIVE_CONFIG &configuration)
{
    const Common::string &level = request.level;
    if (!IsCapabilityMaskExperimental() || level == ATTR_VALUE_RAID_0 || level == ATTR_VALUE_RAID_1 ||
        level == ATTR_VALUE_RAID_10 || level == ATTR_VALUE_RAID_1E)
        return;
    if (arguments.has(ATTR_NAME_PARITY_DISTRIBUTION))
        configuration.bParityDistributionMode = parityDistribution(arguments.text(ATTR_NAME_PARITY_DISTRIBUTION));
    if (arguments.has(ATTR_NAME_PARITY_SHIFT))
        configuration.bParityShiftFactor = parityShift(arguments.text(ATTR_NAME_PARITY_SHIFT));
}

uint64_t maximumSize(const Arguments &arguments, const Run &run, const Request &request)
{
    unsigned char sectors = 0;
    if (arguments.has(ATTR_NAME_SECTORS))
        Common::parseUInt8(sectors, arguments.text(ATTR_NAME_SECTORS));
    uint64_t size = 0;
    Schema::LogicalDrive::ComputeSize(supportsLargeLogicalDrives(run.arrayController), true, freeBlocks(run.array),
                                      sectors, request.stripe, request.driveCount, request.dataDrives, size, false);
    return size;
}

// Checks the size and volume count and writes the geometry; the reason of a refusal otherwise.
const char *sizeAndGeometry(const Arguments &arguments, const Run &run, uint16_t configured, uint64_t maximum,
                            uint16_t &volumes, _LOGICAL_DRIVE_CONFIG &configuration)
{
    unsigned char sectors = 32;
    uint64_t minimum = 32640;
    if (arguments.has(ATTR_NAME_SECTORS)) {
        Common::parseUInt8(sectors, arguments.text(ATTR_NAME_SECTORS));
        if (sectors == 63)
            minimum = 32130;
    }
    uint64_t size = Common::parseUInt64(arguments.text(ATTR_NAME_USEABLE_BLOCKS));
    const bool perVolume =
        arguments.is(ATTR_NAME_USEABLE_BLOCKS_MODIFIER, ATTR_VALUE_USEABLE_BLOCKS_MODIFIER_PER_VOLUME);
    if (arguments.has(ATTR_NAME_VOLUMES_TO_CREATE))
        Common::parseUInt16(volumes, arguments.text(ATTR_NAME_VOLUMES_TO_CREATE));
    const uint64_t mostVolumes = run.arrayController->HasPrivateAttribute(ATTR_NAME_MAX_LOGICAL_VOLUMES)
                                     ? privateNumber(run.arrayController, ATTR_NAME_MAX_LOGICAL_VOLUMES)
                                     : kVolumesWithoutLimit;
    if (!perVolume && volumes > 0)
        size /= volumes;
    if (volumes == 0)
        return ATTR_VALUE_OPERATION_FAILURE_REASON_VOLUME_COUNT_TOO_SMALL;
    if (static_cast<int64_t>(volumes) > static_cast<int64_t>(mostVolumes) - configured)
        return ATTR_VALUE_OPERATION_FAILURE_REASON_VOLUME_COUNT_TOO_BIG;
    // Compared by division, so that a large size times many volumes cannot wrap below the maximum.
    if (size > maximum / volumes)
        return ATTR_VALUE_OPERATION_FAILURE_REASON_SIZE_TOO_BIG;
    if (size < minimum)
        return ATTR_VALUE_OPERATION_FAILURE_REASON_SIZE_TOO_SMALL;
    configuration.wOS = sectors == 32 ? kOsFor32Sectors : kOsFor63Sectors;
    // Any size past 65,535 whole cylinders travels in the 64-bit field, as an extend writes it:
    // cylinders alone would drop the blocks past the last whole one. A narrow size clears both,
    // whatever the unused number's configuration still held from a deleted drive.
    uint64_t cylinders = size / (uint64_t{kHeads} * sectors);
    configuration.qwBigBlocksInLogicalDrive = 0;
    configuration.bLogicalDriveProperty = configuration.bLogicalDriveProperty & ~kBigLogicalDrive;
    if (size > kMostCylinders * (uint64_t{kHeads} * sectors)) {
        configuration.bLogicalDriveProperty = configuration.bLogicalDriveProperty | kBigLogicalDrive;
        configuration.qwBigBlocksInLogicalDrive = size;
        cylinders = kMostCylinders;
    }
    Schema::LogicalDrive::BuildDriveParameterTable(configuration.logicalDriveParamTable, kHeads, sectors,
                                                   static_cast<unsigned short>(cylinders));
    return nullptr;
}

// The next volume's offset after the one just read back, rounded up to the alignment when
// alignment is on; false when an aligned volume no longer fits the array.
bool nextOffset(const Run &run, const Request &request, const Common::copy_ptr<_LOGICAL_DRIVE_CONFIG> &sensed,
                uint64_t &offset, bool &aligned)
{
    uint64_t blocksPerDrive = 0;
    Schema::LogicalDrive::GetPhysicalDriveBlocks(run.array, sensed, offset, blocksPerDrive);
    offset += blocksPerDrive;
    if (!CapabilityMask::IsLDAlignmentEnabled())
        return true;
    const uint64_t unaligned = offset;
    const uint64_t unit = request.alignment / kSectorBytes;
    if (offset % unit != 0)
        offset += unit - offset % unit;
    aligned = aligned || offset != unaligned;
    const uint64_t available = freeBlocks(run.array);
    const uint64_t first = attributeNumber(run.array, ATTR_NAME_NEXT_DATA_OFFSET);
    return (offset - first + blocksPerDrive) * request.driveCount <= available;
}

// A number the tree shows free that the controller holds: another host made a drive there since
// the tree was read. The write fails saying so and the tree is read again, so that the next plan
// numbers around that drive.
Core::OperationReturn numberTaken(unsigned short number)
{
    Common::DebugLog::printf("Logical drive %u is on the controller, not in the tree: the tree is read again",
                             unsigned{number});
    Core::WriteLedger::RequireRefresh();
    return failure(ATTR_VALUE_OPERATION_FAILURE_REASON_NO_DRIVES);
}

// What the controller holds at a number after a set of it failed.
enum class AtNumber { Unread, Nothing, Sent, Other };

// A set answered with a failing command status may still have made the drive: it is the run's only
// when the configuration read back is the one sent (its signature, drives and offset), for a drive
// that another host made under the number is not. A read back that the controller refuses leaves
// that unknown: the result then fails naming the read, and the tree is read again.
AtNumber heldAt(BMICDevice &facet, unsigned short number, const Common::copy_ptr<_LOGICAL_DRIVE_CONFIG> &sent,
                Core::OperationReturn &result)
{
    Core::OperationReturn sensed{Common::string(ATTR_VALUE_STATUS_SUCCESS)};
    SenseLogicalDriveCommand<SenseLogicalDriveConfigurationTrait> sense(number, 0, 0);
    if (!ReadForWrite(sense, facet, sensed)) {
        result = sensed;
        return AtNumber::Unread;
    }
    if (sense.payload()->wAssignedDrives == 0)
        return AtNumber::Nothing;
    const _LOGICAL_DRIVE_CONFIG &held = *sense.payload();
    const bool same = held.dwSignature == sent->dwSignature && held.dwDataOffset == sent->dwDataOffset &&
                      DriveAssignmentMap(facet, sense.payload()) == DriveAssignmentMap(facet, sent);
    return same ? AtNumber::Sent : AtNumber::Other;
}

// Whether the controller holds no drive at any of the numbers after the first, which was sensed
// for the configuration the run starts from: a set over a configured number would lay a drive over
// another, and a failure would then name that drive as the run's. A sense that fails leaves the
// result failed, naming it; a number found held fails it as taken.
bool unconfigured(BMICDevice &facet, const std::vector<unsigned short> &numbers, Core::OperationReturn &result)
{
    for (std::size_t next = 1; next < numbers.size(); ++next) {
        SenseLogicalDriveCommand<SenseLogicalDriveConfigurationTrait> sense(numbers[next], 0, 0);
        if (!ReadForWrite(sense, facet, result))
            return false;
        if (sense.payload()->wAssignedDrives != 0) {
            result = numberTaken(numbers[next]);
            return false;
        }
    }
    return true;
}

// The drive goes into the array's free room, onto a planned array's drives: another host's drive
// there since the tree was read, or a drive of the plan that another host took, stops the create.
bool controllerHoldsArray(Schema::Array &array, bool faultTolerant, BMICDevice &facet, Core::OperationReturn &result)
{
    const Core::DevicePtr self = array.GetSharedThis();
    PlanCheck check(self);
    check.Around(self);
    if (array.GetLogicalDrives().Count() == 0) {
        check.LaysIn(array.GetDataDrives());
        if (faultTolerant)
            check.MakesSpares(array.GetSpareDrives());
    }
    return check.Holds(facet, result);
}

} // namespace

Core::OperationReturn WriteCreateLogicalDrive::Visit(Schema::Array &array)
{
    Core::OperationReturn result{Common::string(ATTR_VALUE_STATUS_SUCCESS)};
    auto *facet = dynamic_cast<BMICDevice *>(&array);
    const Core::DevicePtr self = array.GetSharedThis();
    const Core::DevicePtr controller = Schema::FindController(self);
    if (facet == nullptr || controller.get() == nullptr)
        return failure();
    const Run run{array, *facet, self, controller, FirstArrayControllerBelow(controller)};
    const Arguments arguments(*this);
    Request request;
    if (!readRequest(arguments, run, request, result))
        return result;

    // Free numbers are those that no drive of the tree holds: a tree that lacks a drive would give
    // its number away.
    if (!EveryLogicalDriveSeen(controller, result))
        return result;
    std::vector<unsigned short> numbers = freeNumbers(controller, 1);
    if (numbers.empty())
        return failure();
    unsigned short number = numbers.front();
    SenseLogicalDriveCommand<SenseLogicalDriveConfigurationTrait> unused(number, 0, 0);
    if (!ReadForWrite(unused, *facet, result))
        return result;
    Common::copy_ptr<_LOGICAL_DRIVE_CONFIG> configuration = unused.payload();
    if (configuration->wAssignedDrives != 0)
        return numberTaken(number);

    _LOGICAL_DRIVE_CONFIG &record = *configuration;
    record.wCPCPort = kCpcPort;
    record.bDataDistributionMode = kStripedDistribution;
    record.bParityShiftFactor = kParityShiftEvery16;
    record.bParityDistributionMode = 0;
    record.bDriveTypeMixFlag = 0;
    uint32_t signature = 0;
    Schema::LogicalDrive::MakeSignature(signature);
    record.dwSignature = signature;
    if (controller->HasAttribute(ATTR_NAME_PHYSICAL_DRIVE_COUNT))
        record.wPhysicalDrives = Common::toUInt16(controller->GetAttribute(ATTR_NAME_PHYSICAL_DRIVE_COUNT));
    record.wBlockSize = kSectorBytes;
    record.wDistribution = request.stripe;
    setFaultTolerance(request, record);
    setParityLayout(arguments, request, record);
    const bool faultTolerant = record.wFaultToleranceMode != 0;
    // For a planned array the tree is the only record of its spares: they go only once a drive
    // that cannot use them is written.
    const bool releaseSpares =
        array.GetLogicalDrives().Count() == 0 && !faultTolerant && array.HasAssociation(ASSOCIATION_SPARE_DRIVE);
    DriveAssignmentMap(*facet, array.GetDataDrives()).Store(configuration);
    record.wAssignedDrives = request.driveCount;
    if (faultTolerant)
        SpareAssignmentMap(*facet, array.GetSpareDrives()).Store(configuration);

    uint64_t offset = attributeNumber(array, ATTR_NAME_NEXT_DATA_OFFSET);
    bool aligned = false;
    if (CapabilityMask::IsLDAlignmentEnabled()) {
        record.bLogicalDriveAlignment = static_cast<uint8_t>(halvings(request.alignment) - kSmallestAlignmentExponent);
        aligned = array.HasPrivateAttributeValue(ATTR_NAME_ARRAY_HAS_SPACE_BETWEEN_ADJACENT_DRIVES,
                                                 ATTR_VALUE_ARRAY_HAS_SPACE_BETWEEN_ADJACENT_DRIVES_TRUE) ||
                  array.HasPrivateAttributeValue(ATTR_NAME_NEXT_DATA_OFFSET_ALIGNED_TO_END_OF_ARRAY,
                                                 ATTR_VALUE_NEXT_DATA_OFFSET_ALIGNED_TO_END_OF_ARRAY_FALSE);
    }
    // An offset the controller's fields cannot hold would be cut and point into other data.
    if (!Schema::LogicalDrive::SetDataOffset(array, configuration, offset))
        return failure();

    // The count of configured drives bounds the volumes and says whether this is the controller's
    // first drive: one not read would be taken for 0.
    SenseControllerCommand<IdentifyControllerTrait> identify(0, 0);
    if (!ReadForWrite(identify, *facet, result))
        return result;
    const uint16_t configured = ConfiguredLogicalDriveCount(identify.payload());
    const bool firstDrive = configured == 0;
    uint16_t volumes = 1;
    if (const char *reason =
            sizeAndGeometry(arguments, run, configured, maximumSize(arguments, run, request), volumes, *configuration))
        return failure(reason);
    if (volumes > 1)
        numbers = freeNumbers(controller, volumes);
    if (numbers.size() < volumes)
        return failure();
    if (!unconfigured(*facet, numbers, result))
        return result;
    if (!controllerHoldsArray(array, faultTolerant, *facet, result))
        return result;

    const bool storageSystem = controller->GetAttribute(ATTR_NAME_TYPE) == ATTR_VALUE_TYPE_STORAGE_SYSTEM;
    // The last drive the controller holds of this run: a failure names it.
    std::optional<unsigned short> made;
    for (std::size_t volume = 0; volume < volumes && result.IsSuccess(); ++volume) {
        Schema::LogicalDrive::ChooseConfigMode(*facet, configuration, aligned);
        SetLogicalDriveCommand<SetLogicalDriveConfigurationTrait> set(number, configuration, 0, 0);
        if (!runBmicCommand(set, &array, result) || !result.IsSuccess()) {
            const AtNumber held = heldAt(*facet, number, configuration, result);
            if (held == AtNumber::Sent)
                made = number;
            if (held == AtNumber::Other)
                result = numberTaken(number);
            else if (held != AtNumber::Unread)
                result = failure(ATTR_VALUE_OPERATION_FAILURE_REASON_UNKNOWN_ERROR);
            break;
        }
        made = number;
        if (volume == 0 && releaseSpares)
            ReleaseArraySpares(array);
        if (arguments.has(ATTR_NAME_ARRAY_ACCELERATOR)) {
            SwitchLogicalDriveAccelerator(
                *facet, number, !arguments.is(ATTR_NAME_ARRAY_ACCELERATOR, ATTR_VALUE_ARRAY_ACCELERATOR_DISABLED),
                result);
            if (!result.IsSuccess()) {
                result = failure();
                break;
            }
        }
        SenseLogicalDriveCommand<SenseLogicalDriveConfigurationTrait> readBack(number, 0, 0);
        if (!ReadForWrite(readBack, *facet, result))
            break;
        Schema::LogicalDriveRemoval::EnsureVolumeSignature(*facet, number, storageSystem, readBack.payload());
        if (volume + 1 == volumes)
            break;
        number = numbers[volume + 1];
        if (!nextOffset(run, request, readBack.payload(), offset, aligned)) {
            result = failure(ATTR_VALUE_OPERATION_FAILURE_REASON_NOT_ALL_VOLUMES_CREATED);
            break;
        }
        if (!Schema::LogicalDrive::SetDataOffset(array, configuration, offset)) {
            result = failure(ATTR_VALUE_OPERATION_FAILURE_REASON_NOT_ALL_VOLUMES_CREATED);
            break;
        }
    }
    // A drive the controller made stays whatever failed after it: named in the answer, so that a
    // caller does not make it a second time.
    if (made)
        Core::AttributePublisher::PublishAttribute(result,
                                                   Core::Attribute(ATTR_NAME_DRIVE_NUMBER, Common::toString(*made)));
    if (!result.IsSuccess())
        return result;
    // The controller's first drive brings its settings back to the defaults: the tree is
    // rediscovered first, so that they apply to what the controller now holds.
    if (firstDrive) {
        controller->Reenumerate(Core::Device::ReenumeratePredicate());
        ApplyControllerDefaults(controller);
        return result;
    }
    rescanControllerOf(self);
    if (arguments.is(ATTR_NAME_AUTO_REENUMERATE, ATTR_VALUE_AUTO_REENUMERATE_YES))
        controller->Reenumerate(Core::Device::ReenumeratePredicate());
    return result;
}

} // namespace Operations
