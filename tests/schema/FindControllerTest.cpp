/*
 * Builds a small device tree with a plain controller and a storage system that has a controller of
 * its own, then checks the upward search for the controller in charge and the ids that result. A
 * storage system on the way up takes precedence over a nearer controller, and the ids of logical
 * drives begin with whatever that search finds. The last tests cover a detached subtree and a
 * clone, where the parent links no longer lead to a valid controller.
 */
#include "SchemaDevice.h"

#include "schema/FindController.h"
#include "schema/ModRoot.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Core::DevicePtr;

// Returns the new device so that it can serve as the parent in the next call, which lets the
// fixture build its tree from the top down.
DevicePtr add(const DevicePtr &parent, const char *type, const char *key)
{
    DevicePtr device = SchemaDevice::make(type, key);
    parent->AddChildDevice(device);
    return device;
}

std::string idOf(const DevicePtr &device)
{
    // A null device becomes \"none\", so found and missing controllers fit in one table of texts.
    // The text is copied into the returned string before the temporary id is destroyed.
    return device.get() == nullptr ? "none" : device->GetUniqueId().c_str();
}

// MR:0
//   AC:X -- A,1 -- LD 0 -- DE 3 ; paired controller
//   SS:S -- AC:Y -- A,2 -- LD 0
class Controllers : public ::testing::Test {
public:
    Controllers() : root((new Schema::ModRoot())->GetSharedThis())
    {
        controller = add(root, ATTR_VALUE_TYPE_ARRAY_CONTROLLER, "X");
        DevicePtr array = add(controller, ATTR_VALUE_TYPE_ARRAY, "1");
        logicalDrive = add(array, ATTR_VALUE_TYPE_LOGICAL_DRIVE, "0");
        extent = add(logicalDrive, ATTR_VALUE_TYPE_DISK_EXTENT, "3");
        paired = add(controller, ATTR_VALUE_TYPE_PAIRED_CONTROLLER, "");
        storage = add(root, ATTR_VALUE_TYPE_STORAGE_SYSTEM, "S");
        DevicePtr inner = add(storage, ATTR_VALUE_TYPE_ARRAY_CONTROLLER, "Y");
        DevicePtr innerArray = add(inner, ATTR_VALUE_TYPE_ARRAY, "2");
        innerDrive = add(innerArray, ATTR_VALUE_TYPE_LOGICAL_DRIVE, "0");
    }

    DevicePtr root, controller, logicalDrive, extent, paired, storage, innerDrive;
};

TEST_F(Controllers, AStorageSystemAboveWinsOverANearerController)
{
    struct Case {
        const char *name;
        // A pointer to a member lets the table name a device of the fixture; this->*c.from then
        // reads it from the tree built for the running test.
        DevicePtr Controllers::*from;
        const char *found;
    };
    // The drive inside the storage system has AC:Y nearer to it than SS:S and still yields SS:S.
    // The search includes its starting device, so a storage system or controller finds itself.
    const Case cases[] = {
        {"a storage system itself", &Controllers::storage, "SS:S"},
        {"a controller outside storage systems", &Controllers::controller, "AC:X"},
        {"a logical drive below that controller", &Controllers::logicalDrive, "AC:X"},
        {"a logical drive inside the storage system", &Controllers::innerDrive, "SS:S"},
        {"the root", &Controllers::root, "none"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(idOf(Schema::FindController(this->*c.from)), c.found);
    }
    // A null starting device is accepted and finds nothing.
    EXPECT_EQ(idOf(Schema::FindController(DevicePtr())), "none");
}

TEST_F(Controllers, IdsFollowTheirForm)
{
    struct Case {
        const char *name;
        DevicePtr Controllers::*device;
        const char *id;
    };
    // Arrays leave no trace in these ids: the inner drive sits below AC:Y and array 2, yet reads
    // SS:S,LD:0. A disk extent extends the full id of its logical drive instead.
    const Case cases[] = {
        {"below a controller", &Controllers::logicalDrive, "AC:X,LD:0"},
        {"below a storage system", &Controllers::innerDrive, "SS:S,LD:0"},
        {"below the parent", &Controllers::paired, "AC:X,PC:0"},
        {"below the logical drive", &Controllers::extent, "AC:X,LD:0,DE:3"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(idOf(this->*c.device), c.id);
        EXPECT_EQ(std::string((this->*c.device)->GetAttribute(ATTR_NAME_UNIQUE_ID).c_str()), c.id);
    }
    // Outside its tree a device's id is its tag and key alone.
    EXPECT_EQ(idOf(SchemaDevice::make(ATTR_VALUE_TYPE_LOGICAL_DRIVE, "7")), ",LD:7");
    EXPECT_EQ(idOf(SchemaDevice::make(ATTR_VALUE_TYPE_DISK_EXTENT, "1")), ",DE:1");
}

TEST_F(Controllers, ADeletedDeviceOnTheWayHidesTheController)
{
    // The root reports nothing when reenumerated, so its children are marked and detached; a walk
    // that starts inside the detached subtree ends at the detached controller.
    root->Reset();
    EXPECT_FALSE(controller->IsValid());
    // The drive is still linked to controller X, but X is no longer valid and so is not returned,
    // not even when the search starts at X itself.
    EXPECT_EQ(idOf(Schema::FindController(logicalDrive)), "none");
    EXPECT_EQ(idOf(Schema::FindController(controller)), "none");
}

TEST_F(Controllers, AClonedDeviceIsTheSameTypeWithTheSameAttributes)
{
    DevicePtr copy = logicalDrive->Clone();
    EXPECT_TRUE(dynamic_cast<SchemaDevice *>(copy.get()) != nullptr);
    EXPECT_TRUE(copy->IsSameDevice(logicalDrive.get()));
    // The clone has no parent to derive an id from, so the prefix AC:X must have been copied along
    // with the attributes. A drive newly made outside a tree would begin with a bare comma.
    EXPECT_STREQ(copy->GetAttribute(ATTR_NAME_UNIQUE_ID).c_str(), "AC:X,LD:0");
    EXPECT_FALSE(copy->HasParent());
    EXPECT_TRUE(copy->BeginChildren() == copy->EndChildren());
}

} // namespace
