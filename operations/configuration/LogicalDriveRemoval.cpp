/*
 * Deletes logical drives and edits single blocks on them with controller commands.
 * RemoveLogicalDrives collects and orders the drives, then for each reachable one spoils its
 * signatures and markers before RemoveConfiguration, because the blocks are addressed through the
 * drive's number and need the drive still configured. The block routines share readBlock and
 * writeBlock, whose failures never reach the result; the tree check at the start and the
 * configuration commands decide the answer. EnsureVolumeSignature uses the same helpers but is not
 * a step of the removal.
 */
#include "operations/configuration/LogicalDriveRemoval.h"

#include "operations/common/BlockMarkerUpdater.h"
#include "operations/common/LogicalDriveDataTag.h"
#include "operations/common/LogicalDriveVocabulary.h"
#include "operations/configuration/AttributeNumber.h"
#include "operations/configuration/ControllerRescan.h"
#include "operations/configuration/EveryLogicalDriveSeen.h"

#include "commands/CommandRunners.h"
#include "commands/LogicalDriveCommand.h"
#include "commands/ReadCommandTraits.h"
#include "core/DeviceFinder.h"
#include "core/UInt64AttributeOrder.h"
#include "core/Vocabulary.h"
#include "platform/ostrel/include/ostrel.h"
#include "schema/LogicalDrive.h"
#include "schema/Vocabulary.h"
#include "transport/cache/CachedOstrelWrappers.h"

#include <cstring>
#include <optional>

