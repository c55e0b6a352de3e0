/*
 * Reads the devices an operation names and finds them in the tree: absoluteArgumentValues collects
 * the ids, deviceWithId resolves one of them, and failureWithReason builds the answer for a
 * refusal.
 */
#include "operations/configuration/NamedDrives.h"

#include "core/AttributePublisher.h"
#include "core/Device.h"
#include "core/DeviceFinder.h"
#include "core/Vocabulary.h"

namespace Operations {

std::vector<Common::string> absoluteArgumentValues(const Core::DeviceOperation &operation, const char *name)
{
    // Repeated values are kept and an absent argument gives an empty list, so callers must check
    // for both.
    std::vector<Common::string> values;
    for (Core::DeviceOperation::ArgumentList::const_iterator argument = operation.BeginArguments();
         argument != operation.EndArguments(); ++argument)
        if (argument->first == Core::DeviceOperation::ACTION_ABSOLUTE && argument->second.first == name)
            values.push_back(argument->second.second.toString());
    return values;
}

Core::DevicePtr deviceWithId(const Core::DevicePtr &root, const Common::string &id)
{
    // A null root comes back as the null answer, and no search is started.
    if (root.get() == nullptr)
        return root;
    Core::DeviceFinder finder(root);
    finder.AddAttribute(Core::Attribute(ATTR_NAME_UNIQUE_ID, id));
    return finder.FindFirst(Core::DeviceFinder::SCOPE_DESCENDANTS);
}

Core::OperationReturn failureWithReason(const char *reason)
{
    Core::OperationReturn result{Common::string(ATTR_VALUE_STATUS_FAILURE)};
    Core::AttributePublisher::PublishAttribute(result, Core::Attribute(ATTR_NAME_OPERATION_FAILURE_REASON, reason));
    return result;
}

} // namespace Operations
