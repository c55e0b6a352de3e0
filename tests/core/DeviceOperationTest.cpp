/*
 * Tests the argument list of a device operation and how missing arguments are completed from a
 * capability tree. The completion test writes each tree as a list of short steps, builds it with
 * describe, hands it to a stub operation and then checks the returned status together with the
 * resulting arguments. The helper arguments prints the list in order with the numeric action, so
 * position, action and text are all compared. A minimal operation at the end shows what the base
 * class supplies by itself.
 */
#include "TestOperation.h"

#include "core/CapabilityClass.h"
#include "core/CapabilityInstance.h"
#include "core/Vocabulary.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Core::AttributeValue;
using Core::CapabilityPtr;
using Core::DeviceOperation;

// "action:name=text" of every argument, in list order.
std::string arguments(const DeviceOperation &operation)
{
    // The expected strings show the action as a number: 8 for ACTION_ABSOLUTE and 1 for
    // ACTION_ADD. Values appear as text, so the number 1 and the text "1" print alike.
    std::string text;
    for (DeviceOperation::ArgumentList::const_iterator it = operation.BeginArguments(); it != operation.EndArguments();
         ++it)
        text += std::to_string(it->first) + ":" + it->second.first.c_str() + "=" +
                it->second.second.toString().c_str() + ";";
    return text;
}

TEST(DeviceOperation, KeepsEachArgumentOnceAndReadsTheFirstOfAName)
{
    Stub::TestOperation operation("OPERATION_X", DeviceOperation::KIND_WRITE);
    // An argument is identified by action, name and typed value together. Five calls leave four
    // entries: the repeated text "1" is kept once, while the unsigned short 1 and the ACTION_ADD
    // entry count as different.
    operation.AddArgument(DeviceOperation::ACTION_ABSOLUTE, "N", "1");
    operation.AddArgument(DeviceOperation::ACTION_ABSOLUTE, "N", "1");
    operation.AddArgument(DeviceOperation::ACTION_ABSOLUTE, "N", "2");
    // Typed equality tells the number from its text.
    operation.AddArgument(DeviceOperation::ACTION_ABSOLUTE, "N", AttributeValue(static_cast<unsigned short>(1)));
    operation.AddArgument(DeviceOperation::ACTION_ADD, "N", "1");
    EXPECT_EQ(arguments(operation), "8:N=1;8:N=2;8:N=1;1:N=1;");
    EXPECT_STREQ(operation.GetArgument("N").c_str(), "1");

    // Adding an argument again moves it to the end.
    operation.AddArgument(DeviceOperation::ACTION_ABSOLUTE, "N", "1");
    EXPECT_EQ(arguments(operation), "8:N=2;8:N=1;1:N=1;8:N=1;");
    // The text "1" has moved behind the others, so the first N in the list is now "2", and reading
    // by name follows the list order.
    EXPECT_STREQ(operation.GetArgument("N").c_str(), "2");

    operation.RemoveArgument(DeviceOperation::Argument(DeviceOperation::ACTION_ABSOLUTE, Core::Attribute("N", "2")));
    // With "2" removed, the unsigned short 1 is the first N. The typed comparison proves that it
    // is this entry and not the text "1" at the end.
    EXPECT_TRUE(operation.GetArgumentValue("N") == AttributeValue(static_cast<unsigned short>(1)));

    EXPECT_STREQ(operation.GetArgument("ABSENT").c_str(), "");
    // A missing argument reads as empty text but does not count as having the value "".
    EXPECT_FALSE(operation.HasArgumentValue("ABSENT", ""));
    EXPECT_TRUE(operation.HasArgumentValue("N", "1"));
    operation.ClearArguments();
    EXPECT_FALSE(operation.HasArgument("N"));
}

// A capability tree written as text: "C:name:action" opens an argument class under the current
// node, "I:value" / "D:value" adds an instance / a default instance to the last class, ">" goes
// into the last instance, "<" comes back out of it.
CapabilityPtr describe(const std::vector<std::string> &steps)
{
    // One nesting depth: the node that receives new classes, and the class that receives new
    // instances. Keeping lastClass per level lets "<" return to the outer class.
    struct Level {
        CapabilityPtr node;
        CapabilityPtr lastClass;
    };
    std::vector<Level> levels{{CapabilityPtr(new Core::Capability()), CapabilityPtr()}};
    // Shared by all levels, so ">" enters whichever instance was added last. After "<" it still
    // refers to the inner one until the next "I" or "D" step.
    CapabilityPtr lastInstance;
    for (const std::string &step : steps) {
        if (step == ">") {
            levels.push_back({lastInstance, CapabilityPtr()});
        } else if (step == "<") {
            // Dropping the level brings the outer lastClass back. In "C:A", "D:x", ">", "C:B",
            // "D:bx", "<", "I:y" the last step therefore adds y to A, not to B.
            levels.pop_back();
        } else if (step[0] == 'C') {
            // The name starts at index 2, after "C:". For "C:A:" plus an action the next colon is
            // at 3, which gives the name "A" and the rest from index 4 as the action.
            const std::size_t split = step.find(':', 2);
            levels.back().lastClass = CapabilityPtr(new CapabilityClass(
                step.substr(2, split - 2).c_str(), ATTR_VALUE_INSTANCE_TYPE_STRING, ATTR_VALUE_CARDINALITY_SINGLE,
                step.substr(split + 1).c_str(), ATTR_VALUE_INSTANCE_RANGE_CLOSED));
            levels.back().node->AddCapability(levels.back().lastClass);
        } else {
            lastInstance = CapabilityPtr(new CapabilityInstance(step.substr(2).c_str(), step[0] == 'D', false));
            levels.back().lastClass->AddCapability(lastInstance);
        }
    }
    // The first level holds the root node, so the whole tree is returned even if some levels are
    // still open.
    return levels.front().node;
}

