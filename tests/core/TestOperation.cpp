/*
 * Routes the hooks of a scripted operation to the test's functions, or to a default where none is
 * set, and records the visit and its arguments before the body runs.
 */
#include "TestOperation.h"

#include "core/Device.h"
#include "core/Filter.h"

namespace Stub {

namespace {

class ScriptedFilter : public Core::Filter {
public:
    explicit ScriptedFilter(const TestOperation::Answer &answer) : answer_(answer) {}
    Core::FilterReturn Evaluate(Core::DevicePtr device) override
    {
        return answer_ ? answer_(device) : Core::FilterReturn();
    }

private:
    TestOperation::Answer answer_;
};

} // namespace

Core::CapabilityPtr TestOperation::GetCapability(Core::DevicePtr device)
{
    return describe ? describe(device) : Core::DeviceOperation::GetCapability(device);
}

Core::FilterPtr TestOperation::pFilterImpl() const
{
    // The filter gets a copy of the current answer, so a later change to the member does not reach
    // a filter already made.
    return Core::FilterPtr(new ScriptedFilter(answer));
}

Core::OperationReturn TestOperation::run(Core::Device &device)
{
    visited.push_back(device.GetUniqueId().c_str());
    for (ArgumentList::const_iterator it = BeginArguments(); it != EndArguments(); ++it)
        seenArguments.push_back(std::string(it->second.first.c_str()) + "=" + it->second.second.toString().c_str());
    return body ? body(device) : Core::OperationReturn();
}

} // namespace Stub
