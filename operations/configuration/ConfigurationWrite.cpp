/*
 * Guards and sends logical drive configurations. Send refuses one that carries too few blocks,
 * then picks the command by kind and hands it to sendAs, which runs it and handles a refusal.
 * RewritesHold is the earlier check over a whole set of drives, made before the first write so
 * that a late failure does not leave some drives rewritten and others not.
 */
#include "operations/configuration/ConfigurationWrite.h"

#include "commands/CommandRunners.h"
#include "commands/LogicalDriveCommand.h"
#include "commands/ReadCommandTraits.h"
#include "commands/WriteCommandTraits.h"
#include "core/Device.h"
#include "core/AttributePublisher.h"
#include "core/Vocabulary.h"
#include "core/WriteLedger.h"
#include "foundation/DebugLog.h"
#include "operations/configuration/ConfigurationVocabulary.h"
#include "operations/configuration/VirtualArray.h"
#include "operations/configuration/VirtualLogicalDrive.h"

namespace Operations {
namespace {

// The trait fixes which command is sent; everything after the sending is the same for the three
// kinds.
template <BmicTrait Trait>
bool sendAs(BMICDevice &device, uint16_t driveNumber, const Common::copy_ptr<_LOGICAL_DRIVE_CONFIG> &configuration,
            Core::OperationReturn &result)
{
    SetLogicalDriveCommand<Trait> write(driveNumber, configuration, 0, 0);
    // The scope has to be open before the command runs, or the ledger would not show this write's
    // refusal in it.
    const Core::WriteLedger::Scope sent;
    if (runBmicCommand(write, &device, result) && result.IsSuccess())
        return true;
    // A configuration the controller refuses may have been planned from what another host has
    // changed since: asked again, the write plans from the controller's own view.
    if (!sent.RefusedWrites().empty()) {
        Core::WriteLedger::RequireRefresh();
        // A reason already on the result is kept, since it may say more than the general one.
        if (!result.HasAttribute(ATTR_NAME_OPERATION_FAILURE_REASON))
            Core::AttributePublisher::PublishAttribute(
                result, Core::Attribute(ATTR_NAME_OPERATION_FAILURE_REASON, ATTR_VALUE_OPERATION_FAILURE_REASON_WRITE_REFUSED));
    }
    return false;
}

} // namespace

bool ConfigurationWrite::Carries(const _LOGICAL_DRIVE_CONFIG &configuration, uint64_t blocks)
{
    // Equality is enough: a configuration of 1000 blocks carries a drive of 1000, while one of 999
    // does not.
    return VirtualLogicalDrive::CarriedBlocks(configuration) >= blocks;
}

bool ConfigurationWrite::RewritesHold(const Core::DeviceList &logicalDrives)
{
    for (const Core::DevicePtr &device : logicalDrives) {
        // A plan is built from each drive's own parent, so the list may span several arrays. An
        // empty list holds.
        const VirtualArray plan(device->GetParent());
        if (!plan.RewriteHolds(VirtualLogicalDrive(device).driveNumber))
            return false;
    }
    return true;
}

bool ConfigurationWrite::Send(BMICDevice &device, Kind kind, uint16_t driveNumber,
                              const Common::copy_ptr<_LOGICAL_DRIVE_CONFIG> &configuration, uint64_t keeps,
                              Core::OperationReturn &result)
{
    // A result that has already failed stops the write, so chained sends need no check between
    // them and the first failure is preserved.
    if (!result.IsSuccess())
        return false;
    // This must come before the switch, as a write that cuts the drive would still answer success.
    if (!Carries(*configuration, keeps)) {
        Common::DebugLog::printf("Logical drive %u would lose blocks: its configuration carries %llu of %llu",
                                 unsigned{driveNumber},
                                 static_cast<unsigned long long>(VirtualLogicalDrive::CarriedBlocks(*configuration)),
                                 static_cast<unsigned long long>(keeps));
        result = Core::OperationReturn(Common::string(ATTR_VALUE_STATUS_FAILURE));
        return false;
    }
    switch (kind) {
    case Kind::Set:
        return sendAs<SetLogicalDriveConfigurationTrait>(device, driveNumber, configuration, result);
    case Kind::Change:
        return sendAs<ChangeLogicalDriveConfigurationTrait>(device, driveNumber, configuration, result);
    default:
        return sendAs<JoinSplitLogicalDriveTrait>(device, driveNumber, configuration, result);
    }
}

} // namespace Operations
