/*
 * Binds the SCSI types to the shared raw-command templates. The visit supplies the attribute that
 * carries the caller's command, the accessor that extracts it and the function that sends it; the
 * filter supplies the reason reported for a device that is not SCSI.
 */
#include "operations/discovery/ReadSCSICommand.h"

#include "operations/common/OperationVocabulary.h"
#include "operations/common/PerformScsiCommand.h"
#include "operations/discovery/RawCommandRead.h"
#include "operations/common/Vocabulary.h"

namespace Operations {

ReadSCSICommand::ReadSCSICommand() : Core::DeviceOperation(0)
{
}

ReadSCSICommand::~ReadSCSICommand() = default;

Core::OperationReturn ReadSCSICommand::Visit(Core::Device *device)
{
    return performRawCommand<SCSIDevice, ScsiCommand>(*this, device, ATTR_NAME_SCSI_COMMAND,
                                                      &Core::AttributeValue::AsScsiCommand, PerformScsiCommand);
}

Common::string ReadSCSICommand::GetName()
{
    return OPERATION_READ_SCSI_COMMAND;
}

int ReadSCSICommand::GetKind()
{
    return KIND_READ;
}

Core::FilterPtr ReadSCSICommand::pFilterImpl() const
{
    class ReadSCSICommandFilter : public RawCommandFilter<SCSIDevice, ATTR_VALUE_UNAVAILABLE_REASON_NOT_A_SCSI_DEVICE> {
    };
    return Core::FilterPtr(new ReadSCSICommandFilter());
}

} // namespace Operations
