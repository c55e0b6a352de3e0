/*
 * Sends a chosen configuration mode to an enclosure processor. GetCapability offers the modes by
 * name and marks the one the device's NVRAM attribute shows; Visit turns the given name back into
 * its byte and sends that in one SCSI command. Argument errors are settled before the command is
 * built.
 */
#include "operations/settings/WriteSetSEPConfigurationMode.h"

#include "operations/settings/Vocabulary.h"

#include "operations/common/ArgumentCapability.h"
#include "operations/common/RunScsiCommand.h"
#include "operations/common/SEPVocabulary.h"
#include "operations/common/SetArgumentStatus.h"
#include "operations/discovery/ReadSEPConfigurationModeFilter.h"
#include "operations/discovery/SEPConfigurationModeNames.h"

#include "core/Device.h"
#include "core/Vocabulary.h"
#include "schema/SEP.h"
#include "transport/WriteSEPConfigurationMode.h"

namespace Operations {
namespace {

// Exclusive upper bound of the loop over the modes, which run from 0 to 7.
constexpr unsigned char kModes = 8;

// A processor that has not been read yet counts as being in mode 0.
Common::string nvramModeOf(const Core::DevicePtr &device)
{
    if (!device->HasAttribute(ATTR_NAME_NVRAM_CONFIGURATION_MODE))
        return nvramConfigurationModeName(0);
    return device->GetAttribute(ATTR_NAME_NVRAM_CONFIGURATION_MODE);
}

} // namespace

WriteSetSEPConfigurationMode::WriteSetSEPConfigurationMode() : Core::DeviceOperation(7)
{
}

Common::string WriteSetSEPConfigurationMode::GetName()
{
    return OPERATION_WRITE_SET_SEP_CONFIGURATION_MODE;
}

int WriteSetSEPConfigurationMode::GetKind()
{
    return KIND_WRITE;
}

// The read and the write are offered on the same processors.
Core::FilterPtr WriteSetSEPConfigurationMode::pFilterImpl() const
{
    return Core::FilterPtr(new ReadSEPConfigurationModeFilter());
}

Core::CapabilityPtr WriteSetSEPConfigurationMode::GetCapability(Core::DevicePtr device)
{
    Core::CapabilityPtr root(new Core::Capability());
    const Common::string nvram = nvramModeOf(device);
    Core::CapabilityPtr argument = closedTextArgument(ATTR_NAME_CONFIGURATION_MODE);
    // Two sets of names meet here: the argument offers configurationModeName, while the present
    // mode is matched through nvramConfigurationModeName. The shared number ties them together, so
    // an attribute holding the NVRAM name of 3 marks the fourth value.
    for (unsigned char mode = 0; mode < kModes; ++mode)
        PublishCapability(argument.get(), argumentValue(configurationModeName(mode).c_str(), mode == 0,
                                                        nvram == nvramConfigurationModeName(mode)));
    PublishCapability(root.get(), argument);
    return root;
}

Core::OperationReturn WriteSetSEPConfigurationMode::Visit(Schema::SEP &sep)
{
    Core::OperationReturn result{Common::string(ATTR_VALUE_STATUS_SUCCESS)};
    if (!HasArgument(ATTR_NAME_CONFIGURATION_MODE)) {
        SetArgumentStatus(ATTR_VALUE_STATUS_ARGUMENT_MISSING, ATTR_NAME_CONFIGURATION_MODE, result);
        return result;
    }
    // The optional keeps a refused text apart from mode 0, which is a valid byte. The test below
    // therefore asks whether there is a value, not whether it is nonzero.
    const std::optional<unsigned char> mode = configurationModeByte(GetArgument(ATTR_NAME_CONFIGURATION_MODE));
    if (!mode) {
        SetArgumentStatus(ATTR_VALUE_STATUS_ARGUMENT_INVALID, ATTR_NAME_CONFIGURATION_MODE, result);
        return result;
    }
    ::WriteSEPConfigurationMode command(*mode);
    // The outcome of the command goes into result, which held success until now.
    runScsiCommand(command, &sep, result);
    return result;
}

} // namespace Operations
