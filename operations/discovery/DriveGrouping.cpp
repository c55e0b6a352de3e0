/*
 * Pairs the data drives of a logical drive's array with their 16-bit entries in the controller's
 * grouping reply. The level, the controller and the array are checked before the command is sent;
 * then the data-drive map is walked in ascending order. A failure at any stage gives an empty
 * optional, never a partly filled grouping.
 */
#include "operations/discovery/DriveGrouping.h"

#include "operations/common/StorageVocabulary.h"

#include "commands/LogicalDriveCommand.h"
#include "operations/common/OperationVocabulary.h"
#include "commands/ReadCommandTraits.h"
#include "core/DeviceFinder.h"
#include "operations/common/ControllerGroup.h"
#include "schema/Array.h"
#include "schema/ArrayController.h"

#include <algorithm>

namespace Operations {

namespace {

bool hasLevel(Schema::LogicalDrive &drive, std::span<const char *const> levels)
{
    // A drive without the RAID attribute matches no level.
    if (!drive.HasAttribute(ATTR_NAME_RAID))
        return false;
    const Common::string level = drive.GetAttribute(ATTR_NAME_RAID);
    return std::any_of(levels.begin(), levels.end(), [&](const char *each) { return level == each; });
}

// Searches the drive's ancestors and takes the first array found; null when there is none or it is
// not a Schema::Array.
Schema::Array *arrayOf(Schema::LogicalDrive &drive)
{
    Core::DeviceFinder finder(drive.GetSharedThis());
    finder.AddAttribute(Core::Attribute(ATTR_NAME_TYPE, ATTR_VALUE_TYPE_ARRAY));
    Core::DeviceList found;
    finder.FindAll(found, Core::DeviceFinder::SCOPE_ANCESTORS);
    return found.empty() ? nullptr : dynamic_cast<Schema::Array *>(found.begin()->get());
}

} // namespace

std::optional<DriveGrouping> DriveGrouping::read(Schema::LogicalDrive &drive, std::span<const char *const> levels)
{
    if (!hasLevel(drive, levels))
        return std::nullopt;
    auto *controller =
        dynamic_cast<Schema::ArrayController *>(FindControllerGroup(drive.GetSharedThis()).FirstController().get());
    Schema::Array *array = arrayOf(drive);
    if (controller == nullptr || array == nullptr || !controller->SupportsDriveGroups())
        return std::nullopt;
    SenseLogicalDriveCommand<MirrorDrivePairInfoTrait> grouping(drive.GetDriveNumber(), 0, 0);
    if (!grouping.execute(drive))
        return std::nullopt;
    const auto *reply = reinterpret_cast<const unsigned char *>(grouping.payload().get());
    // Counted in bytes and capped at 2 * 512 = 1024; a shorter reply lowers the limit, which keeps
    // the reads below inside the payload.
    const std::size_t received = std::min<std::size_t>(grouping.payload().length(), 2u * kEntries);
    DriveGrouping result;
    PhysicalDriveMap &data = array->GetDataDrives();
    for (uint32_t position = 0; position < data.BitCount(); ++position) {
        if (!data.IsSet(position))
            continue;
        // A data drive without an entry gives no layout at all.
        if (2u * position + 1 >= received)
            return std::nullopt;
        // Both vectors grow together, which keeps entries[i] matched to positions[i] even when the
        // map has gaps.
        result.positions.push_back(static_cast<uint16_t>(position));
        // Entries are little-endian and indexed by position: position 3 reads bytes 6 and 7, and
        // 0x34 followed by 0x12 gives 0x1234.
        result.entries.push_back(static_cast<uint16_t>(reply[2 * position] | reply[2 * position + 1] << 8));
    }
    return result;
}

} // namespace Operations
