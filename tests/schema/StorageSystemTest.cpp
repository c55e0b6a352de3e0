/*
 * Checks how a storage system orders its device paths, finds them again on a refresh, compares
 * itself with other devices, clones itself and locks its tree. The tests build systems from short
 * path rows, then read the stored order back as a string of handles and ask the device facets
 * which handle they use. Refresh tests put the boxes to be found in the shared visibleSystems
 * vector, which the installed collector empties as it reports them. It therefore has to be filled
 * again before a refresh that should find something.
 */
#include "SchemaTestSupport.h"

#include "module/OstrelEventMutexes.h"
#include "schema/ArrayController.h"
#include "schema/ModRoot.h"
#include "schema/StorageSystem.h"
#include "schema/StorageSystemCollector.h"
#include "schema/Vocabulary.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using Schema::StorageSystem;
using SchemaTest::add;
using SchemaTest::as;

// The values the tests vary, in the order of the brace lists: {1, 1, 0, 7, 1, 3} is handle 1,
// preferred, slot 0, port 7, local handle 1 and bus type 3.
struct Path {
    std::uintptr_t handle;
    uint8_t preferred;
    uint8_t slot;
    uint8_t port;
    std::uintptr_t localHandle;
    uint8_t busType;
};

OstrelDeviceRecord pathRecord(const Path &path)
{
    OstrelDeviceRecord made = SchemaTest::record(path.handle);
    made.preferred = path.preferred;
    made.slot = path.slot;
    made.hbaPort = path.port;
    made.localHandle = SchemaTest::handle(path.localHandle);
    made.busType = path.busType;
    return made;
}

// The first path goes in through the constructor and the rest through AddDeviceRecord, so both
// ways of adding a record take part in the ordering. The list must not be empty, because front()
// is read without a check. The result is a bare pointer that the caller hands to a DevicePtr, to
// add() or to visibleSystems.
StorageSystem *makeSystem(const char *chassis, const std::vector<Path> &paths, const char *product = "BOX",
                          const char *busType = ATTR_VALUE_BUS_TYPE_FIBRE)
{
    const unsigned short maxLogical = 64;
    const unsigned short maxPhysical = 256;
    auto *made = new StorageSystem(pathRecord(paths.front()), maxLogical, maxPhysical, Common::string(chassis),
                                   Common::string(product), Common::string(busType));
    // Starts at 1 because the constructor has already taken paths[0]; starting at 0 would add that
    // record twice.
    for (std::size_t i = 1; i < paths.size(); ++i)
        made->AddDeviceRecord(pathRecord(paths[i]));
    return made;
}

// Joins the handles in stored order with single spaces, so records with handle 2 and then 1 read
// "2 1", and a system without records reads as an empty string.
Common::string pathHandles(StorageSystem &made)
{
    Common::string text;
    for (const OstrelDeviceRecord &record : made.GetDeviceRecords()) {
        if (!text.empty())
            text += " ";
        text += Common::toString(static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(record.handle)));
    }
    return text;
}

// Names the base class in each call, so that each facet is asked for the handle it holds itself
// and one that was left on an older path shows up.
void expectFacetsOn(StorageSystem &made, void *handle)
{
    EXPECT_EQ(made.ConcreteBMICDevice::getHandle(), handle);
    EXPECT_EQ(made.ConcreteQAVNDevice::getHandle(), handle);
    EXPECT_EQ(made.ConcreteSCSIDevice::getHandle(), handle);
}

