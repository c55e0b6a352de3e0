/*
 * Passes a command built by the caller to the shared raw-command template, which is told the
 * device facet, the argument's name, the accessor for its value and the function that sends it.
 * The filter is made from a template for the same facet, so offering and performing look for the
 * same kind of access.
 */
#include "operations/settings/WriteBMICCommand.h"

#include "operations/settings/Vocabulary.h"

#include "operations/discovery/RawCommandRead.h"
#include "operations/common/Vocabulary.h"

namespace Operations {

WriteBMICCommand::WriteBMICCommand() : Core::DeviceOperation(7)
{
}

Core::OperationReturn WriteBMICCommand::Visit(Core::Device *device)
{
    return performRawCommand<BMICDevice, BmicCommand>(*this, device, ATTR_NAME_BMIC_COMMAND,
                                                      &Core::AttributeValue::AsBmicCommand, sendRawBmicCommand);
}

Common::string WriteBMICCommand::GetName()
{
    return OPERATION_WRITE_BMIC_COMMAND;
}

int WriteBMICCommand::GetKind()
{
    return KIND_WRITE;
}

Core::FilterPtr WriteBMICCommand::pFilterImpl() const
{
    // The class adds nothing to its base; the reason is a template argument and so is fixed at
    // compile time.
    class WriteBMICCommandFilter
        : public RawCommandFilter<BMICDevice, ATTR_VALUE_UNAVAILABLE_REASON_NOT_A_BMIC_DEVICE> {};
    return Core::FilterPtr(new WriteBMICCommandFilter());
}

} // namespace Operations
