#include "StubDevices.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace {

using Core::DevicePtr;

// A device with a lock of its own (a storage system) sits below devices in the root's domain.
// Adding it takes the root's lock and then its own; every other road must keep that order, or two
// threads deadlock. ThreadSanitizer reports an inverted order even when the threads do not meet.
TEST(LockOrder, TheRootsLockComesBeforeAStorageSystemsOnEveryRoad)
{
    DevicePtr root = Stub::Root::make();
    DevicePtr shelf = Stub::Composite::make("shelf");
    DevicePtr system(new Stub::Composite("system", false));
    ASSERT_TRUE(root->AddChildDevice(shelf));
    ASSERT_TRUE(shelf->AddChildDevice(system));
    ASSERT_TRUE(system->AddChildDevice(Stub::Leaf::make("drive")));

    std::string id;
    DevicePtr parent;
    std::thread reader([&] {
        id = system->GetUniqueId().c_str();
        parent = system->GetParent();
    });
    reader.join();

    EXPECT_EQ(id, "ROOT/shelf/system");
    EXPECT_TRUE(parent == shelf);
}

} // namespace
