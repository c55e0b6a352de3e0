/*
 * Checks that the operation list belongs to the device type and that a creator makes fresh
 * objects. An operation added through one composite shows up in another composite and in a clone,
 * while the leaf type's list stays empty. The counts rely on both lists being empty when the test
 * starts.
 */
#include "StubDevices.h"
#include "TestOperation.h"

#include "core/DeviceOperationCreator.h"

#include <gtest/gtest.h>

namespace {

class Named : public Stub::TestOperation {
public:
    Named() : TestOperation("OPERATION_NAMED", KIND_READ) {}
};

TEST(OperationRegistry, EveryDeviceOfATypeSharesOneListStartingEmpty)
{
    Core::DevicePtr first = Stub::Composite::make("a");
    Core::DevicePtr second = Stub::Composite::make("b");
    Core::DevicePtr copy = first->Clone();
    auto list = [](const Core::DevicePtr &device) { return dynamic_cast<Core::OperationRegistry *>(device.get()); };

    EXPECT_TRUE(list(first)->BeginOperations() == list(first)->EndOperations());
    list(first)->AddOperation(Stub::makeOperation("OP_A", Core::DeviceOperation::KIND_READ));

    for (const Core::DevicePtr &device : {second, copy}) {
        ASSERT_TRUE(list(device)->BeginOperations() != list(device)->EndOperations());
        // Compares pointers, so the devices must reach the very same operation object and not an
        // equal copy.
        EXPECT_TRUE(*list(device)->BeginOperations() == *list(first)->BeginOperations());
    }
    EXPECT_EQ(DeviceOperationRegistry<Stub::Composite>::GetOperationList()->size(), 1u);
    EXPECT_TRUE(DeviceOperationRegistry<Stub::Leaf>::GetOperationList()->empty());
}

TEST(OperationRegistry, EachCreationMakesANewObject)
{
    DeviceOperationCreator<Named> creator;
    Core::DeviceOperationPtr one = creator.Create();
    Core::DeviceOperationPtr two = creator.Create();
    // Both objects are held at once, so different pointers prove that nothing is reused.
    EXPECT_TRUE(one != two);
    EXPECT_STREQ(one->OperationName().c_str(), "OPERATION_NAMED");
}

} // namespace
