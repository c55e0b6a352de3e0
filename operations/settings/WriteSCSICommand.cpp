/*
 * Sends a SCSI command built by the caller, leaving the work to the performRawCommand template,
 * which Visit supplies with the facet and command types, the argument name, the accessor and the
 * performing function.
 */
#include "operations/settings/WriteSCSICommand.h"

#include "operations/settings/Vocabulary.h"

#include "operations/common/PerformScsiCommand.h"
#include "operations/discovery/RawCommandRead.h"
#include "operations/common/Vocabulary.h"

namespace Operations {

WriteSCSICommand::WriteSCSICommand() : Core::DeviceOperation(7)
{
}

Core::OperationReturn WriteSCSICommand::Visit(Core::Device *device)
{
    return performRawCommand<SCSIDevice, ScsiCommand>(*this, device, ATTR_NAME_SCSI_COMMAND,
                                                      &Core::AttributeValue::AsScsiCommand, PerformScsiCommand);
}

Common::string WriteSCSICommand::GetName()
{
    return OPERATION_WRITE_SCSI_COMMAND;
}

int WriteSCSICommand::GetKind()
{
    return KIND_WRITE;
}

Core::FilterPtr WriteSCSICommand::pFilterImpl() const
{
    // Only the device type and the refusal reason differ from the shared template, so the body
    // stays empty.
    class WriteSCSICommandFilter
        : public RawCommandFilter<SCSIDevice, ATTR_VALUE_UNAVAILABLE_REASON_NOT_A_SCSI_DEVICE> {};
    return Core::FilterPtr(new WriteSCSICommandFilter());
}

} // namespace Operations
