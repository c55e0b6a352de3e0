/*
 * Checks how associations between devices are made, cleared and stored. Each test starts from a
 * small hand-built tree. The association operation goes into the operation list of the composite
 * type, and Reenumerate or Refresh runs it, linking a composite with the leaves that the predicate
 * accepts. As the list belongs to the type and not to one device, both composites of the tree are
 * linked. The last two tests call the devices and the operation directly.
 */
#include "StubDevices.h"

#include "core/DeviceAssociation.h"
#include "core/DeviceAssociationOperation.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Core::Attribute;
using Core::DevicePtr;

// Links a composite with the leaves whose ATTR_NAME_GROUP equals its own.
class SameGroup : public Core::DeviceAssociationOperation::AssociationPredicate {
public:
    // The name is the one under which the links are stored. In the flags, 1 lets the candidates
    // hold the device, 2 lets the device hold the candidates, and 3 does both.
    SameGroup(const char *name, int flags) : AssociationPredicate(name, flags) {}
    bool Test(DevicePtr device, DevicePtr candidate) override
    {
        return device->GetAttribute("ATTR_NAME_GROUP") == candidate->GetAttribute("ATTR_NAME_GROUP");
    }
};

class AssociateLeaves : public Core::DeviceAssociationOperation, public Stub::Visitor<Stub::Composite> {
public:
    explicit AssociateLeaves(int flags) : DeviceAssociationOperation(Stub::TYPE_LEAF), flags_(flags) {}
    using DeviceAssociationOperation::Visit;
    Core::OperationReturn Visit(Stub::Composite &device) override
    {
        SameGroup predicate("ASSOCIATION_GROUP", flags_);
        Core::OperationReturn result;
        // Associate returns the number of links it made, and the result carries it out of the pass
        // so that a test can read it.
        result.SetAttribute(Attribute(
            "ATTR_NAME_LINKS", Core::AttributeValue(Associate(device.GetSharedThis(), &predicate, DevicePtr()))));
        return result;
    }
    Common::string GetName() override { return "OPERATION_ASSOCIATE_LEAVES"; }

private:
    int flags_;
};

// The tree is built by hand here, so no child may be dropped for not being discovered again.
class KeepChildren : public Core::Device::ReenumeratePredicate {
public:
    bool DropMissingChildren(DevicePtr) const override { return false; }
};

// The keys of the members of the device's association, "" when it has none.
std::string members(const DevicePtr &device, const char *name = "ASSOCIATION_GROUP")
{
    Core::DeviceAssociationPtr association = device->GetAssociation(name);
    if (association.get() == nullptr)
        return "";
    std::string text;
    // A device that was added twice is listed twice, so duplicate links show up in the text.
    for (Core::DeviceList::iterator it = association->BeginDevices(); it != association->EndDevices(); ++it)
        text += std::string((*it)->GetAttribute(Stub::ATTR_NAME_KEY).c_str()) + ";";
    return text;
}

// root
//   owner (composite, group g)
//     own1 (leaf, group g)
//   other (composite, group h)
//     o1 (leaf, group g)
//     o2 (leaf, group h)
class Associations : public ::testing::Test {
public:
    // own1 is added before o1, and expected texts such as "own1;o1;" depend on that order.
    Associations() : root(Stub::Root::make())
    {
        owner = add(root, Stub::Composite::make("owner"), "g");
        own1 = add(owner, Stub::Leaf::make("own1"), "g");
        other = add(root, Stub::Composite::make("other"), "h");
        o1 = add(other, Stub::Leaf::make("o1"), "g");
        o2 = add(other, Stub::Leaf::make("o2"), "h");
    }

    static DevicePtr add(const DevicePtr &parent, const DevicePtr &device, const char *group)
    {
        device->SetAttribute(Attribute("ATTR_NAME_GROUP", group));
        parent->AddChildDevice(device);
        return device;
    }

    DevicePtr root, owner, own1, other, o1, o2;
};

