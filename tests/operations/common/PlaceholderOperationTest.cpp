/*
 * Checks operations that are registered under their final name, kind and mask before they do any
 * work. Three sample operations are built from the placeholder template; their filters must refuse
 * the root, and performing them directly must give an error status that depends on whether they
 * visit the root's type. Further tests look at the device types a real placeholder visits, and at
 * how an attached one shows up after enumeration: as an unavailable operation with a reason, not
 * as an offered one.
 */
#include "operations/configuration/WriteCreateArray.h"
#include "operations/common/PlaceholderOperation.h"

#include "core/Device.h"
#include "core/DeviceOperationRegistry.h"
#include "schema/ArrayController.h"
#include "schema/LogicalDrive.h"
#include "schema/ModRoot.h"

#include <gtest/gtest.h>

namespace {

using Core::DeviceOperation;
using Core::DeviceOperationPtr;

// A named array, because a string literal cannot be a template argument. The same array serves as
// the expected name in the tests.
constexpr char OPERATION_WRITE_LATER_ON_ROOT[] = "OPERATION_WRITE_LATER_ON_ROOT";

// A write on the root whose work comes later.
class WriteLaterOnRoot : public Operations::PlaceholderOperation<OPERATION_WRITE_LATER_ON_ROOT,
                                                                 DeviceOperation::KIND_WRITE, 7, Schema::ModRoot> {};

constexpr char OPERATION_READ_LATER_ON_REQUEST[] = "OPERATION_READ_LATER_ON_REQUEST";

// A read of logical drives, performed on request only, whose work comes later.
class ReadLaterOnRequest
    : public Operations::PlaceholderOperation<OPERATION_READ_LATER_ON_REQUEST, DeviceOperation::KIND_READ, 0,
                                              Schema::LogicalDrive> {};

constexpr char OPERATION_DISCOVER_LATER_ON_CONTROLLERS[] = "OPERATION_DISCOVER_LATER_ON_CONTROLLERS";

// A discovery below array controllers whose work comes later.
class DiscoverLaterOnControllers
    : public Operations::PlaceholderOperation<OPERATION_DISCOVER_LATER_ON_CONTROLLERS, DeviceOperation::KIND_DISCOVER,
                                              7, Schema::ArrayController> {};

// The new object is handed on only through the shared pointer it gives out itself, so callers hold
// no raw pointer.
Core::DevicePtr newRoot()
{
    return (new Schema::ModRoot())->GetSharedThis();
}

// Operations whose work comes later already carry their final identity, are offered nowhere, and
// answer "not supported" when performed all the same, whichever way they are dispatched.
TEST(PlaceholderOperation, CarriesItsIdentityAndRefusesEveryDevice)
{
    struct Case {
        const char *name;
        DeviceOperationPtr operation;
        const char *operationName;
        int kind;
        // Expected reenumerate mask, the third template argument: 7 for the discovery and the
        // write, 0 for the read on request.
        int mask;
        // Status after performing on the root. An operation that visits ModRoot is reached and
        // answers "not supported"; one made for controllers or logical drives is not dispatched
        // there and gives "perform not reachable".
        const char *performedOnRoot;
    };
    const Case cases[] = {
        {"discover visiting other types", DeviceOperationPtr(new DiscoverLaterOnControllers()),
         OPERATION_DISCOVER_LATER_ON_CONTROLLERS, DeviceOperation::KIND_DISCOVER, 7,
         ATTR_VALUE_STATUS_PERFORM_NOT_REACHABLE},
        {"write visiting the root", DeviceOperationPtr(new WriteLaterOnRoot()), OPERATION_WRITE_LATER_ON_ROOT,
         DeviceOperation::KIND_WRITE, 7, ATTR_VALUE_STATUS_NOT_SUPPORTED},
        {"read on request only, of another type", DeviceOperationPtr(new ReadLaterOnRequest()),
         OPERATION_READ_LATER_ON_REQUEST, DeviceOperation::KIND_READ, 0, ATTR_VALUE_STATUS_PERFORM_NOT_REACHABLE},
    };
    Core::DevicePtr root = newRoot();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(c.operation->OperationName().c_str(), c.operationName);
        EXPECT_EQ(c.operation->OperationKind(), c.kind);
        EXPECT_EQ(c.operation->GetReenumerateMask(), c.mask);

        // The filter gives the same reason even for operations meant for other device types, so it
        // does not depend on the device passed in.
        Core::FilterReturn answer = c.operation->GetFilter()->Apply(root);
        EXPECT_FALSE(answer.IsAvailable());
        EXPECT_STREQ(answer.GetAttribute(ATTR_NAME_UNAVAILABLE_REASON).c_str(),
                     ATTR_VALUE_UNAVAILABLE_REASON_NOT_SUPPORTED);

        // Performs the operation without asking the filter first, to show that a caller who
        // ignores availability still gets an error status.
        Core::OperationReturn result = root->Perform(c.operation);
        EXPECT_STREQ(result.GetAttribute(ATTR_NAME_STATUS).c_str(), c.performedOnRoot);
    }
}

// Dispatch depends on the visitor interfaces an operation implements, so the casts show which
// types it can be performed on: array controllers and storage systems, but not the root.
TEST(PlaceholderOperation, VisitsEveryTypeItWillWorkOn)
{
    DeviceOperationPtr createArray(new Operations::WriteCreateArray());
    EXPECT_NE(dynamic_cast<Schema::VisitorArrayController *>(createArray.get()), nullptr);
    EXPECT_NE(dynamic_cast<Schema::VisitorStorageSystem *>(createArray.get()), nullptr);
    EXPECT_EQ(dynamic_cast<Schema::VisitorModRoot *>(createArray.get()), nullptr);
}

TEST(PlaceholderOperation, AttachedToATypeItIsListedAsUnavailable)
{
    // The list belongs to the device type, not to one object, so the operation has to be added
    // before the root is enumerated.
    DeviceOperationRegistry<Schema::ModRoot>::GetOperationList()->push_back(DeviceOperationPtr(new WriteLaterOnRoot()));
    Core::DevicePtr root = newRoot();

    root->Reenumerate(Core::Device::ReenumeratePredicate());

    EXPECT_FALSE(root->HasOperation(OPERATION_WRITE_LATER_ON_ROOT));
    Common::shared_ptr<Core::AttributeSource> record = root->GetUnavailableOperation(OPERATION_WRITE_LATER_ON_ROOT);
    // The record is dereferenced next, so a missing one has to end the test here.
    ASSERT_TRUE(record.get() != nullptr);
    EXPECT_STREQ(record->GetAttribute(ATTR_NAME_UNAVAILABLE_REASON).c_str(),
                 ATTR_VALUE_UNAVAILABLE_REASON_NOT_SUPPORTED);
}

} // namespace
