/*
 * Records in the operation result why a command could not be run or did not succeed. The command
 * runners come here when execute returns false or the device is null; the detail codes are
 * published first, then the status text, from which the return value is taken.
 */
#include "commands/CommandRunners.h"

#include "core/AttributePublisher.h"
#include "core/Vocabulary.h"
#include "foundation/NumberText.h"

namespace Operations {

namespace {

void publish(Core::OperationReturn &result, const char *name, const Common::string &value)
{
    Core::AttributePublisher::PublishAttribute(result, Core::Attribute(name, value));
}

void publishDetails(const SCSIStatus &outcome, Core::OperationReturn &result)
{
    // A library error ends the details here, so a result carries either this code or the five
    // status and sense values, not both.
    if (outcome.getLowLevelStatus() != 0) {
        // Library codes have the top bit set and read as negative numbers.
        publish(result, ATTR_NAME_LOW_LEVEL_STATUS, Common::toString(static_cast<int>(outcome.getLowLevelStatus())));
        return;
    }
    publish(result, ATTR_NAME_SCSI_COMMAND_STATUS,
            Common::toString(static_cast<unsigned int>(outcome.getCommandStatus())));
    publish(result, ATTR_NAME_SCSI_STATUS, Common::toString(static_cast<unsigned int>(outcome.getScsiStatus())));
    publish(result, ATTR_NAME_SCSI_SENSE_KEY, Common::toString(static_cast<unsigned int>(outcome.getSenseKey())));
    publish(result, ATTR_NAME_SCSI_ASC, Common::toString(static_cast<unsigned int>(outcome.getASC())));
    publish(result, ATTR_NAME_SCSI_ASCQ, Common::toString(static_cast<unsigned int>(outcome.getASCQ())));
}

} // namespace

bool publishCommandFailure(const SCSIStatus &outcome, Core::OperationReturn &result)
{
    publishDetails(outcome, result);
    // An outcome without a name takes the failure text. The comparison below is on text, so a name
    // equal to the success text makes runCommand return true although execute returned false.
    const Common::string status(outcome.hasStatusName() ? outcome.getStatusName() : ATTR_VALUE_STATUS_FAILURE);
    publish(result, ATTR_NAME_STATUS, status);
    return status == ATTR_VALUE_STATUS_SUCCESS;
}

void publishMissingFacet(Core::OperationReturn &result)
{
    publish(result, ATTR_NAME_STATUS, ATTR_VALUE_STATUS_FAILURE);
}

} // namespace Operations
