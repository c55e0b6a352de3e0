/*
 * Checks how a SEP's reported product id is turned into the name of an enclosure board. Each case
 * builds a small tree of root, controller, optional enclosure and SEP, then normalizes the id of
 * the SEP at the bottom. The result depends on the id itself and, for the ids starting with IE or
 * EE and a blank, on the first controller name met on the way up through the parents.
 */
#include "operations/common/ControllerVocabulary.h"
#include "operations/discovery/SEPProductId.h"

#include "schema/ArrayController.h"
#include "schema/ModRoot.h"
#include "schema/SEP.h"
#include "schema/StorageEnclosure.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A root, a controller with the code name (none when null), optionally an enclosure, and a SEP
// reporting the product id (none when null) at the bottom; the root keeps the tree alive.
struct Tree {
    Core::DevicePtr root;
    Core::DevicePtr sep;
};

// Both null arguments leave the attribute unset instead of storing an empty text, so a case can
// tell a missing name or id from an empty one.
Tree treeWith(const char *controllerName, bool inEnclosure, const char *productId)
{
    Tree tree;
    tree.root = (new Schema::ModRoot())->GetSharedThis();
    Core::DevicePtr controller(new Schema::ArrayController(OstrelDeviceRecord(), 0, 32, 128, "T"));
    if (controllerName != nullptr)
        controller->SetAttribute(Core::Attribute(ATTR_NAME_CONTROLLER_NAME, controllerName));
    tree.root->AddChildDevice(controller);
    // The SEP is attached to whatever parent ends up as: the controller itself, or the enclosure
    // once one has been put in between.
    Core::DevicePtr parent = controller;
    if (inEnclosure) {
        parent = Core::DevicePtr(new Schema::StorageEnclosure(1, "ENC", "ENC", 0));
        controller->AddChildDevice(parent);
    }
    tree.sep = Core::DevicePtr(new Schema::SEP(static_cast<unsigned short>(256)));
    if (productId != nullptr)
        tree.sep->SetAttribute(Core::Attribute(ATTR_NAME_PRODUCT_ID, productId));
    parent->AddChildDevice(tree.sep);
    return tree;
}

TEST(SEPProductId, MapsTheEnclosureBoardsAsTheTablesKnowThem)
{
    const char *morvane = ATTR_VALUE_CONTROLLER_NAME_MORVANE;
    const char *kolvish = ATTR_VALUE_CONTROLLER_NAME_KOLVISH;
    struct Case {
        const char *name;
        const char *controllerName;
        bool inEnclosure;
        const char *productId;
        std::string expected;
    };
    // The IE and EE prefixes include the blank, so "IEX board" and "IE" pass through unchanged,
    // and they are mapped only behind MORVANE. The evaluation board ids are mapped behind any
    // controller or none, but only as the full 16 characters: "615470 EvBd 255 " becomes "EE
    // External TQB ", while the same text without its last blank stays as it is.
    const Case cases[] = {
        {"internal board behind MORVANE", morvane, false, "IE xxx", "IE Internal TQB "},
        {"external board in an enclosure behind MORVANE", morvane, true, "EE 12345        ", "EE External TQB "},
        {"internal board behind another controller", kolvish, false, "IE xxx", "IE xxx"},
        {"external board in a tree without a controller name", nullptr, true, "EE xxx", "EE xxx"},
        {"external evaluation board behind any controller", kolvish, false, "615470 EvBd 255 ", "EE External TQB "},
        {"internal evaluation board", nullptr, false, "615530 EvBd 255 ", "IE Internal TQB "},
        {"second internal evaluation board", morvane, true, "615330 EvBd 255 ", "IE Internal TQB "},
        {"evaluation board spelt without its padding", morvane, false, "615470 EvBd 255", "615470 EvBd 255"},
        {"prefix without its blank", morvane, false, "IEX board", "IEX board"},
        {"id shorter than the prefix", morvane, false, "IE", "IE"},
        {"any other product", morvane, false, "Qev26           ", "Qev26           "},
        {"no product id", morvane, false, nullptr, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Tree tree = treeWith(c.controllerName, c.inEnclosure, c.productId);
        EXPECT_EQ(SEPProductId::normalize(tree.sep).c_str(), c.expected);
    }
}

TEST(SEPProductId, TheNearestControllerNameDecides)
{
    // An enclosure that carries a controller name of its own stops the walk before the MORVANE
    // controller above it.
    const Tree tree = treeWith(ATTR_VALUE_CONTROLLER_NAME_MORVANE, true, "IE xxx");
    // treeWith leaves the enclosure unnamed, which is how the table's external board finds MORVANE
    // through it. Once the enclosure is named KOLVISH, the id must come back unmapped.
    tree.sep->GetParent()->SetAttribute(Core::Attribute(ATTR_NAME_CONTROLLER_NAME, ATTR_VALUE_CONTROLLER_NAME_KOLVISH));
    EXPECT_EQ(std::string(SEPProductId::normalize(tree.sep).c_str()), "IE xxx");
}

} // namespace
