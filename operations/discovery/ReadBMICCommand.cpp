/*
 * Binds the shared raw-command templates to BMIC: performRawCommand gets the attribute that holds
 * the command, the accessor that reads it and the function that sends it, while the filter gets
 * the same device facet and the reason to report where that facet is missing.
 */
#include "operations/discovery/ReadBMICCommand.h"

#include "operations/common/OperationVocabulary.h"
#include "operations/discovery/RawCommandRead.h"
#include "operations/common/Vocabulary.h"

namespace Operations {

ReadBMICCommand::ReadBMICCommand() : Core::DeviceOperation(0)
{
}

ReadBMICCommand::~ReadBMICCommand() = default;

Core::OperationReturn ReadBMICCommand::Visit(Core::Device *device)
{
    return performRawCommand<BMICDevice, BmicCommand>(*this, device, ATTR_NAME_BMIC_COMMAND,
                                                      &Core::AttributeValue::AsBmicCommand, sendRawBmicCommand);
}

Common::string ReadBMICCommand::GetName()
{
    return OPERATION_READ_BMIC_COMMAND;
}

int ReadBMICCommand::GetKind()
{
    return KIND_READ;
}

Core::FilterPtr ReadBMICCommand::pFilterImpl() const
{
    class ReadBMICCommandFilter : public RawCommandFilter<BMICDevice, ATTR_VALUE_UNAVAILABLE_REASON_NOT_A_BMIC_DEVICE> {
    };
    return Core::FilterPtr(new ReadBMICCommandFilter());
}

} // namespace Operations
