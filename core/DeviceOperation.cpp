/*
 * Keeps an operation's argument list and completes it from the capability tree that GetCapability
 * answers for a device. CompleteArguments walks the argument classes of that tree: a given
 * argument is matched against the instances of its class, a missing one is filled in as the action
 * of the class asks, and the walk goes on below each instance chosen. The status is passed down by
 * pointer and the argument list is shared by all steps, so an argument added early counts as given
 * when its name comes up again deeper.
 */
#include "core/DeviceOperation.h"

#include "core/CapabilityFinder.h"
#include "core/Device.h"
#include "core/NullFilter.h"
#include "core/Vocabulary.h"

namespace Core {

namespace {

// The argument classes' default instances, in child order.
CapabilityList defaultInstances(const CapabilityPtr &argumentClass)
{
    CapabilityFinder finder(argumentClass);
    finder.AddAttribute(Attribute(ATTR_NAME_DEFAULT_VALUE, AttributeValue(ATTR_VALUE_DEFAULT_VALUE_TRUE)));
    CapabilityList found;
    finder.FindAll(found);
    return found;
}

bool isDefault(const Capability &instance)
{
    return instance.HasAttributeValue(ATTR_NAME_DEFAULT_VALUE, ATTR_VALUE_DEFAULT_VALUE_TRUE);
}

} // namespace

DeviceOperation::DeviceOperation(int reenumerateMask) : reenumerateMask_(reenumerateMask)
{
}

DeviceOperation::~DeviceOperation() = default;

CapabilityPtr DeviceOperation::GetCapability(DevicePtr)
{
    // The result must not be null: CompleteArgumentsFrom dereferences it at once.
    return CapabilityPtr(new Capability());
}

FilterPtr DeviceOperation::pFilterImpl() const
{
    return FilterPtr(new NullFilter());
}

void DeviceOperation::AddArgument(const Argument &argument)
{
    // An equal argument is taken out first, so adding it again moves it to the end instead of
    // listing it twice. The same name with another value or action stays, which lets one name
    // carry several values.
    RemoveArgument(argument);
    arguments_.push_back(argument);
}

void DeviceOperation::AddArgument(EnAction action, const Common::string &name, const AttributeValue &value)
{
    AddArgument(Argument(action, Attribute(name, value)));
}

void DeviceOperation::RemoveArgument(const Argument &argument)
{
    for (ArgumentList::iterator it = arguments_.begin(); it != arguments_.end(); ++it) {
        // Action, name and value must all agree. The loop is left right after the erase, since the
        // iterator is no longer valid then.
        if (it->first == argument.first && it->second.first == argument.second.first &&
            it->second.second == argument.second.second) {
            arguments_.erase(it);
            return;
        }
    }
}

DeviceOperation::ArgumentList::const_iterator DeviceOperation::FindArgument(const Common::string &name) const
{
    ArgumentList::const_iterator it = arguments_.begin();
    while (it != arguments_.end() && !(it->second.first == name))
        ++it;
    return it;
}

bool DeviceOperation::HasArgument(const Common::string &name) const
{
    return FindArgument(name) != arguments_.end();
}

bool DeviceOperation::HasArgumentValue(const Common::string &name, const Common::string &text) const
{
    // Looks at the first entry of the name only: with the values A and then B given, asking for B
    // answers false.
    return HasArgument(name) && GetArgument(name) == text;
}

Common::string DeviceOperation::GetArgument(const Common::string &name) const
{
    return GetArgumentValue(name).toString();
}

AttributeValue DeviceOperation::GetArgumentValue(const Common::string &name) const
{
    ArgumentList::const_iterator found = FindArgument(name);
    // An absent name gives a default-constructed value; callers that must tell this from a given
    // one ask HasArgument.
    return found == arguments_.end() ? AttributeValue() : found->second.second;
}

void DeviceOperation::ClearArguments()
{
    arguments_.clear();
}

int DeviceOperation::CompleteArguments(DevicePtr device)
{
    // 0 means nothing was found wanting, 1 that a missing argument had no default, 2 that a given
    // value matched no instance. A 2 replaces a 1 but not the other way round, so the order of the
    // classes does not change the outcome.
    int status = 0;
    CompleteArgumentsFrom(&status, GetCapability(device));
    return status;
}

void DeviceOperation::CompleteArgumentsFrom(int *status, CapabilityPtr node)
{
    for (CapabilityList::iterator it = node->BeginChildren(); it != node->EndChildren(); ++it) {
        CapabilityPtr argumentClass = *it;
        const Common::string name = argumentClass->GetAttribute(ATTR_NAME_ATTRIBUTE_NAME);
        const Common::string action = argumentClass->GetAttribute(ATTR_NAME_ACTION);
        // Tested before the action, so a value the caller gave keeps the defaults of that name
        // from being added.
        if (HasArgument(name)) {
            CompleteGivenArgument(status, argumentClass, name);
        } else if (action == ATTR_VALUE_ACTION_ABSOLUTE || action == ATTR_VALUE_ACTION_BOTH) {
            AddDefaultArguments(status, argumentClass, name);
        } else if (action == ATTR_VALUE_ACTION_RELATIVE) {
            AddRelativeArguments(status, argumentClass, name);
        } else {
            // For any other action no argument is added under this name, but the classes below the
            // default instances are still completed.
            for (const CapabilityPtr &instance : defaultInstances(argumentClass))
                CompleteArgumentsFrom(status, instance);
        }
    }
}

void DeviceOperation::CompleteGivenArgument(int *status, const CapabilityPtr &argumentClass, const Common::string &name)
{
    // The values are taken first: completing below an instance may add arguments, and a re-added
    // argument moves within the list.
    Common::list<AttributeValue> given;
    for (const Argument &argument : arguments_) {
        if (argument.second.first == name)
            given.push_back(argument.second.second);
    }
    for (const AttributeValue &value : given) {
        CapabilityFinder finder(argumentClass);
        finder.AddAttribute(Attribute(name, value));
        CapabilityPtr instance = finder.FindFirst();
        // An unmatched value sets the status and the loop goes on, so the remaining values are
        // still completed below their own instances.
        if (instance.get() == nullptr)
            *status = 2;
        else
            CompleteArgumentsFrom(status, instance);
    }
}

void DeviceOperation::AddDefaultArguments(int *status, const CapabilityPtr &argumentClass, const Common::string &name)
{
    const CapabilityList defaults = defaultInstances(argumentClass);
    if (defaults.empty() && *status == 0)
        *status = 1;
    // Each default becomes an argument of its own: two default instances leave two entries of this
    // name, and the classes below both are completed.
    for (const CapabilityPtr &instance : defaults) {
        AddArgument(ACTION_ABSOLUTE, name, AttributeValue(instance->GetAttribute(name)));
        CompleteArgumentsFrom(status, instance);
    }
}

void DeviceOperation::AddRelativeArguments(int *status, const CapabilityPtr &argumentClass, const Common::string &name)
{
    for (CapabilityList::iterator it = argumentClass->BeginChildren(); it != argumentClass->EndChildren(); ++it) {
        CapabilityPtr instance = *it;
        // Each instance is listed, not just the defaults: if A and B are defaults and C is not,
        // the list gets add A, add B and remove C. The walk goes on below C too.
        AddArgument(isDefault(*instance) ? ACTION_ADD : ACTION_REMOVE, name,
                    AttributeValue(instance->GetAttribute(name)));
        CompleteArgumentsFrom(status, instance);
    }
}

} // namespace Core
