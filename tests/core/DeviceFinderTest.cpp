/*
 * Searches a small device tree with the finders and checks which devices they reach and in which
 * order. The fixture builds the tree from stubs, and keys turns a search result into one string of
 * device keys. Scope decides the walk: the device itself, its descendants with each parent ahead
 * of its children, or the chain upwards starting at the device. Deletion is observed from inside a
 * running reenumeration, since the mark can be seen together with the tree only during that visit.
 */
#include "StubDevices.h"
#include "TestOperation.h"

#include "core/DeletedDeviceFinder.h"
#include "core/DeviceFinder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Core::Attribute;
using Core::DeviceFinder;
using Core::DevicePtr;

// root
//   a (composite, COLOR red)
//     a1 (leaf, COLOR red)
//     a2 (leaf, COLOR blue)
//   b (composite, COLOR red) -- marked deleted by the fixture where asked
//     b1 (leaf, COLOR red)
class Finder : public ::testing::Test {
public:
    // Each add returns the child it attached, so that child can serve as the parent of the next
    // call. The root gets neither a key nor a color, which is why it appears as a bare ";" in the
    // results and drops out of searches by color.
    Finder() : root(Stub::Root::make())
    {
        a = add(root, Stub::Composite::make("a"), "red");
        a1 = add(a, Stub::Leaf::make("a1"), "red");
        a2 = add(a, Stub::Leaf::make("a2"), "blue");
        b = add(root, Stub::Composite::make("b"), "red");
        b1 = add(b, Stub::Leaf::make("b1"), "red");
    }

    static DevicePtr add(const DevicePtr &parent, const DevicePtr &child, const char *color)
    {
        child->SetAttribute(Attribute("COLOR", color));
        parent->AddChildDevice(child);
        return child;
    }

    // Marks b deleted the way a reenumeration does, while keeping it in the tree: the root's
    // discover operation is scripted to report only a.
    void markDeleted()
    {
        // Replaces discovery with a scripted body. It reports a device keyed "a" and leaves out b,
        // and that absence is what gets b marked as deleted.
        Stub::TestOperationPtr discover = Stub::makeOperation("OP_DISCOVER", Core::DeviceOperation::KIND_DISCOVER);
        discover->body = [this](Core::Device &device) {
            device.AddChildDevice(Stub::Composite::make("a"));
            // The check runs inside the visit, after the mark and before the detach.
            DeviceFinder finder(root);
            finder.AddAttribute(Attribute("COLOR", "red"));
            Core::DeletedDeviceFinder deleted(root);
            deleted.AddAttribute(Attribute("COLOR", "red"));
            // Starts below the deleted device and looks for the root by type, so it can succeed
            // only by walking through b.
            DeviceFinder upwards(b1);
            upwards.AddAttribute(Attribute(ATTR_NAME_TYPE, ATTR_VALUE_TYPE_MOD_ROOT));
            // Three answers joined by "|": the ordinary finder, the finder that includes deleted
            // devices, and the walk upwards. They are kept in a field because the state they
            // describe is gone when Reenumerate returns.
            inside = keys(finder, DeviceFinder::SCOPE_DESCENDANTS) + "|" +
                     keys(deleted, DeviceFinder::SCOPE_DESCENDANTS) + "|" +
                     (upwards.FindFirst(DeviceFinder::SCOPE_ANCESTORS).get() == nullptr ? "stopped" : "reached");
            return Core::OperationReturn();
        };
        DeviceOperationRegistry<Stub::Root>::GetOperationList()->push_back(discover);
        // The operation must be registered before this call, which runs the scripted body and
        // thereby fills inside.
        root->Reenumerate(Core::Device::ReenumeratePredicate());
    }

    // Lists the keys in the order found, each followed by ";", so a device without a key still
    // leaves a trace.
    static std::string keys(DeviceFinder &finder, int scope)
    {
        Core::DeviceList found;
        finder.FindAll(found, scope);
        std::string text;
        for (const DevicePtr &device : found)
            text += std::string(device->GetAttribute(Stub::ATTR_NAME_KEY).c_str()) + ";";
        return text;
    }

    DevicePtr root, a, a1, a2, b, b1;
    // Filled by markDeleted alone and empty in the other tests.
    std::string inside;
};

