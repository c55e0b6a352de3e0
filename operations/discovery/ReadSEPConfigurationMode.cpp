/*
 * Reads both configuration modes of an enclosure processor with one SCSI command and turns the
 * reply bytes into named attributes. The filter decides where the operation is offered; the visit
 * sends the command, stops on a failure and otherwise publishes the two names.
 */
#include "operations/discovery/ReadSEPConfigurationMode.h"

#include "operations/discovery/ReadSEPConfigurationModeFilter.h"
#include "operations/common/RunScsiCommand.h"
#include "operations/discovery/SEPConfigurationModeNames.h"
#include "operations/common/SEPVocabulary.h"

#include "schema/SEP.h"
#include "transport/ReadSEPConfigurationMode.h"

namespace Operations {

ReadSEPConfigurationMode::ReadSEPConfigurationMode() : Core::DeviceOperation(0)
{
}

Common::string ReadSEPConfigurationMode::GetName()
{
    return OPERATION_READ_SEP_CONFIGURATION_MODE;
}

int ReadSEPConfigurationMode::GetKind()
{
    return KIND_READ;
}

Core::FilterPtr ReadSEPConfigurationMode::pFilterImpl() const
{
    return Core::FilterPtr(new ReadSEPConfigurationModeFilter());
}

// Reply byte 0 is the NVRAM mode, byte 1 the current one. As every read, it writes onto the device.
Core::OperationReturn ReadSEPConfigurationMode::Visit(Schema::SEP &sep)
{
    Core::OperationReturn result;
    // The command is built over this buffer, so the reply is read from here after the run and the
    // buffer must outlive the command.
    unsigned char reply[4] = {};
    ::ReadSEPConfigurationMode command(reply);
    // Returning here keeps the zeroed bytes of a failed read from being published as modes.
    if (!runScsiCommand(command, &sep, result))
        return result;
    PublishAttribute(sep, Core::Attribute(ATTR_NAME_NVRAM_CONFIGURATION_MODE, nvramConfigurationModeName(reply[0])));
    PublishAttribute(sep,
                     Core::Attribute(ATTR_NAME_CURRENT_CONFIGURATION_MODE, currentConfigurationModeName(reply[1])));
    return result;
}

} // namespace Operations
