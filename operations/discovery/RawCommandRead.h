#pragma once

#include "operations/common/SetArgumentStatus.h"

#include "commands/CommandRunners.h"
#include "core/Device.h"
#include "core/DeviceOperation.h"
#include "core/Filter.h"
#include "core/Vocabulary.h"

namespace Operations {

// What the raw command operations share, reads and writes alike (they differ only in kind and
// reenumerate mask): the caller's own command object, passed by pointer under one argument, goes
// out through one facet of the device; the reply stays in the caller's object.

// Offered on devices that have the facet, refused for the reason on any other.
template <class Facet, const char *Reason>
class RawCommandFilter : public Core::Filter {
public:
    Core::FilterReturn Evaluate(Core::DevicePtr device) override
    {
        if (dynamic_cast<Facet *>(device.get()) != nullptr)
            return Core::FilterReturn();
        return Core::FilterReturn(Reason);
    }
};

// The perform of all of them. A device without the facet fails and is sent nothing: performed
// anyway, the command must not pass for a success that was never sent.
template <class Facet, class Command>
Core::OperationReturn performRawCommand(Core::DeviceOperation &operation, Core::Device *device,
                                        const char *argumentName, Command *(Core::AttributeValue::*commandOf)() const,
                                        bool (*send)(Command &, Facet &, Core::OperationReturn &))
{
    Core::OperationReturn result;
    if (!operation.HasArgument(argumentName)) {
        SetArgumentStatus(ATTR_VALUE_STATUS_ARGUMENT_MISSING, argumentName, result);
        return result;
    }
    Facet *facet = dynamic_cast<Facet *>(device);
    if (facet == nullptr)
        return Core::OperationReturn(Common::string(ATTR_VALUE_STATUS_FAILURE));
    Command *command = (operation.GetArgumentValue(argumentName).*commandOf)();
    if (command == nullptr) {
        SetArgumentStatus(ATTR_VALUE_STATUS_ARGUMENT_INVALID, argumentName, result);
        return result;
    }
    send(*command, *facet, result);
    return result;
}

// A BMIC command sent with the command runner's retries.
inline bool sendRawBmicCommand(BmicCommand &command, BMICDevice &device, Core::OperationReturn &result)
{
    return runBmicCommand<BMICDevice>(command, &device, result);
}

} // namespace Operations
