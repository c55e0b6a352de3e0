/*
 * Tests the root device of the schema: its numbering from a process-wide counter, its lifetime
 * under shared pointers, its cloning and its dispatch of visitors. Roots are created with new and
 * handed straight to GetSharedThis, whose pointers then keep them alive. The counter is shared by
 * all roots in the process, so the fixture resets it before each test, and the expected ids MR:0
 * and MR:1 rest on that reset.
 */
#include "schema/ModRoot.h"
#include "schema/ModRootReset.h"

#include "core/DeviceOperation.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class RootReader : public Core::DeviceOperation, public Schema::VisitorModRoot {
public:
    // The using declaration below keeps the inherited Visit overloads visible; the override for
    // ModRoot would otherwise hide them in this class.
    RootReader() : DeviceOperation(7) {}
    using DeviceOperation::Visit;
    Core::OperationReturn Visit(Schema::ModRoot &) override
    {
        // The failure status and the extra detail are unlike a default result, so the test can
        // tell that Accept passed on what this visit returned.
        Core::OperationReturn result(ATTR_VALUE_STATUS_FAILURE);
        result.SetAttribute(Core::Attribute("ATTR_NAME_DETAIL", "from the visit"));
        return result;
    }
    Common::string GetName() override { return "OPERATION_READ_ROOT"; }
    int GetKind() override { return KIND_READ; }
};

// A valid operation that has no interface for visiting a ModRoot, used to provoke the refusal.
class SEPOnly : public Core::DeviceOperation, public Schema::VisitorSEP {
public:
    SEPOnly() : DeviceOperation(7) {}
    using DeviceOperation::Visit;
    Core::OperationReturn Visit(Schema::SEP &) override { return Core::OperationReturn(); }
    Common::string GetName() override { return "OPERATION_SEP_ONLY"; }
    int GetKind() override { return KIND_READ; }
};

// Flattens the attributes to "name=value;" pairs in the map's own order, so one comparison also
// catches an attribute too many.
std::string attributes(const Core::AttributeSource &source)
{
    std::string text;
    for (Core::AttributeMap::const_iterator it = source.BeginAttributes(); it != source.EndAttributes(); ++it)
        text += std::string(it->first.c_str()) + "=" + it->second.toString().c_str() + ";";
    return text;
}

// Every case numbers its roots from 0, whatever roots the cases before it made.
class ModRoot : public testing::Test {
protected:
    void SetUp() override { Schema::ResetRootCounterForTests(); }
};

TEST_F(ModRoot, CountsTheRootsOfTheProcessAndPublishesThreeAttributes)
{
    // Inside these tests the bare name ModRoot means the fixture, so the device has to be written
    // with its namespace.
    Core::DevicePtr first = (new Schema::ModRoot())->GetSharedThis();
    Core::DevicePtr second = (new Schema::ModRoot())->GetSharedThis();

    EXPECT_EQ(attributes(*first), "ATTR_NAME_KIVAMOD_VERSION=5.2.94.0;ATTR_NAME_TYPE=ATTR_VALUE_TYPE_MOD_ROOT;"
                                  "ATTR_NAME_UNIQUE_ID=MR:0;");
    EXPECT_STREQ(second->GetUniqueId().c_str(), "MR:1");
    EXPECT_FALSE(first->IsSameDevice(second.get()));
}

TEST_F(ModRoot, EveryPointerSharesTheRootsOwnCount)
{
    Schema::ModRoot *root = new Schema::ModRoot();
    // The count must belong to the root itself. If each pointer taken from the raw object kept its
    // own, the end of the inner block would delete the root while held still pointed at it.
    Core::DevicePtr held = root->GetSharedThis();
    {
        Core::DevicePtr extra = root->GetSharedThis();
        EXPECT_TRUE(extra == held);
    }
    // The extra pointer is gone and the root is alive.
    EXPECT_STREQ(held->GetAttribute(ATTR_NAME_UNIQUE_ID).c_str(), "MR:0");
    held = Core::DevicePtr();
}

TEST_F(ModRoot, ACloneIsTheSameRootAndLivesOnItsOwn)
{
    Core::DevicePtr root = (new Schema::ModRoot())->GetSharedThis();
    Core::DevicePtr clone = root->Clone();

    // The pointers differ, so the clone is a separate object even though it carries the same id
    // and passes for the same device in both directions.
    EXPECT_TRUE(clone != root);
    EXPECT_STREQ(clone->GetUniqueId().c_str(), "MR:0");
    EXPECT_TRUE(clone->IsSameDevice(root.get()));
    EXPECT_TRUE(root->IsSameDevice(clone.get()));
    // The clone must hand out itself here, not the root it was copied from.
    EXPECT_TRUE(clone->GetSharedThis() == clone);
    // The clone goes first and the root is read afterwards, which would fail if the two shared one
    // count or one body.
    clone = Core::DevicePtr();
    EXPECT_STREQ(root->GetUniqueId().c_str(), "MR:0");
    // The counter was not touched by the clone.
    EXPECT_STREQ((new Schema::ModRoot())->GetSharedThis()->GetUniqueId().c_str(), "MR:1");
}

TEST_F(ModRoot, DispatchesToItsOwnVisitorOnly)
{
    Core::DevicePtr root = (new Schema::ModRoot())->GetSharedThis();
    RootReader reader;
    SEPOnly sepOnly;

    const Core::OperationReturn visited = root->Accept(static_cast<Core::VisitorDevice *>(&reader));
    EXPECT_EQ(attributes(visited), "ATTR_NAME_DETAIL=from the visit;ATTR_NAME_STATUS=ATTR_VALUE_STATUS_FAILURE;");

    // The operation lacks the matching interface, so the root answers with the not-reachable
    // status instead of calling a visit.
    const Core::OperationReturn refused = root->Accept(static_cast<Core::VisitorDevice *>(&sepOnly));
    EXPECT_EQ(attributes(refused), "ATTR_NAME_STATUS=ATTR_VALUE_STATUS_PERFORM_NOT_REACHABLE;");
}

} // namespace
