/*
 * Builds small trees of stub devices and checks what joining, merging, copying, visiting and
 * leaving a tree do to them. AddChildDevice is the central call: it links the child to its parent,
 * settles which lock the child uses and publishes its id, or merges the newcomer into an equal
 * child that is already there. Trees are built from the root downwards, so a device knows its full
 * path when its own children arrive. The later tests cover the copies made by Clone and CloneTree,
 * and what remains of a child once it is detached or its parent is gone.
 */
#include "StubDevices.h"
#include "TestOperation.h"

#include "core/DeviceOperation.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Core::Attribute;
using Core::DevicePtr;

TEST(DeviceTree, AFreshDeviceStandsAlone)
{
    DevicePtr device = Stub::Composite::make("a");
    DevicePtr other = Stub::Composite::make("b");

    EXPECT_TRUE(device->IsValid());
    EXPECT_FALSE(device->HasParent());
    EXPECT_TRUE(device->GetParent().get() == nullptr);
    // A device has no shared pointer to itself until a parent takes it in, so code that needs one
    // must not run on a device that stands alone.
    EXPECT_TRUE(device->GetSharedThis().get() == nullptr);
    EXPECT_TRUE(device->BeginChildren() == device->EndChildren());
    EXPECT_TRUE(device->BeginOperations() == device->EndOperations());
    EXPECT_FALSE(Stub::shareLock(*device, *other));
}

TEST(DeviceTree, AnAddedChildJoinsItsParentsLockDomainUnlessItKeepsItsOwn)
{
    DevicePtr root = Stub::Root::make();
    DevicePtr child = Stub::Composite::make("a");
    // The false argument makes this composite keep its own lock when it is added, where the others
    // take over their parent's.
    DevicePtr own(new Stub::Composite("own", false));
    DevicePtr below = Stub::Leaf::make("b");

    EXPECT_TRUE(root->AddChildDevice(child));
    EXPECT_TRUE(root->AddChildDevice(own));
    EXPECT_TRUE(own->AddChildDevice(below));

    EXPECT_TRUE(Stub::shareLock(*root, *child));
    EXPECT_FALSE(Stub::shareLock(*root, *own));
    // The lock comes from the direct parent, not from the root: below shares with own, and own
    // does not share with root.
    EXPECT_TRUE(Stub::shareLock(*own, *below));
    EXPECT_TRUE(child->GetParent() == root);
    EXPECT_TRUE(child->GetSharedThis() == child);
    // The id is published once the child knows its place.
    EXPECT_STREQ(below->GetAttribute(ATTR_NAME_UNIQUE_ID).c_str(), "ROOT/own/b");
    EXPECT_EQ(Stub::childIds(*root), "a,own");
}

TEST(DeviceTree, AnEqualChildIsUpdatedInsteadOfAdded)
{
    DevicePtr root = Stub::Root::make();
    DevicePtr first = Stub::Composite::make("a");
    first->SetAttribute(Attribute("ATTR_NAME_KEPT", "1"));
    first->SetAttribute(Attribute("ATTR_NAME_CHANGED", "old"));
    root->AddChildDevice(first);
    first->AddChildDevice(Stub::Leaf::make("below"));

    DevicePtr twin = Stub::Composite::make("a");
    twin->SetAttribute(Attribute("ATTR_NAME_CHANGED", "new"));
    twin->SetPrivateAttribute(Core::PrivateAttribute("RAW", Common::Any(7)));

    // False means that nothing was inserted, not that the call had no effect: the twin's
    // attributes have moved onto the child already in the tree. CHANGED is overwritten, KEPT
    // survives because the twin lacks it, and the private RAW is taken over too.
    EXPECT_FALSE(root->AddChildDevice(twin));
    EXPECT_EQ(Stub::childIds(*root), "a");
    EXPECT_TRUE(*root->BeginChildren() == first);
    EXPECT_STREQ(first->GetAttribute("ATTR_NAME_CHANGED").c_str(), "new");
    EXPECT_STREQ(first->GetAttribute("ATTR_NAME_KEPT").c_str(), "1");
    EXPECT_EQ(first->GetPrivateAttribute("RAW").as<int>(), 7);
    EXPECT_EQ(Stub::childIds(*first), "below");
    // The twin stays outside the tree, so a caller that goes on working with it after the merge is
    // not working with the tree's device.
    EXPECT_FALSE(twin->HasParent());
}

