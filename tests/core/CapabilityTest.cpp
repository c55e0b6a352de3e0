/*
 * Covers building a capability tree and searching it. Argument classes hold instances as children,
 * and adding an instance to a class rewrites the instance: its value moves under the name of the
 * argument. Under other parents children are simply appended. Finders then look through the direct
 * children of one node, matching attributes by text, so these tests read and search instances by
 * the argument name once they stand under a class.
 */
#include "core/CapabilityClass.h"
#include "core/CapabilityFinder.h"
#include "core/CapabilityInstance.h"
#include "core/CapabilityPublisher.h"
#include "core/Vocabulary.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Core::CapabilityPtr;

// Each call makes a new class node, so two calls give separate parents even though their
// attributes are equal.
CapabilityPtr raidClass()
{
    return CapabilityPtr(new CapabilityClass("ATTR_NAME_RAID", ATTR_VALUE_INSTANCE_TYPE_STRING,
                                             ATTR_VALUE_CARDINALITY_SINGLE, ATTR_VALUE_ACTION_ABSOLUTE,
                                             ATTR_VALUE_INSTANCE_RANGE_CLOSED));
}

// Until it is added to a class, the instance keeps its value under ATTR_NAME_CAPABILITY_INSTANCE.
// The default flag shows up as the ATTR_NAME_DEFAULT_VALUE attribute, which the finders search
// for.
CapabilityPtr instance(const char *value, bool isDefault = false)
{
    return CapabilityPtr(new CapabilityInstance(value, isDefault, false));
}

// The children's values under the argument name, in order.
std::string values(const CapabilityPtr &node, const char *name)
{
    std::string text;
    for (Core::CapabilityList::iterator it = node->BeginChildren(); it != node->EndChildren(); ++it)
        text += std::string((*it)->GetAttribute(name).c_str()) + ";";
    return text;
}

TEST(Capability, AnInstanceAddedToAClassTakesItsValueUnderTheArgumentName)
{
    CapabilityPtr argument = raidClass();
    CapabilityPtr raid1 = instance("ATTR_VALUE_RAID_1");
    Core::CapabilityPublisher::PublishCapability(argument.get(), raid1);

    EXPECT_STREQ(raid1->GetAttribute("ATTR_NAME_RAID").c_str(), "ATTR_VALUE_RAID_1");
    // The value is moved, not copied, so the old name is gone. The capability name is separate
    // from this attribute and still says that the node is an instance.
    EXPECT_FALSE(raid1->HasAttribute(ATTR_NAME_CAPABILITY_INSTANCE));
    EXPECT_STREQ(raid1->GetCapabilityName().c_str(), ATTR_NAME_CAPABILITY_INSTANCE);
}

TEST(Capability, ALaterInstanceOfAnEqualValueReplacesTheEarlierOne)
{
    CapabilityPtr argument = raidClass();
    CapabilityPtr first = instance("ATTR_VALUE_RAID_1");
    CapabilityPtr second = instance("ATTR_VALUE_RAID_5");
    // Equal in value to first but marked as default. Being equal in value is enough to replace, so
    // the difference in the flag does not keep both.
    CapabilityPtr again = instance("ATTR_VALUE_RAID_1", true);
    argument->AddCapability(first);
    argument->AddCapability(second);
    argument->AddCapability(again);

    // The earlier RAID_1 is taken out and the new one goes to the end, which puts RAID_5 first.
    EXPECT_EQ(values(argument, "ATTR_NAME_RAID"), "ATTR_VALUE_RAID_5;ATTR_VALUE_RAID_1;");
    Core::CapabilityFinder finder(argument);
    finder.AddAttribute(Core::Attribute(ATTR_NAME_DEFAULT_VALUE, ATTR_VALUE_DEFAULT_VALUE_TRUE));
    // Compares the pointers, which proves that the new node itself is in the list and not the old
    // one with an updated flag.
    EXPECT_TRUE(finder.FindFirst() == again);
}

TEST(Capability, OtherChildrenAreAppendedUnchanged)
{
    // The root is a plain capability, not a class, so equal values are neither renamed nor
    // replaced and both X stay.
    CapabilityPtr root(new Core::Capability());
    root->AddCapability(instance("X"));
    root->AddCapability(instance("X"));
    EXPECT_EQ(values(root, ATTR_NAME_CAPABILITY_INSTANCE), "X;X;");

    // One class may stand under several instances (a dependent argument shared by values).
    CapabilityPtr shared = raidClass();
    CapabilityPtr a = instance("A");
    CapabilityPtr b = instance("B");
    a->AddCapability(shared);
    b->AddCapability(shared);
    // Both parents hold the same node, so a change made through one is visible under the other.
    EXPECT_TRUE(*a->BeginChildren() == *b->BeginChildren());

    // The class is not a child of root, and removing it leaves the children as they were.
    root->RemoveCapability(shared);
    EXPECT_EQ(values(root, ATTR_NAME_CAPABILITY_INSTANCE), "X;X;");
}

TEST(CapabilityFinder, MatchesDirectChildrenByText)
{
    CapabilityPtr argument = raidClass();
    argument->AddCapability(instance("A", true));
    argument->AddCapability(instance("B"));
    // Placed under A, two levels below the argument. The last case searches for the argument name
    // this class carries and finds nothing, because the finder does not descend.
    CapabilityPtr nested = raidClass();
    (*argument->BeginChildren())->AddCapability(nested);

    struct Case {
        const char *name;
        const char *attribute;
        const char *value;
        const char *found;
    };
    const Case cases[] = {
        {"no criteria", nullptr, nullptr, "A;B;"},
        {"defaults", ATTR_NAME_DEFAULT_VALUE, ATTR_VALUE_DEFAULT_VALUE_TRUE, "A;"},
        {"by value", "ATTR_NAME_RAID", "B", "B;"},
        {"children only, never deeper", ATTR_NAME_ATTRIBUTE_NAME, "ATTR_NAME_RAID", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Core::CapabilityFinder finder(argument);
        // A null attribute stands for no criteria, in which case every direct child matches.
        if (c.attribute != nullptr)
            finder.AddAttribute(Core::Attribute(c.attribute, c.value));
        Core::CapabilityList found;
        finder.FindAll(found);
        std::string text;
        for (const CapabilityPtr &node : found)
            text += std::string(node->GetAttribute("ATTR_NAME_RAID").c_str()) + ";";
        EXPECT_EQ(text, c.found);
    }
    // Without children there is nothing to match, and FindFirst answers with a null pointer that
    // callers must check.
    EXPECT_TRUE(Core::CapabilityFinder(CapabilityPtr(new Core::Capability())).FindFirst().get() == nullptr);
}

} // namespace
