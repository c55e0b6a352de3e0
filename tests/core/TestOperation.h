#pragma once

// An operation whose name, kind, mask, visit, filter and capability a test scripts. It visits
// every stub type and counts its visits.

#include "StubDevices.h"

#include "core/DeviceOperation.h"

#include <functional>
#include <string>
#include <vector>

namespace Stub {

class TestOperation : public Core::DeviceOperation,
                      public Visitor<Root>,
                      public Visitor<Composite>,
                      public Visitor<Leaf> {
public:
    using Body = std::function<Core::OperationReturn(Core::Device &)>;
    using Answer = std::function<Core::FilterReturn(Core::DevicePtr)>;
    using Describe = std::function<Core::CapabilityPtr(Core::DevicePtr)>;

    TestOperation(const char *name, int kind, int mask = 7) : DeviceOperation(mask), name_(name), kind_(kind) {}

    using Core::DeviceOperation::Visit;
    Core::OperationReturn Visit(Root &device) override { return run(device); }
    Core::OperationReturn Visit(Composite &device) override { return run(device); }
    Core::OperationReturn Visit(Leaf &device) override { return run(device); }

    Common::string GetName() override { return name_; }
    int GetKind() override { return kind_; }
    Core::CapabilityPtr GetCapability(Core::DevicePtr device) override;

    Body body;
    Answer answer;
    Describe describe;
    // The unique ids of the devices visited, in order.
    std::vector<std::string> visited;
    // The arguments as the visit saw them: "name=text" in list order.
    std::vector<std::string> seenArguments;

private:
    Core::OperationReturn run(Core::Device &device);
    Core::FilterPtr pFilterImpl() const override;

    Common::string name_;
    int kind_;
};

using TestOperationPtr = Common::shared_ptr<TestOperation>;

inline TestOperationPtr makeOperation(const char *name, int kind, int mask = 7)
{
    return TestOperationPtr(new TestOperation(name, kind, mask));
}

} // namespace Stub