TEST_F(Finder, SearchesTheScopeInItsOrder)
{
    struct Case {
        const char *name;
        // A pointer to a fixture member, so the table can name its starting device and the loop
        // resolves it with this->*.
        DevicePtr Finder::*start;
        int scope;
        const char *color;
        const char *all;
        const char *first;
    };
    // From a1 upwards the result is "a1;a;;": the leaf, its parent, then the root with its empty
    // key. From a2, which is blue, the search for red skips the start and stops matching after a,
    // since the root has no color. Scope 7 is none of the known ones and is treated as the device
    // alone.
    const Case cases[] = {
        {"descendants, no criteria", &Finder::root, DeviceFinder::SCOPE_DESCENDANTS, nullptr, ";a;a1;a2;b;b1;", ""},
        {"descendants by color", &Finder::root, DeviceFinder::SCOPE_DESCENDANTS, "red", "a;a1;b;b1;", "a"},
        {"the device only", &Finder::a, DeviceFinder::SCOPE_DEVICE, nullptr, "a;", "a"},
        {"unknown scope is the device only", &Finder::a, 7, nullptr, "a;", "a"},
        {"ancestors from a leaf", &Finder::a1, DeviceFinder::SCOPE_ANCESTORS, nullptr, "a1;a;;", "a1"},
        {"nearest matching ancestor", &Finder::a2, DeviceFinder::SCOPE_ANCESTORS, "red", "a;", "a"},
        {"a criterion nobody meets", &Finder::root, DeviceFinder::SCOPE_DESCENDANTS, "green", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DeviceFinder finder(this->*c.start);
        if (c.color != nullptr)
            finder.AddAttribute(Attribute("COLOR", c.color));
        EXPECT_EQ(keys(finder, c.scope), c.all);
        DevicePtr first = finder.FindFirst(c.scope);
        // An empty expectation covers two outcomes: the root, which is found but has no key, and
        // no match at all. The list in the preceding check tells them apart, as ";" against "".
        EXPECT_STREQ(first.get() == nullptr ? "" : first->GetAttribute(Stub::ATTR_NAME_KEY).c_str(), c.first);
    }
}

TEST_F(Finder, CriteriaCompareTextAndAbsentAttributesNeverMatch)
{
    a1->SetAttribute(Attribute("SLOT", "3"));

    DeviceFinder byNumber(root);
    // The criterion is a number and the device holds the text "3". They match because finders
    // compare the text of both.
    byNumber.AddAttribute(Attribute("SLOT", Core::AttributeValue(static_cast<unsigned short>(3))));
    EXPECT_EQ(keys(byNumber, DeviceFinder::SCOPE_DESCENDANTS), "a1;");

    DeviceFinder emptyCriterion(root);
    // An empty criterion does not select devices that lack the attribute. Here a1 has "3" and the
    // others have no SLOT, so nothing matches.
    emptyCriterion.AddAttribute(Attribute("SLOT", ""));
    EXPECT_EQ(keys(emptyCriterion, DeviceFinder::SCOPE_DESCENDANTS), "");

    DeviceFinder replaced(root);
    replaced.AddAttribute(Attribute("COLOR", "blue"));
    // A second criterion of the same name replaces the first. If both applied, no device could be
    // blue and red at once and the result would be empty.
    replaced.AddAttribute(Attribute("COLOR", "red"));
    EXPECT_EQ(keys(replaced, DeviceFinder::SCOPE_DESCENDANTS), "a;a1;b;b1;");

    Core::DeviceList found;
    // FindAll appends without clearing or removing repetitions. The list starts with a, the root
    // alone adds nothing for want of a color, and the descendants add a, a1, b and b1: 1 + 0 + 4 =
    // 5, with a in it twice.
    found.push_back(a);
    replaced.FindAll(found, DeviceFinder::SCOPE_DEVICE);
    replaced.FindAll(found, DeviceFinder::SCOPE_DESCENDANTS);
    EXPECT_EQ(found.size(), 5u);
}

TEST_F(Finder, ADeletedDeviceHidesItsSubtreeFromTheFinderOnly)
{
    markDeleted();
    // The walk upwards stops at the deleted device too.
    EXPECT_EQ(inside, "a;a1;|a;a1;b;b1;|stopped");
    // Once detached, the deleted device has no pointer to hand out: a walk from below ends there.
    DeviceFinder fromLeaf(b1);
    fromLeaf.AddAttribute(Attribute(ATTR_NAME_TYPE, ATTR_VALUE_TYPE_MOD_ROOT));
    EXPECT_TRUE(fromLeaf.FindFirst(DeviceFinder::SCOPE_ANCESTORS).get() == nullptr);
}

TEST_F(Finder, OperationAndFilterCriteria)
{
    class Refuse : public Core::Filter {
    public:
        Core::FilterReturn Evaluate(DevicePtr device) override
        {
            // A FilterReturn built with a reason counts as a refusal and a default one as
            // acceptance, so the blue a2 drops out while a and a1 remain.
            return device->GetAttribute("COLOR") == "blue" ? Core::FilterReturn("NO") : Core::FilterReturn();
        }
    };
    DeviceFinder filtered(a);
    filtered.AddFilter(Core::FilterPtr(new Refuse()));
    EXPECT_EQ(keys(filtered, DeviceFinder::SCOPE_DESCENDANTS), "a;a1;");

    DeviceFinder offering(root);
    // No device in the tree has an operation of this name, so the criterion excludes them all.
    offering.AddOperation("OP_NOBODY_OFFERS");
    EXPECT_EQ(keys(offering, DeviceFinder::SCOPE_DESCENDANTS), "");
}

} // namespace
