#pragma once

#include "core/AttributePublisher.h"
#include "core/Capability.h"
#include "core/DevicePublisher.h"
#include "core/Filter.h"
#include "core/ReenumerateContext.h"
#include "core/VisitorDevice.h"

namespace Core {

// A named piece of work on a device, of one of four kinds, shared by every device of a type. The
// caller sets its arguments, the device performs it and then clears them, so the argument list and
// the context belong to one caller at a time: nothing here guards against two threads preparing
// the same operation.
class DeviceOperation : public VisitorDevice, public AttributePublisher, public DevicePublisher {
public:
    // Bits with which an argument is given. The value 2 exists without a name; nothing produces it.
    enum EnAction { ACTION_ADD = 1, ACTION_REMOVE = 4, ACTION_ABSOLUTE = 8 };

    static constexpr int KIND_READ = 0;
    static constexpr int KIND_WRITE = 1;
    static constexpr int KIND_DISCOVER = 2;
    static constexpr int KIND_ASSOCIATION = 3;

    using Argument = Common::pair<EnAction, Attribute>;
    using ArgumentList = Common::list<Argument>;

    // The reenumerate mask: bit values 1 or 2 let a read or discover operation run in a
    // reenumeration's discovery pass, 4 an association operation in its association pass; 0 means
    // performed by name only.
    explicit DeviceOperation(int reenumerateMask);
    virtual ~DeviceOperation() = 0;

    using AttributePublisher::Publish;
    using DevicePublisher::Publish;

    // An empty capability: no arguments.
    virtual CapabilityPtr GetCapability(DevicePtr device);
    virtual Common::string GetName() = 0;
    virtual int GetKind() = 0;

    Common::string OperationName() { return GetName(); }
    int OperationKind() { return GetKind(); }
    int GetReenumerateMask() const { return reenumerateMask_; }
    FilterPtr GetFilter() const { return pFilterImpl(); }
    // Whether Perform reads the controller again when this write operation does not answer
    // success after a device took one of its writes (WriteLedger). Firmware flashes and
    // activations answer no: what they write shows only after an activation and a reset, and their
    // callers rediscover the devices themselves.
    virtual bool RereadsAfterPartialWrite() const { return true; }

    // Removes an equal argument (same action, name and typed value) first, so the list never holds
    // one twice, and appends; a name may still appear with several values or actions.
    void AddArgument(const Argument &argument);
    void AddArgument(EnAction action, const Common::string &name, const AttributeValue &value);
    void RemoveArgument(const Argument &argument);
    bool HasArgument(const Common::string &name) const;
    bool HasArgumentValue(const Common::string &name, const Common::string &text) const;
    // The text of the first argument of that name, whatever its action; empty when none.
    Common::string GetArgument(const Common::string &name) const;
    AttributeValue GetArgumentValue(const Common::string &name) const;
    ArgumentList::const_iterator BeginArguments() const { return arguments_.begin(); }
    ArgumentList::const_iterator EndArguments() const { return arguments_.end(); }
    void ClearArguments();

    void SetContext(const ReenumerateContextPtr &context) { context_ = context; }
    ReenumerateContextPtr GetContext() const { return context_; }

    // Adds the default values of the arguments not given and checks the given ones against the
    // operation's capability on the device: 0 all satisfied, 1 a value is missing and has no
    // default, 2 a given value is not allowed (2 stays once reached). Arguments are added whatever
    // the answer.
    int CompleteArguments(DevicePtr device);
    void CompleteArgumentsFrom(int *status, CapabilityPtr node);

private:
    // A new NullFilter from the static pool: available everywhere.
    virtual FilterPtr pFilterImpl() const;

    ArgumentList::const_iterator FindArgument(const Common::string &name) const;
    void CompleteGivenArgument(int *status, const CapabilityPtr &argumentClass, const Common::string &name);
    void AddDefaultArguments(int *status, const CapabilityPtr &argumentClass, const Common::string &name);
    void AddRelativeArguments(int *status, const CapabilityPtr &argumentClass, const Common::string &name);

    int reenumerateMask_;
    ArgumentList arguments_;
    ReenumerateContextPtr context_;
};

} // namespace Core