TEST(StorageSystemTest, ThePreferredPathComesFirstAndDrivesTheFacets)
{
    struct Case {
        const char *name;
        std::vector<Path> added;
        const char *order;
    };
    // The losing record often has the better value in a lower key. In the slot and port rows
    // handle 1 has the smaller local handle, 1 against 2, and still comes second. In the row with
    // the preferred byte 2, handle 2 has the larger slot, port and local handle, so only that byte
    // can put it first.
    const Case cases[] = {
        {"preferred added last", {{1, 0, 0, 0, 1, 2}, {2, 1, 0, 0, 2, 2}}, "2 1"},
        {"preferred added first", {{2, 1, 0, 0, 2, 2}, {1, 0, 0, 0, 1, 2}}, "2 1"},
        {"two preferred: the smaller slot", {{1, 1, 1, 0, 1, 2}, {2, 1, 0, 0, 2, 2}}, "2 1"},
        {"equal slots: the smaller port", {{1, 1, 0, 7, 1, 3}, {2, 1, 0, 5, 2, 3}}, "2 1"},
        {"equal slots and ports: the smaller local handle",
         {{1, 1, 0, 0, 0x500000009, 2}, {2, 1, 0, 0, 0x500000003, 2}},
         "2 1"},
        {"any non-zero preferred byte counts as set", {{1, 0, 0, 0, 1, 2}, {2, 2, 9, 9, 9, 2}}, "2 1"},
        // Equal records are exchanged on every comparison: the sort does not keep their order.
        {"equal records", {{1, 0, 0, 0, 4, 2}, {2, 0, 0, 0, 4, 2}, {3, 0, 0, 0, 4, 2}}, "3 1 2"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Core::DevicePtr made(makeSystem("S", c.added));
        auto &typed = as<StorageSystem>(made);
        EXPECT_STREQ(pathHandles(typed).c_str(), c.order);
        // Compares with whatever record came first, so the facets are checked against the order in
        // each row, the row of equal records included.
        expectFacetsOn(typed, typed.GetDeviceRecords().begin()->handle);
    }
}

TEST(StorageSystemTest, MaximumTransferLengthFollowsTheFirstPathsBus)
{
    // The second path has another bus type than the first, so a length taken from the wrong path
    // would show: type 3 in front gives 500000, while type 4 in front gives 0 although a type 3
    // path follows.
    Core::DevicePtr scsi(makeSystem("S", {{1, 1, 0, 0, 1, 3}, {2, 0, 0, 0, 2, 2}}));
    Core::DevicePtr fibre(makeSystem("S", {{1, 1, 0, 0, 1, 4}, {2, 0, 0, 0, 2, 3}}));
    EXPECT_EQ(as<StorageSystem>(scsi).getMaxTransferLength(), 500000u);
    EXPECT_EQ(as<StorageSystem>(fibre).getMaxTransferLength(), 0u);
    // Without a first path there is no bus to go by, and the length drops to 0.
    as<StorageSystem>(scsi).ClearDeviceRecords();
    EXPECT_EQ(as<StorageSystem>(scsi).getMaxTransferLength(), 0u);
}

// What the test's collector reports on its next call.
std::vector<StorageSystem *> visibleSystems;

// Stands in for the real scan: each system is filed under its own chassis serial number, the key
// by which a refresh finds its box.
void collectVisible(Schema::StorageSystemMap &systems)
{
    for (StorageSystem *visible : visibleSystems)
        systems.insert(Common::make_pair(visible->GetAttribute(ATTR_NAME_CHASSIS_SERIAL_NUMBER), visible));
    // Drops the pointers without deleting the systems, which now belong to the caller's side. The
    // next call reports nothing, and the re-enumeration test relies on that for its second round.
    visibleSystems.clear();
}

class StorageSystemRefreshTest : public ::testing::Test {
protected:
    void SetUp() override { Schema::SetStorageSystemCollector(collectVisible); }
    // The collector is set for the whole process, so it is taken out again; the test that runs
    // without a collector needs it to be null.
    void TearDown() override { Schema::SetStorageSystemCollector(nullptr); }
};

// The refreshed system takes over what the box with its serial number carries. Its old path 1 and
// the name "OLD" go, and paths 7 and 8 come in sorted as "8 7" because 8 is preferred. The
// redundancy flag stays 1 although the found box was never given one.
TEST_F(StorageSystemRefreshTest, AFoundBoxBringsItsPathsProductBusAndListsButKeepsTheRedundancyFlag)
{
    Core::DevicePtr made(makeSystem("S", {{1, 1, 0, 0, 1, 4}}));
    auto &typed = as<StorageSystem>(made);
    typed.SetRedundancy(1, StorageSystem::RedundancyMap());
    typed.AddNumberedName(StorageSystem::NumberedName(2, Common::string("OLD")));

    StorageSystem *found =
        makeSystem("S", {{7, 0, 0, 0, 1, 3}, {8, 1, 0, 0, 2, 3}}, "NEWBOX", ATTR_VALUE_BUS_TYPE_SCSI);
    found->AddNumberedName(StorageSystem::NumberedName(65535, Common::string("INIT")));
    // The matching box stands between two others, so taking the first or the last one reported
    // would bring in handle 5 or 6.
    visibleSystems = {makeSystem("R", {{5, 1, 0, 0, 1, 4}}), found, makeSystem("T", {{6, 1, 0, 0, 1, 4}})};

    EXPECT_TRUE(typed.RefreshDeviceRecords().IsSuccess());
    EXPECT_STREQ(pathHandles(typed).c_str(), "8 7");
    expectFacetsOn(typed, SchemaTest::handle(8));
    EXPECT_STREQ(typed.GetProductId().c_str(), "NEWBOX");
    EXPECT_STREQ(typed.GetBusType().c_str(), ATTR_VALUE_BUS_TYPE_SCSI);
    ASSERT_EQ(typed.GetNumberedNames().size(), 1u);
    EXPECT_EQ(typed.GetNumberedNames().begin()->first, 65535);
    EXPECT_EQ(typed.GetRedundancyFlag(), 1);
}

// A box that is no longer reported is not an error: the refresh succeeds, drops both old records
// and sets the facets' handles to null, so none keeps pointing at a path that is gone.
TEST_F(StorageSystemRefreshTest, AGoneBoxLeavesNoPathAndNoHandle)
{
    Core::DevicePtr made(makeSystem("S", {{1, 1, 0, 0, 1, 4}, {2, 0, 0, 0, 2, 4}}));
    visibleSystems = {makeSystem("T", {{6, 1, 0, 0, 1, 4}})};
    EXPECT_TRUE(as<StorageSystem>(made).RefreshDeviceRecords().IsSuccess());
    EXPECT_TRUE(as<StorageSystem>(made).GetDeviceRecords().empty());
    expectFacetsOn(as<StorageSystem>(made), nullptr);
}

// Re-enumerating refreshes the paths as well. The first round swaps handle 1 for 9; by the second
// the collector has nothing left to report, so the system ends without paths.
TEST_F(StorageSystemRefreshTest, AReenumerationRefindsThePathsFirst)
{
    Core::DevicePtr root = SchemaTest::root();
    Core::DevicePtr made = add(root, makeSystem("S", {{1, 1, 0, 0, 1, 4}}));
    visibleSystems = {makeSystem("S", {{9, 1, 0, 0, 1, 4}})};
    made->Reenumerate(Core::Device::ReenumeratePredicate());
    EXPECT_STREQ(pathHandles(as<StorageSystem>(made)).c_str(), "9");
    made->Reenumerate(Core::Device::ReenumeratePredicate());
    EXPECT_TRUE(as<StorageSystem>(made).GetDeviceRecords().empty());
}

// Uses no fixture, so no collector is installed; the outcome is the same as for a box that is
// gone, success with an empty list.
TEST(StorageSystemTest, WithoutACollectorARefreshFindsNoBox)
{
    Core::DevicePtr made(makeSystem("S", {{1, 1, 0, 0, 1, 4}}));
    EXPECT_TRUE(as<StorageSystem>(made).RefreshDeviceRecords().IsSuccess());
    EXPECT_TRUE(as<StorageSystem>(made).GetDeviceRecords().empty());
}

// Sameness rests on the chassis serial attribute and not on the device's type: a plain device does
// not match until it carries "S". The comparison respects case, so "s" is another box.
TEST(StorageSystemTest, IsTheSameAsAnyDeviceCarryingItsChassisSerialNumber)
{
    Core::DevicePtr made(makeSystem("S", {{1, 1, 0, 0, 1, 4}}));
    Core::DevicePtr plain(new SchemaTest::PlainDevice("p", nullptr));
    EXPECT_FALSE(made->IsSameDevice(plain.get()));
    plain->SetAttribute(Core::Attribute(ATTR_NAME_CHASSIS_SERIAL_NUMBER, "S"));
    EXPECT_TRUE(made->IsSameDevice(plain.get()));
    // The temporary DevicePtr lives until the end of the full expression, so the pointer from
    // get() stays valid during the call.
    EXPECT_FALSE(made->IsSameDevice(Core::DevicePtr(makeSystem("s", {{1, 1, 0, 0, 1, 4}})).get()));
    EXPECT_STREQ(made->GetUniqueId().c_str(), "SS:S");
}

// Exposes the tree lock, which only the device types themselves may reach.
template <class Base>
struct LockOf : Base {
    using Base::Base;
    using Core::Device::GetTreeLock;
};

// Builds a root with a storage system and a plain sibling below it, and a controller below the
// system. The sibling shares the root's lock, while the system starts a lock of its own that the
// controller then uses.
TEST(StorageSystemTest, KeepsATreeLockOfItsOwnThatItsDevicesShare)
{
    auto *root = new LockOf<Schema::ModRoot>();
    Core::DevicePtr rootPtr = root->GetSharedThis();
    const unsigned short maxLogical = 32;
    const unsigned short maxPhysical = 128;
    auto *made = new LockOf<StorageSystem>(SchemaTest::record(1), maxLogical, maxPhysical, Common::string("S"),
                                           Common::string("BOX"), Common::string(ATTR_VALUE_BUS_TYPE_FIBRE));
    Core::DevicePtr system = add(rootPtr, made);
    const unsigned char option = 1;
    auto *controller = new LockOf<Schema::ArrayController>(SchemaTest::record(2), option, maxLogical, maxPhysical,
                                                           Common::string("X"));
    add(system, controller);
    auto *sibling = new LockOf<SchemaTest::PlainDevice>("sibling", nullptr);
    add(rootPtr, sibling);

    EXPECT_TRUE(sibling->GetTreeLock() == root->GetTreeLock());
    EXPECT_FALSE(made->GetTreeLock() == root->GetTreeLock());
    EXPECT_TRUE(controller->GetTreeLock() == made->GetTreeLock());
}

TEST(StorageSystemTest, CloneCarriesPathsListsAndFlag)
{
    Core::DevicePtr made(makeSystem("S", {{1, 0, 0, 0, 1, 4}, {2, 1, 0, 0, 2, 4}}));
    as<StorageSystem>(made).SetRedundancy(1, StorageSystem::RedundancyMap());
    as<StorageSystem>(made).AddNumberedName(StorageSystem::NumberedName(3, Common::string("I3")));
    Core::DevicePtr clone = made->Clone();
    auto &copy = as<StorageSystem>(clone);
    EXPECT_STREQ(pathHandles(copy).c_str(), "2 1");
    expectFacetsOn(copy, SchemaTest::handle(2));
    EXPECT_EQ(copy.GetRedundancyFlag(), 1);
    EXPECT_EQ(copy.GetNumberedNames().size(), 1u);
    EXPECT_STREQ(copy.GetProductId().c_str(), "BOX");
    // Emptying the copy must leave the original's records alone, which shows that the two do not
    // share one list.
    copy.ClearDeviceRecords();
    EXPECT_STREQ(pathHandles(as<StorageSystem>(made)).c_str(), "2 1");
}

// The event thread takes the event-source lock and then its own, both again on the same thread.
TEST(StorageSystemTest, TheEventLocksAreTwoProcessWideRecursiveMutexes)
{
    auto source = Schema::GetOstrelEventSourceMutex();
    auto thread = Schema::GetOstrelEventThreadMutex();
    EXPECT_TRUE(source == Schema::GetOstrelEventSourceMutex());
    EXPECT_TRUE(thread == Schema::GetOstrelEventThreadMutex());
    EXPECT_FALSE(source == thread);
    // Takes each mutex twice on one thread, in the order source, thread, source, thread; with a
    // mutex that is not recursive the third call could not succeed. Each lock has its own unlock,
    // and the releases need not mirror the order of locking.
    source->lock();
    thread->lock();
    source->lock();
    thread->lock();
    thread->unlock();
    source->unlock();
    thread->unlock();
    source->unlock();
}

} // namespace