namespace Schema {
namespace {

using ReadBlock = SenseLogicalDriveCommand<ReadLogicalDriveTrait>;
using WriteBlock = SetLogicalDriveCommand<WriteLogicalDriveTrait>;

// An array without terminator, so sizeof is exactly the eight bytes to compare.
constexpr char kGptSignature[] = {'E', 'F', 'I', ' ', 'P', 'A', 'R', 'T'};
// A string literal with its terminator: copying sizeof writes nine bytes, eight of text and a
// zero.
constexpr char kSpoiledGptSignature[] = "DEADDEAD";
// Byte offset, in a GPT header, of the 64-bit block address of the other header.
constexpr std::size_t kBackupHeaderField = 32;
// Byte offsets in block 0, the boot record: the disk signature takes bytes 440 to 443, the boot
// signature bytes 510 and 511.
constexpr std::size_t kDiskSignatureField = 440;
constexpr std::size_t kBootSignatureField = 510;

// States in which a drive's blocks cannot be reached, so nothing is read or written on it.
constexpr const char *kUnreachableStates[] = {
    ATTR_VALUE_STATUS_FAILED, ATTR_VALUE_STATUS_NOT_CONFIGURED, ATTR_VALUE_STATUS_WRONG_DRIVE_REPLACED,
    ATTR_VALUE_STATUS_NOT_YET_AVAILABLE, ATTR_VALUE_STATUS_DRIVE_IMPROPERLY_CONNECTED};

// Judges by the published status alone and sends no command; a status outside the list counts as
// reachable.
bool blocksReachable(LogicalDrive &drive)
{
    for (const char *state : kUnreachableStates)
        if (drive.HasAttributeValue(ATTR_NAME_STATUS, state))
            return false;
    return true;
}

// The block, read once; nothing when the read failed. Every caller leaves a block it cannot read
// alone and goes on, so a refusal of it fails no write that runs the step.
std::optional<Common::copy_ptr<_READ_WRITE_BUFFER>> readBlock(BMICDevice &facet, uint16_t number, uint32_t block,
                                                              uint32_t tag)
{
    ReadBlock read(number, block, tag);
    read.setRetryLimit(0);
    read.markReplyOptional();
    if (!read.execute(facet))
        return std::nullopt;
    return read.payload();
}

// The outcome of execute is not looked at, so a refused write does not stop the caller from going
// on to its next step.
void writeBlock(BMICDevice &facet, uint16_t number, uint32_t block, uint32_t tag,
                const Common::copy_ptr<_READ_WRITE_BUFFER> &data)
{
    WriteBlock write(number, data, block, tag);
    write.execute(facet);
}

// False for a block that could not be read as well as for one without the signature, so callers
// need no separate test before they dereference it.
bool isGptHeader(const std::optional<Common::copy_ptr<_READ_WRITE_BUFFER>> &block)
{
    return block && std::memcmp((*block)->ARRAY, kGptSignature, sizeof kGptSignature) == 0;
}

// Changes the caller's buffer and writes that same block back; the rest of the header stays as it
// was read.
void spoilGptHeader(BMICDevice &facet, uint16_t number, uint32_t block, uint32_t tag,
                    Common::copy_ptr<_READ_WRITE_BUFFER> &header)
{
    std::memcpy(header->ARRAY, kSpoiledGptSignature, sizeof kSpoiledGptSignature);
    writeBlock(facet, number, block, tag, header);
}

void tellLibraryDriveChanges(LogicalDrive &drive)
{
    // The call takes a buffer and its length, so a two-byte zero is passed as the data.
    uint16_t nothing = 0;
    uint32_t length = sizeof nothing;
    CachedOstrelSetObjectInfo(drive.getHandle(), OSTREL_SET_LOGICAL_DRIVES_CHANGED, 0, &nothing, &length);
}

} // namespace

Core::OperationReturn RemoveLogicalDrives(const Core::DevicePtr &device)
{
    Core::OperationReturn result{Common::string(ATTR_VALUE_STATUS_SUCCESS)};
    // A drive the tree lacks would be left behind on the controller, holding its blocks.
    if (!Operations::EveryLogicalDriveSeen(device, result))
        return result;
    Core::DeviceList drives;
    Core::DeviceFinder finder(device);
    finder.AddAttribute(Core::Attribute(ATTR_NAME_TYPE, ATTR_VALUE_TYPE_LOGICAL_DRIVE));
    finder.FindAll(drives, Core::DeviceFinder::SCOPE_DESCENDANTS);
    // Offsets past 32 bits keep their order: the highest range goes first, so no drive is ever
    // left over a range that a removed one freed below it.
    Common::sort(drives.begin(), drives.end(), Core::UInt64AttributeOrder(ATTR_NAME_DATA_OFFSET, 1));
    for (const Core::DevicePtr &found : drives) {
        // A found device that is no LogicalDrive object is passed over without a failure.
        auto *drive = dynamic_cast<LogicalDrive *>(found.get());
        if (drive == nullptr)
            continue;
        // An unreachable drive skips the block work only; its configuration is still removed
        // below.
        if (blocksReachable(*drive)) {
            LogicalDriveRemoval::InvalidateBootRecord(*drive);
            LogicalDriveRemoval::MarkBlocksDeleted(*drive);
            LogicalDriveRemoval::InvalidateGptHeaders(*drive);
        }
        tellLibraryDriveChanges(*drive);
        result = LogicalDriveRemoval::RemoveConfiguration(*drive);
        if (!result.IsSuccess())
            break;
    }
    // Runs after an early stop too, since the drives ahead of the failed one are already gone from
    // the controller.
    Operations::rescanControllerOf(device);
    return result;
}

// Senses the present configuration and changes one field, so the set command carries the other
// fields as the controller reported them. When the sense cannot be run, nothing is written and its
// result is returned.
Core::OperationReturn LogicalDriveRemoval::RemoveConfiguration(LogicalDrive &drive)
{
    Core::OperationReturn result{Common::string(ATTR_VALUE_STATUS_SUCCESS)};
    SenseLogicalDriveCommand<SenseLogicalDriveConfigurationTrait> sense(drive.GetDriveNumber(), 0, 0);
    if (!Operations::runBmicCommand(sense, &drive, result))
        return result;
    Common::copy_ptr<_LOGICAL_DRIVE_CONFIG> configuration = sense.payload();
    configuration->wAssignedDrives = 0;
    SetLogicalDriveCommand<SetLogicalDriveConfigurationTrait> set(drive.GetDriveNumber(), configuration, 0, 0);
    Operations::runBmicCommand(set, &drive, result);
    return result;
}

void LogicalDriveRemoval::InvalidateBootRecord(LogicalDrive &drive)
{
    const uint32_t tag = Operations::logicalDriveDataTag(drive);
    std::optional<Common::copy_ptr<_READ_WRITE_BUFFER>> record = readBlock(drive, drive.GetDriveNumber(), 0, tag);
    // Only a block that carries both signature bytes is written, so a drive without a boot record
    // stays untouched and a second run changes nothing.
    if (!record || (*record)->ARRAY[kBootSignatureField] != 0x55 || (*record)->ARRAY[kBootSignatureField + 1] != 0xAA)
        return;
    (*record)->ARRAY[kBootSignatureField] = 0xDE;
    (*record)->ARRAY[kBootSignatureField + 1] = 0xAD;
    writeBlock(drive, drive.GetDriveNumber(), 0, tag, *record);
}

// Handles the primary header in block 1 first, because its content tells where the backup is. The
// address has to be taken from the buffer before the signature is spoiled and written.
void LogicalDriveRemoval::InvalidateGptHeaders(LogicalDrive &drive)
{
    const uint32_t tag = Operations::logicalDriveDataTag(drive);
    const uint16_t number = drive.GetDriveNumber();
    const uint64_t useable = Operations::attributeNumber(drive, ATTR_NAME_USEABLE_BLOCKS);
    std::optional<uint64_t> backup;
    // The last block is the fallback address: 1000 usable blocks give block 999. With a count of
    // zero there is no fallback, as subtracting one would wrap round to a huge address.
    if (useable != 0)
        backup = useable - 1;
    std::optional<Common::copy_ptr<_READ_WRITE_BUFFER>> primary = readBlock(drive, number, 1, tag);
    if (isGptHeader(primary)) {
        uint64_t named = 0;
        // Copied bytewise because the field lies in a plain byte array, with no promise of
        // alignment for a 64-bit read.
        std::memcpy(&named, (*primary)->ARRAY + kBackupHeaderField, sizeof named);
        backup = named;
        spoilGptHeader(drive, number, 1, tag, *primary);
    }
    // Blocks are addressed with 32 bits: a backup header past them is left alone rather than
    // looked for at a truncated address, which would spoil a block of data.
    if (!backup || *backup > UINT32_MAX)
        return;
    const auto block = static_cast<uint32_t>(*backup);
    // The signature is checked here as well, so a wrong or stale address costs a read but no data
    // block is overwritten.
    std::optional<Common::copy_ptr<_READ_WRITE_BUFFER>> secondary = readBlock(drive, number, block, tag);
    if (isGptHeader(secondary))
        spoilGptHeader(drive, number, block, tag, *secondary);
}

void LogicalDriveRemoval::MarkBlocksDeleted(LogicalDrive &drive)
{
    Operations::BlockMarkerUpdater(&drive).Run();
}

void LogicalDriveRemoval::EnsureVolumeSignature(BMICDevice &facet, uint16_t driveNumber, bool storageSystem,
                                                const Common::copy_ptr<_LOGICAL_DRIVE_CONFIG> &configuration)
{
    // The tag is worked out from the flag, not from a LogicalDrive as in the other routines, since
    // only a command facet and a drive number are given here.
    const uint32_t tag = storageSystem ? 0 : 1;
    std::optional<Common::copy_ptr<_READ_WRITE_BUFFER>> record = readBlock(facet, driveNumber, 0, tag);
    if (!record)
        return;
    uint8_t *field = (*record)->ARRAY + kDiskSignatureField;
    // One non-zero byte is enough to count as an existing signature.
    if (field[0] != 0 || field[1] != 0 || field[2] != 0 || field[3] != 0)
        return;
    const uint32_t signature = configuration->dwSignature;
    // The shifts run 24, 16, 8, 0, so a signature of 0x11223344 is stored as 11 22 33 44 whatever
    // the host's byte order.
    for (int byte = 0; byte < 4; ++byte)
        field[byte] = static_cast<uint8_t>(signature >> (24 - 8 * byte));
    writeBlock(facet, driveNumber, 0, tag, *record);
}

} // namespace Schema