TEST_F(Associations, TheAssociationPassLinksInTheDirectionsOfThePredicate)
{
    struct Case {
        const char *name;
        int flags;
        const char *ownerHolds;
        const char *leafHolds;
        const char *otherLeafHolds;
        const char *links;
    };
    const Case cases[] = {
        {"owner holds candidates", 2, "own1;o1;", "", "", "2"},
        {"candidates hold owner", 1, "", "owner;", "other;", "2"},
        {"both", 3, "own1;o1;", "owner;", "other;", "4"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Core::OperationList *list = DeviceOperationRegistry<Stub::Composite>::GetOperationList();
        // Without clearing, the operation of the previous row would run as well and add links in
        // its own direction.
        list->clear();
        list->push_back(Core::DeviceOperationPtr(new AssociateLeaves(c.flags)));

        const Core::OperationReturnList results = root->Reenumerate(KeepChildren());
        EXPECT_EQ(members(owner), c.ownerHolds);
        EXPECT_EQ(members(o1), c.leafHolds);
        EXPECT_EQ(members(o2), c.otherLeafHolds);
        // The first result is the owner's. Its two leaves of group g give 2 links in one direction
        // and 4 when both sides hold each other.
        EXPECT_STREQ(results.begin()->GetAttribute("ATTR_NAME_LINKS").c_str(), c.links);
        // Association operations run but are never offered.
        EXPECT_FALSE(owner->HasOperation("OPERATION_ASSOCIATE_LEAVES"));
    }
}

TEST_F(Associations, EveryReenumerationStartsFromClearedAssociations)
{
    DeviceOperationRegistry<Stub::Composite>::GetOperationList()->push_back(
        Core::DeviceOperationPtr(new AssociateLeaves(2)));
    root->Reenumerate(KeepChildren());
    // An association accepts duplicates, so without clearing between the passes own1 and o1 could
    // be listed twice.
    root->Reenumerate(KeepChildren());
    EXPECT_EQ(members(owner), "own1;o1;");

    // Once moved to group h, o1 no longer matches owner, and refreshing owner must drop the old
    // link.
    o1->SetAttribute(Attribute("ATTR_NAME_GROUP", "h"));
    owner->Refresh();
    EXPECT_EQ(members(owner), "own1;");
}

TEST_F(Associations, DeviceSideRules)
{
    Core::DeviceAssociationPtr full(new Core::DeviceAssociation("ASSOCIATION_X"));
    full->AddDevice(o1);
    full->AddDevice(o1);
    EXPECT_TRUE(owner->AddAssociation(full));
    EXPECT_EQ(members(owner, "ASSOCIATION_X"), "o1;o1;");

    // An empty association of the same name removes the one there and is not kept.
    EXPECT_FALSE(owner->AddAssociation(Core::DeviceAssociationPtr(new Core::DeviceAssociation("ASSOCIATION_X"))));
    EXPECT_FALSE(owner->HasAssociation("ASSOCIATION_X"));

    // Removing the association from owner did not empty it: full still holds its two entries and
    // can be added again. Removing an absent name leaves it in place, and names are compared with
    // regard to case.
    owner->AddAssociation(full);
    owner->RemoveAssociation("ASSOCIATION_ABSENT");
    EXPECT_TRUE(owner->HasAssociation("ASSOCIATION_X"));
    EXPECT_FALSE(owner->HasAssociation("association_x"));
    owner->RemoveAssociation("ASSOCIATION_X");
    EXPECT_TRUE(owner->BeginAssociations() == owner->EndAssociations());

    // Removing a device that is not a member returns the end position and leaves both entries.
    EXPECT_TRUE(full->RemoveDevice(o2) == full->EndDevices());
    EXPECT_EQ(full->GetDeviceCount(), 2u);
}

TEST_F(Associations, WithoutAModuleRootAboveThereIsNothingToLink)
{
    DevicePtr loose = Stub::Composite::make("loose");
    loose->SetAttribute(Attribute("ATTR_NAME_GROUP", "g"));
    AssociateLeaves operation(3);
    SameGroup predicate("ASSOCIATION_GROUP", 3);
    // loose has no parent, so the count is 0 although its group matches three devices of the tree.
    EXPECT_EQ(operation.Associate(loose, &predicate, DevicePtr()), 0);
    Common::list<Core::DeviceAssociationOperation::AssociationPredicate *> predicates;
    predicates.push_back(&predicate);
    predicates.push_back(&predicate);
    // Two matching leaves, two directions and a predicate listed twice give 2 * 2 * 2 = 8, so
    // repeated links count again. The list holds plain pointers, so the predicate must outlive the
    // call.
    EXPECT_EQ(operation.AssociateAll(owner, predicates, DevicePtr()), 8);
}

} // namespace