// Takes a rediscovered twin over as several schema types do: its own attributes go first.
class Renewed : public Stub::Composite {
public:
    explicit Renewed(const char *key) : Composite(key) {}
    void UpdateFrom(DevicePtr) override
    {
        // The twin's values are written after this hook has run. Cleared here, an attribute the
        // twin lacks is gone for good, while one it has comes back with the new value.
        ClearAttributes();
        ClearPrivateAttributes();
    }
};

TEST(DeviceTree, PublishingAgainMergesATwinAndLeavesTheSameObjectAsItIs)
{
    struct Case {
        const char *name;
        bool sameObject;
        const char *value;
        bool keepsRaw;
    };
    const Case cases[] = {
        {"a twin", false, "new", false},
        {"the very same object", true, "old", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DevicePtr root = Stub::Root::make();
        DevicePtr child(new Renewed("a"));
        child->SetAttribute(Attribute("ATTR_NAME_VALUE", "old"));
        child->SetPrivateAttribute(Core::PrivateAttribute("RAW", Common::Any(1)));
        root->AddChildDevice(child);
        DevicePtr twin(new Renewed("a"));
        twin->SetAttribute(Attribute("ATTR_NAME_VALUE", "new"));

        // For the same object the update has to be skipped: clearing it first would wipe the very
        // attributes that are to be copied. The old value and RAW still being there shows that the
        // hook did not run.
        EXPECT_FALSE(root->AddChildDevice(c.sameObject ? child : twin));
        EXPECT_EQ(Stub::childIds(*root), "a");
        EXPECT_STREQ(child->GetAttribute("ATTR_NAME_VALUE").c_str(), c.value);
        EXPECT_EQ(child->HasPrivateAttribute("RAW"), c.keepsRaw);
        // The merge must leave the id in place even though the hook cleared the public attributes.
        EXPECT_STREQ(child->GetAttribute(ATTR_NAME_UNIQUE_ID).c_str(), "ROOT/a");
    }
}

TEST(DeviceTree, ACopyHasThePublicAttributesOnly)
{
    DevicePtr root = Stub::Root::make();
    DevicePtr device = Stub::Composite::make("a");
    root->AddChildDevice(device);
    device->AddChildDevice(Stub::Leaf::make("b"));
    device->SetPrivateAttribute(Core::PrivateAttribute("RAW", Common::Any(1)));

    DevicePtr copy = device->Clone();
    // The id is copied like other public attributes, so the copy still names the place of its
    // original although it has no parent itself.
    EXPECT_STREQ(copy->GetAttribute(ATTR_NAME_UNIQUE_ID).c_str(), "ROOT/a");
    EXPECT_FALSE(copy->HasPrivateAttribute("RAW"));
    EXPECT_FALSE(copy->HasParent());
    EXPECT_TRUE(copy->BeginChildren() == copy->EndChildren());
    EXPECT_FALSE(Stub::shareLock(*copy, *device));
}

TEST(DeviceTree, CloneTreeKeepsTheShapeAndGivesTheCopiesTheirParentsLock)
{
    DevicePtr root = Stub::Root::make();
    DevicePtr a = Stub::Composite::make("a");
    DevicePtr own(new Stub::Composite("own", false));
    root->AddChildDevice(a);
    root->AddChildDevice(own);
    a->AddChildDevice(Stub::Leaf::make("x"));
    a->AddChildDevice(Stub::Leaf::make("y"));
    own->AddChildDevice(Stub::Leaf::make("z"));

    DevicePtr copy = root->CloneTree();
    ASSERT_TRUE(copy.get() != nullptr);
    EXPECT_TRUE(copy != root);
    EXPECT_EQ(Stub::childIds(*copy), "a,own");
    DevicePtr copyOfA = *copy->BeginChildren();
    // Children keep the order in which they were added, so the second one is the copy of own.
    DevicePtr copyOfOwn = *++copy->BeginChildren();
    EXPECT_EQ(Stub::childIds(*copyOfA), "x,y");
    EXPECT_TRUE(copyOfA->GetParent() == copy);
    EXPECT_TRUE(Stub::shareLock(*copy, *copyOfA));
    EXPECT_TRUE(Stub::shareLock(*copyOfA, **copyOfA->BeginChildren()));
    // Keeping a lock of one's own is carried over to the copy: copyOfOwn stays apart from the
    // copied root, and the copy of z shares with copyOfOwn.
    EXPECT_FALSE(Stub::shareLock(*copy, *copyOfOwn));
    EXPECT_TRUE(Stub::shareLock(*copyOfOwn, **copyOfOwn->BeginChildren()));
    EXPECT_FALSE(Stub::shareLock(*copy, *root));
}

TEST(DeviceTree, AcceptVisitsChildrenBeforeTheirParent)
{
    DevicePtr root = Stub::Root::make();
    DevicePtr b = Stub::Composite::make("b");
    root->AddChildDevice(Stub::Leaf::make("a"));
    root->AddChildDevice(b);
    b->AddChildDevice(Stub::Leaf::make("c"));

    Stub::TestOperation visitor("OPERATION_VISIT", Core::DeviceOperation::KIND_READ);
    root->Accept(static_cast<Core::VisitorDevice &>(visitor));
    // Siblings are visited in the order they were added, each with its whole subtree first: a has
    // no children, c comes before its parent b, and the root is last.
    EXPECT_EQ(visitor.visited, (std::vector<std::string>{"ROOT/a", "ROOT/b/c", "ROOT/b", "ROOT"}));
}

TEST(DeviceTree, ChildListQuirks)
{
    DevicePtr root = Stub::Root::make();
    DevicePtr a = Stub::Composite::make("a");
    DevicePtr stranger = Stub::Composite::make("stranger");
    DevicePtr leaf = Stub::Leaf::make("leaf");

    // An equal device counts, not only the same object.
    EXPECT_FALSE(root->HasChild(a));
    root->AddChildDevice(a);
    EXPECT_TRUE(root->HasChild(Stub::Composite::make("a")));
    EXPECT_FALSE(root->HasChild(stranger));

    // Removing a device that is not a child returns the end position and leaves the list as it
    // was.
    EXPECT_TRUE(root->RemoveChild(stranger) == root->EndChildren());
    EXPECT_EQ(Stub::childIds(*root), "a");

    EXPECT_FALSE(leaf->AddChild(a));
    EXPECT_TRUE(leaf->BeginChildren() == leaf->EndChildren());

    // Detaching another parent's child changes nothing, its parent pointer included.
    DevicePtr grandchild = Stub::Leaf::make("g");
    a->AddChildDevice(grandchild);
    EXPECT_TRUE(root->DetachChild(grandchild) == root->EndChildren());
    EXPECT_TRUE(grandchild->GetParent() == a);
    EXPECT_EQ(Stub::childIds(*a), "g");

    // The end position comes back here too, although the child was taken out, because a was the
    // only one. The return value alone therefore does not tell a detached child from a stranger.
    EXPECT_TRUE(root->DetachChild(a) == root->EndChildren());
    EXPECT_FALSE(a->HasParent());
    EXPECT_EQ(Stub::childIds(*root), "");
}

TEST(DeviceTree, AChildThatOutlivesItsParentIsLeftWithoutOne)
{
    DevicePtr root = Stub::Root::make();
    DevicePtr parent = Stub::Composite::make("a");
    DevicePtr held = Stub::Leaf::make("x");
    root->AddChildDevice(parent);
    parent->AddChildDevice(held);

    // Dropped from the tree and released by its last holder, while the child is still held.
    root->DetachChild(parent);
    // The link from child to parent does not keep the parent alive, so giving up this pointer
    // destroys it even though held is still in use.
    parent = DevicePtr();

    EXPECT_FALSE(held->HasParent());
    EXPECT_TRUE(held->GetParent().get() == nullptr);
    // Without a parent the id shrinks to the device's own key, with no path in front.
    EXPECT_STREQ(held->GetUniqueId().c_str(), "x");
}

} // namespace
