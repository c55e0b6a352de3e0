/*
 * Checks the way an operation gets into the operation list of a device type. Type names are first
 * bound to lists, then creators are registered for a type, which records the pair of type and
 * operation name and keeps one creator per operation name. Neither step puts anything into a list;
 * attachOperation does, by making a new object for a recorded pair. The lists and tables are
 * shared by the whole process, and the expected counts rely on each test starting with them empty.
 */
#include "StubDevices.h"
#include "TestOperation.h"

#include "core/DeviceOperationCreator.h"
#include "core/OperationRegistration.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Core::DeviceOperation;

// The counters run on from test to test, so a single one says little; made minus released is the
// number of objects alive now.
class ReadThing : public Stub::TestOperation {
public:
    ReadThing() : TestOperation("OPERATION_READ_THING", KIND_READ) { ++made; }
    ~ReadThing() override { ++released; }
    static int made;
    static int released;
};
int ReadThing::made = 0;
int ReadThing::released = 0;

// Another class that answers to the same operation name.
class ReadThingToo : public Stub::TestOperation {
public:
    ReadThingToo() : TestOperation("OPERATION_READ_THING", KIND_READ) {}
};

class WriteThing : public Stub::TestOperation {
public:
    WriteThing() : TestOperation("OPERATION_WRITE_THING", KIND_WRITE) {}
};

// Counts destructions, which shows whether a creator that was turned down is released at once or
// kept.
class CountedCreator : public DeviceOperationCreator<ReadThing> {
public:
    ~CountedCreator() override { ++released; }
    static int released;
};
int CountedCreator::released = 0;

// The list belongs to the type and not to a device, so this is the same list that stub composites
// use.
Core::OperationList &composites()
{
    return *DeviceOperationRegistry<Stub::Composite>::GetOperationList();
}

Core::OperationList &leaves()
{
    return *DeviceOperationRegistry<Stub::Leaf>::GetOperationList();
}

void announceTypes()
{
    Core::registerTypeRegistry("TYPE_COMPOSITE", &composites());
    Core::registerTypeRegistry("TYPE_LEAF", &leaves());
}

TEST(OperationRegistration, AttachingIsTheOnlyWayIntoATypesList)
{
    announceTypes();
    // The registration takes ownership of the creator, also when it does not keep it.
    Core::registerOperationCreator("TYPE_COMPOSITE", new DeviceOperationCreator<ReadThing>());
    Core::registerOperationCreator("TYPE_COMPOSITE", new DeviceOperationCreator<WriteThing>());
    EXPECT_TRUE(composites().empty());

    struct Step {
        const char *name;
        const char *type;
        const char *operation;
        unsigned compositeCount;
        unsigned leafCount;
    };
    // The counts are running totals, as the steps work on the same two lists; moving a step
    // changes the numbers after it. The leaf step fails although the type is announced and a
    // creator for the operation exists, because that pair was never recorded.
    const Step steps[] = {
        {"registered pair", "TYPE_COMPOSITE", "OPERATION_READ_THING", 1, 0},
        // Nothing checks for an object of that name already in the list.
        {"again", "TYPE_COMPOSITE", "OPERATION_READ_THING", 2, 0},
        {"pair not registered", "TYPE_LEAF", "OPERATION_READ_THING", 2, 0},
        {"type never announced", "TYPE_UNKNOWN", "OPERATION_READ_THING", 2, 0},
        {"name no creator makes", "TYPE_COMPOSITE", "OPERATION_UNKNOWN", 2, 0},
        {"other operation", "TYPE_COMPOSITE", "OPERATION_WRITE_THING", 3, 0},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        Core::attachOperation(step.type, step.operation);
        EXPECT_EQ(composites().size(), step.compositeCount);
        EXPECT_EQ(leaves().size(), step.leafCount);
    }
    // Attaching twice made two objects; the list does not hold one pointer twice.
    EXPECT_TRUE(*composites().begin() != *++composites().begin());
}

TEST(OperationRegistration, KnownNamesAreIgnoredNotReplaced)
{
    announceTypes();
    Core::OperationList other;
    // The name is already bound, so this list is ignored, and it is still empty at the end.
    Core::registerTypeRegistry("TYPE_COMPOSITE", &other);
    EXPECT_TRUE(Core::registerTypeOperation("TYPE_LEAF", "OPERATION_X"));
    EXPECT_FALSE(Core::registerTypeOperation("TYPE_LEAF", "OPERATION_X"));

    // The same class twice: one pair, one kept creator, the second released at once.
    Core::registerOperationCreator("TYPE_COMPOSITE", new CountedCreator());
    Core::registerOperationCreator("TYPE_COMPOSITE", new CountedCreator());
    EXPECT_EQ(CountedCreator::released, 1);
    // A second class of the same name for another type: its pair is kept, its creator is not.
    Core::registerOperationCreator("TYPE_LEAF", new DeviceOperationCreator<ReadThingToo>());

    Core::attachOperation("TYPE_LEAF", "OPERATION_READ_THING");
    ASSERT_EQ(leaves().size(), 1u);
    // The two classes are not derived from each other, so the cast succeeds only if the first
    // creator also served the leaf type.
    EXPECT_TRUE(dynamic_cast<ReadThing *>(leaves().begin()->get()) != nullptr);
    Core::attachOperation("TYPE_COMPOSITE", "OPERATION_READ_THING");
    EXPECT_EQ(composites().size(), 1u);
    EXPECT_TRUE(other.empty());
    // Registering asked one object for its name and released it; each attachment made one more.
    EXPECT_EQ(ReadThing::made - ReadThing::released, 2);
}

TEST(OperationRegistration, FullTablesAndLongNamesAreRefused)
{
    // 99 characters are still accepted for a type name; 100 are refused for type and operation
    // names alike.
    const std::string longest(99, 'T');
    const std::string tooLong(100, 'T');
    EXPECT_TRUE(Core::registerTypeOperation(longest.c_str(), "OPERATION_X"));
    EXPECT_FALSE(Core::registerTypeOperation(tooLong.c_str(), "OPERATION_X"));
    EXPECT_FALSE(Core::registerTypeOperation("TYPE_X", tooLong.c_str()));

    // The vector gets its full size up front, because the table keeps pointers to its elements and
    // growing it later would move them.
    std::vector<Core::OperationList> lists(Core::TYPE_LIST_CAPACITY + 1);
    for (int i = 0; i < Core::TYPE_LIST_CAPACITY + 1; ++i) {
        const std::string type = "TYPE_" + std::to_string(i);
        Core::registerTypeRegistry(type.c_str(), &lists[i]);
        Core::registerOperationCreator(type.c_str(), new DeviceOperationCreator<WriteThing>());
        Core::attachOperation(type.c_str(), "OPERATION_WRITE_THING");
    }
    // The last type that fits got its operation; the one after it found no room, so attaching to
    // it did nothing.
    EXPECT_EQ(lists[Core::TYPE_LIST_CAPACITY - 1].size(), 1u);
    EXPECT_TRUE(lists[Core::TYPE_LIST_CAPACITY].empty());

    // The pair table already holds entries from above, so this loop fills it before it ends and
    // its last calls are refused.
    for (int i = 0; i < Core::TYPE_OPERATION_CAPACITY; ++i)
        Core::registerTypeOperation("TYPE_FILL", ("OPERATION_" + std::to_string(i)).c_str());
    EXPECT_FALSE(Core::registerTypeOperation("TYPE_FILL", "OPERATION_ONE_TOO_MANY"));
}

} // namespace
