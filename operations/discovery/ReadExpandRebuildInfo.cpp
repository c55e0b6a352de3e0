/*
 * Refreshes a logical drive's status and its rebuild or expansion progress by way of the status
 * command. The filter admits a drive that already has a status, both block totals and at least one
 * blocks-left value. Visit then clears the old progress, sends the command, publishes the decoded
 * status and lets that status choose which progress values to write. The progress helpers write to
 * the drive and the result, while the status goes onto the drive alone.
 */
#include "operations/discovery/ReadExpandRebuildInfo.h"

#include "operations/common/AttributeWriter.h"
#include "operations/common/ControllerVocabulary.h"
#include "operations/common/LogicalDriveVocabulary.h"
#include "operations/common/OperationVocabulary.h"
#include "operations/discovery/ProgressPercent.h"

#include "commands/CommandRunners.h"
#include "commands/LogicalDriveCommand.h"
#include "commands/ReadCommandTraits.h"
#include "core/AttributePublisher.h"
#include "core/Filter.h"
#include "schema/LogicalDrive.h"

namespace Operations {

namespace {

constexpr uint32_t kUse64BitField = 0xFFFFFFFF;

const char *const progressAttributes[] = {
    ATTR_NAME_BLOCKS_LEFT_TO_EXPAND,
    ATTR_NAME_BLOCKS_LEFT_TO_REBUILD,
    ATTR_NAME_EXPAND_PERCENT_COMPLETE,
    ATTR_NAME_REBUILD_PERCENT_COMPLETE,
};

class ReadExpandRebuildInfoFilter : public Core::Filter {
public:
    Core::FilterReturn Evaluate(Core::DevicePtr device) override
    {
        Core::FilterReturn answer;
        // Both totals are required up front, because which of them the percentage is measured
        // against is known only once Visit has read the status.
        const bool sized = device->HasAttribute(ATTR_NAME_STATUS) && device->HasAttribute(ATTR_NAME_BLOCKS_PER_DRIVE) &&
                           device->HasAttribute(ATTR_NAME_USEABLE_BLOCKS);
        const bool running = device->HasAttribute(ATTR_NAME_BLOCKS_LEFT_TO_EXPAND) ||
                             device->HasAttribute(ATTR_NAME_BLOCKS_LEFT_TO_REBUILD);
        if (!sized || !running)
            answer.SetUnavailable(ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE);
        return answer;
    }
};

// Onto the drive and into the result; an empty value goes to neither.
void publishBoth(Schema::LogicalDrive &drive, Core::OperationReturn &result, const char *name,
                 const Common::string &value)
{
    AttributeWriter(drive).text(name, value);
    Core::AttributePublisher::PublishAttribute(result, Core::Attribute(name, value));
}

void publishProgress(Schema::LogicalDrive &drive, Core::OperationReturn &result, const char *percentName,
                     const char *leftName, const char *totalName, uint64_t left)
{
    publishBoth(drive, result, percentName, progressPercent(drive, totalName, left));
    publishBoth(drive, result, leftName, Common::toString(static_cast<unsigned long long>(left)));
}

} // namespace

ReadExpandRebuildInfo::ReadExpandRebuildInfo() : Core::DeviceOperation(0)
{
}

Common::string ReadExpandRebuildInfo::GetName()
{
    return OPERATION_READ_EXPAND_REBUILD_INFO;
}

int ReadExpandRebuildInfo::GetKind()
{
    return KIND_READ;
}

Core::FilterPtr ReadExpandRebuildInfo::pFilterImpl() const
{
    return Core::FilterPtr(new ReadExpandRebuildInfoFilter());
}

Core::OperationReturn ReadExpandRebuildInfo::Visit(Schema::LogicalDrive &drive)
{
    AttributeWriter writer(drive);
    // Cleared before the command, so a failed read or a drive that has gone from rebuilding to
    // expanding keeps no stale progress. With both blocks-left values gone, the filter answers not
    // applicable until one is published again.
    for (const char *name : progressAttributes)
        writer.remove(name);
    Core::OperationReturn result;
    SenseLogicalDriveCommand<SenseLogicalDriveStatusTrait> status(drive.GetDriveNumber(), 0, 0);
    // Past the library's cache: the caller wants the progress as it is now.
    status.setOption2(1);
    status.setOption3(1);
    if (!runBmicCommand(status, &drive, result) || !result.IsSuccess())
        return result;
    const _LOGICAL_DRIVE_STATUS &reply = *status.payload();
    writer.text(ATTR_NAME_STATUS, Schema::LogicalDrive::DecodeStatus(status.payload()));
    uint64_t left = reply.dwBlocksLeftToRecover;
    // The 32-bit count gives way to the 64-bit one only when it is all ones and the wide field is
    // filled: 0xFFFFFFFF with 5000000000 gives 5000000000, while 0xFFFFFFFF with 0 stays
    // 4294967295.
    if (left == kUse64BitField && reply.qwBigBlocksLeftToRecover != 0)
        left = reply.qwBigBlocksLeftToRecover;
    // The reply has one blocks-left count for both jobs, so the status decides its meaning: a
    // rebuild is measured against the blocks per drive, an expansion against the useable blocks.
    // The two waiting states get a percentage text but no blocks-left value, and any other status
    // leaves all four attributes absent.
    const Common::string current = drive.GetAttribute(ATTR_NAME_STATUS);
    if (current == ATTR_VALUE_STATUS_RECOVERING)
        publishProgress(drive, result, ATTR_NAME_REBUILD_PERCENT_COMPLETE, ATTR_NAME_BLOCKS_LEFT_TO_REBUILD,
                        ATTR_NAME_BLOCKS_PER_DRIVE, left);
    else if (current == ATTR_VALUE_STATUS_READY_FOR_RECOVERY)
        publishBoth(drive, result, ATTR_NAME_REBUILD_PERCENT_COMPLETE, noProgress());
    else if (current == ATTR_VALUE_STATUS_EXPANDING)
        publishProgress(drive, result, ATTR_NAME_EXPAND_PERCENT_COMPLETE, ATTR_NAME_BLOCKS_LEFT_TO_EXPAND,
                        ATTR_NAME_USEABLE_BLOCKS, left);
    else if (current == ATTR_VALUE_STATUS_QUEUED_FOR_EXPANSION)
        publishBoth(drive, result, ATTR_NAME_EXPAND_PERCENT_COMPLETE, noProgress());
    return result;
}

} // namespace Operations