TEST(DeviceOperation, CompletesArgumentsFromTheCapability)
{
    struct Case {
        const char *name;
        std::vector<std::string> capability;
        std::vector<std::pair<std::string, std::string>> given;
        // 0 when everything is complete, 1 when a value is missing and no default fills it, 2 when
        // a given value is not among the instances.
        int status;
        const char *arguments;
    };
    const std::string absolute = ATTR_VALUE_ACTION_ABSOLUTE;
    const std::string relative = ATTR_VALUE_ACTION_RELATIVE;
    const std::string none = ATTR_VALUE_ACTION_NONE;
    // An absolute class adds each of its defaults, so x and z both appear. A value that is not
    // allowed stays in the list beside the status 2. A relative class adds all its instances, the
    // default under action 1 and the other under action 4. Nested classes count only below the
    // chosen value: a given y yields C=cy and leaves out B.
    const Case cases[] = {
        {"no arguments", {}, {}, 0, ""},
        {"absolute class with two defaults", {"C:A:" + absolute, "D:x", "I:y", "D:z"}, {}, 0, "8:A=x;8:A=z;"},
        {"missing value without a default", {"C:A:" + absolute, "I:x"}, {}, 1, ""},
        {"given value that is allowed", {"C:A:" + absolute, "D:x", "I:y"}, {{"A", "y"}}, 0, "8:A=y;"},
        {"given value that is not allowed", {"C:A:" + absolute, "D:x"}, {{"A", "q"}}, 2, "8:A=q;"},
        // A status of 2 stays 2 when a later class lacks a value too.
        {"not allowed, then missing", {"C:A:" + absolute, "D:x", "C:B:" + absolute, "I:y"}, {{"A", "q"}}, 2, "8:A=q;"},
        {"relative class", {"C:A:" + relative, "D:a", "I:b"}, {}, 0, "1:A=a;4:A=b;"},
        {"dependent argument below the default",
         {"C:A:" + absolute, "D:x", ">", "C:B:" + absolute, "D:bx", "<", "I:y", ">", "C:C:" + absolute, "D:cy", "<"},
         {},
         0,
         "8:A=x;8:B=bx;"},
        {"dependent argument below the given value",
         {"C:A:" + absolute, "D:x", ">", "C:B:" + absolute, "D:bx", "<", "I:y", ">", "C:C:" + absolute, "D:cy", "<"},
         {{"A", "y"}},
         0,
         "8:A=y;8:C=cy;"},
        {"class without action descends into its defaults only",
         {"C:A:" + none, "D:x", ">", "C:B:" + absolute, "D:b", "<", "I:y", ">", "C:C:" + absolute, "I:c", "<"},
         {},
         0,
         "8:B=b;"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Stub::TestOperation operation("OPERATION_X", DeviceOperation::KIND_WRITE);
        const CapabilityPtr capability = describe(c.capability);
        // The lambda refers to capability of this iteration, so both must stay in scope until
        // CompleteArguments returns. It ignores the device, which is why a null pointer can be
        // passed below.
        operation.describe = [&](Core::DevicePtr) { return capability; };
        for (const auto &[name, value] : c.given)
            operation.AddArgument(DeviceOperation::ACTION_ABSOLUTE, name.c_str(), value.c_str());
        EXPECT_EQ(operation.CompleteArguments(Core::DevicePtr()), c.status);
        // Checked after the status because the call changes the operation's own argument list in
        // place.
        EXPECT_EQ(arguments(operation), c.arguments);
    }
}

// Overrides just the name and the kind, so every other answer in the test below comes from the
// base class.
class PlainOperation : public DeviceOperation {
public:
    // The 0 handed to the base class is what GetReenumerateMask gives back.
    PlainOperation() : DeviceOperation(0) {}
    Common::string GetName() override { return "OPERATION_PLAIN"; }
    int GetKind() override { return KIND_READ; }
};

TEST(DeviceOperation, DefaultsOfAnOperationWithoutItsOwn)
{
    PlainOperation operation;
    EXPECT_EQ(operation.GetReenumerateMask(), 0);
    EXPECT_STREQ(operation.OperationName().c_str(), "OPERATION_PLAIN");
    // The default capability is an actual node, so its name can be read without a null check,
    // whereas the default context is null.
    EXPECT_STREQ(operation.GetCapability(Core::DevicePtr())->GetCapabilityName().c_str(), ATTR_NAME_CAPABILITY);
    EXPECT_TRUE(operation.GetContext().get() == nullptr);
    // The default filter accepts without looking at the device, here a null pointer, and adds no
    // attributes to its answer.
    const Core::FilterReturn answer = operation.GetFilter()->Apply(Core::DevicePtr());
    EXPECT_TRUE(answer.IsAvailable());
    EXPECT_TRUE(answer.BeginAttributes() == answer.EndAttributes());
}

} // namespace
