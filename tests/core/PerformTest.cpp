/*
 * Performs stub operations on a root with one child and checks the result, the operation's
 * arguments and the log together. Perform turns down a deleted device, otherwise lets the
 * operation visit it, then stamps the id and operation name on the result and clears the
 * arguments. Timing is off unless the module switch is set. An exception from the visit passes
 * through to the caller and skips the steps after it.
 */
#include "tests/support/DebugLogCapture.h"
#include "StubDevices.h"
#include "TestOperation.h"

#include "core/ModuleSwitches.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

namespace {

using Core::Attribute;
using Core::DeviceOperation;
using Core::DevicePtr;

// The log capture is a member, so it is in place before the constructor body builds the tree; the
// exact message lists expect that building logs nothing.
class Perform : public ::testing::Test {
protected:
    Perform() : root(Stub::Root::make()), device(Stub::Composite::make("a"))
    {
        root->AddChildDevice(device);
        operation = Stub::makeOperation("OP_X", DeviceOperation::KIND_READ);
        operation->AddArgument(DeviceOperation::ACTION_ABSOLUTE, "ATTR_NAME_ARG", "1");
    }

    DevicePtr root;
    DevicePtr device;
    Stub::TestOperationPtr operation;
    TestSupport::DebugLogCapture log;
};

TEST_F(Perform, RunsTheVisitAndStampsTheResult)
{
    operation->body = [](Core::Device &) {
        Core::OperationReturn result;
        result.SetAttribute(Attribute("ATTR_NAME_FOUND", "yes"));
        // Set to a wrong value on purpose: Perform stamps its own id after the visit, so an
        // operation cannot pass off a different one.
        result.SetAttribute(Attribute(ATTR_NAME_UNIQUE_ID, "set by the operation"));
        return result;
    };
    const Core::OperationReturn result = device->Perform(operation);

    EXPECT_TRUE(result.IsSuccess());
    EXPECT_STREQ(result.GetAttribute("ATTR_NAME_FOUND").c_str(), "yes");
    EXPECT_STREQ(result.GetAttribute(ATTR_NAME_UNIQUE_ID).c_str(), "ROOT/a");
    EXPECT_STREQ(result.GetAttribute(ATTR_NAME_OPERATION_NAME).c_str(), "OP_X");
    EXPECT_FALSE(result.HasAttribute(ATTR_NAME_PERFORM_TIME));
    EXPECT_EQ(operation->seenArguments, std::vector<std::string>{"ATTR_NAME_ARG=1"});
    // The arguments are used up by one run; whoever performs the same object again has to add them
    // anew.
    EXPECT_FALSE(operation->HasArgument("ATTR_NAME_ARG"));
    EXPECT_EQ(log.messages(), std::vector<std::string>{"Performing Operation:  OP_X"});
}

TEST_F(Perform, ADeletedDeviceRunsNothing)
{
    // Resetting the root also invalidates the device below it and cuts its link, which is why the
    // id is "a" and no longer "ROOT/a".
    root->Reset();
    ASSERT_FALSE(device->IsValid());
    const Core::OperationReturn result = device->Perform(operation);

    EXPECT_STREQ(result.GetAttribute(ATTR_NAME_STATUS).c_str(), ATTR_VALUE_STATUS_DEVICE_DELETED);
    EXPECT_STREQ(result.GetAttribute(ATTR_NAME_UNIQUE_ID).c_str(), "a");
    EXPECT_STREQ(result.GetAttribute(ATTR_NAME_OPERATION_NAME).c_str(), "OP_X");
    EXPECT_TRUE(operation->visited.empty());
    EXPECT_FALSE(operation->HasArgument("ATTR_NAME_ARG"));
    // The failure is logged attribute by attribute, then one empty line; nothing says it ran.
    EXPECT_EQ(log.messages(), (std::vector<std::string>{"ATTR_NAME_OPERATION_NAME = OP_X",
                                                        "ATTR_NAME_STATUS = ATTR_VALUE_STATUS_DEVICE_DELETED",
                                                        "ATTR_NAME_UNIQUE_ID = a", ""}));
}

TEST_F(Perform, AnOperationWithoutAVisitForTheTypeIsNotReachable)
{
    class RootOnly : public DeviceOperation, public Stub::Visitor<Stub::Root> {
    public:
        RootOnly() : DeviceOperation(7) {}
        using DeviceOperation::Visit;
        // Declaring this Visit hides the inherited overloads of that name; the using line keeps
        // them visible.
        Core::OperationReturn Visit(Stub::Root &) override { return Core::OperationReturn(); }
        Common::string GetName() override { return "OP_ROOT_ONLY"; }
        int GetKind() override { return KIND_READ; }
    };
    const Core::OperationReturn onDevice = device->Perform(Core::DeviceOperationPtr(new RootOnly()));
    const Core::OperationReturn onRoot = root->Perform(Core::DeviceOperationPtr(new RootOnly()));

    EXPECT_STREQ(onDevice.GetAttribute(ATTR_NAME_STATUS).c_str(), ATTR_VALUE_STATUS_PERFORM_NOT_REACHABLE);
    EXPECT_TRUE(onRoot.IsSuccess());
}

TEST_F(Perform, WithTimingEveryResultIsTimedAndLogged)
{
    // The second switch turns on timing.
    Core::setModuleSwitches(false, true);
    const Core::OperationReturn result = device->Perform(operation);

    EXPECT_TRUE(result.IsSuccess());
    ASSERT_TRUE(result.HasAttribute(ATTR_NAME_PERFORM_TIME));
    const std::vector<std::string> lines = log.messages();
    // One start line, four attributes and the closing empty line. Attributes are logged in name
    // order, so the time follows the operation name and stands at index 2.
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], "Performing Operation:  OP_X");
    EXPECT_EQ(lines[2], "ATTR_NAME_PERFORM_TIME = " + std::string(result.GetAttribute(ATTR_NAME_PERFORM_TIME).c_str()));
    EXPECT_EQ(lines[5], "");
}

TEST_F(Perform, AVisitThatThrowsLeavesTheArgumentsAndTheLocks)
{
    operation->body = [](Core::Device &) -> Core::OperationReturn { throw std::runtime_error("visit failed"); };
    EXPECT_THROW(device->Perform(operation), std::runtime_error);
    // Clearing comes after the visit, so the arguments are still there and the caller can run the
    // operation again.
    EXPECT_TRUE(operation->HasArgument("ATTR_NAME_ARG"));

    // Both locks were released: another thread can perform on the tree.
    std::thread other(
        [this] { EXPECT_TRUE(root->Perform(Stub::makeOperation("OP_Y", DeviceOperation::KIND_READ)).IsSuccess()); });
    // A lock that was still held would show up here as a join that never returns, not as a failed
    // expectation.
    other.join();
}

} // namespace
