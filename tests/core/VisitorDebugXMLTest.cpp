/*
 * Checks the XML that the debug visitor writes for a device tree, both into a memory buffer and
 * into the dump file beside the program. The fixture registers operations whose discovery builds
 * two levels below the root, so a test has to reenumerate before it can link devices or compare
 * the full text. The file test compares the file with a buffer dump of the same tree.
 */
#include "StubDevices.h"
#include "TestOperation.h"

#include "core/CapabilityClass.h"
#include "core/DeviceAssociation.h"
#include "core/DevicePublisher.h"
#include "core/ModuleSwitches.h"
#include "core/VisitorDebugXML.h"

#include "foundation/ModuleFileName.h"
#include "foundation/OutputStreamToBuffer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

using Core::Attribute;
using Core::DeviceOperation;
using Core::DevicePtr;

// Root -> composite "c" (a device text with markup in it) -> leaf "x"; the composite offers one
// operation with an argument, one without, refuses a third, and links the leaf.
class DebugXml : public ::testing::Test {
public:
    DebugXml() : root(Stub::Root::make())
    {
        Stub::TestOperationPtr discover = Stub::makeOperation("OP_DISCOVER", DeviceOperation::KIND_DISCOVER);
        discover->body = [](Core::Device &device) {
            // One operation serves both levels and tells them apart by unique id: the visit of
            // ROOT publishes c, and the visit of ROOT/c publishes x.
            if (device.GetUniqueId() == "ROOT") {
                DevicePtr c = Stub::Composite::make("c");
                c->SetAttribute(Attribute("ATTR_NAME_TEXT", "<b & \"q\">"));
                Core::DevicePublisher::Publish(&device, c);
            }
            if (device.GetUniqueId() == "ROOT/c")
                Core::DevicePublisher::Publish(&device, Stub::Leaf::make("x"));
            return Core::OperationReturn();
        };
        // Mask 0 keeps this operation and the next two from being run in the pass; they are there
        // to be offered or refused.
        Stub::TestOperationPtr described = Stub::makeOperation("OP_ARG", DeviceOperation::KIND_READ, 0);
        described->describe = [](DevicePtr) {
            Core::CapabilityPtr top(new Core::Capability());
            top->AddCapability(Core::CapabilityPtr(
                new CapabilityClass(Core::AttributeValue("ATTR_NAME_A"), Core::AttributeValue("T"),
                                    Core::AttributeValue("1"), Core::AttributeValue("S"), Core::AttributeValue("R"))));
            return top;
        };
        Stub::TestOperationPtr plain = Stub::makeOperation("OP_PLAIN", DeviceOperation::KIND_READ, 0);
        Stub::TestOperationPtr refused = Stub::makeOperation("OP_NO", DeviceOperation::KIND_READ, 0);
        refused->answer = [](DevicePtr) { return Core::FilterReturn("REASON"); };
        DeviceOperationRegistry<Stub::Root>::GetOperationList()->push_back(discover);
        // Discover is registered first, yet the expected text lists it after OP_ARG and OP_PLAIN:
        // the composite offers its reads ahead of it.
        DeviceOperationRegistry<Stub::Composite>::GetOperationList()->push_back(discover);
        DeviceOperationRegistry<Stub::Composite>::GetOperationList()->push_back(described);
        DeviceOperationRegistry<Stub::Composite>::GetOperationList()->push_back(plain);
        DeviceOperationRegistry<Stub::Composite>::GetOperationList()->push_back(refused);
    }

    std::string dump(const DevicePtr &device)
    {
        // The raw pointer is for reading the text back; the shared stream owns the buffer and
        // keeps it alive until the text is copied into the result.
        Common::OutputStreamToBuffer *buffer = new Common::OutputStreamToBuffer();
        Common::shared_ptr<Common::OutputStream> stream(buffer);
        Core::VisitorDebugXML visitor(stream);
        EXPECT_STREQ(visitor.Visit(device.get()).GetAttribute(ATTR_NAME_STATUS).c_str(), ATTR_VALUE_STATUS_SUCCESS);
        return buffer->text().c_str();
    }

    void link()
    {
        // Needs a discovered tree, as it takes the root's first child and that child's first child
        // without testing for the end.
        DevicePtr c = *root->BeginChildren();
        Core::DeviceAssociationPtr association(new Core::DeviceAssociation("ASSOC"));
        association->AddDevice(*c->BeginChildren());
        c->AddAssociation(association);
    }

    DevicePtr root;
};

// Attributes stand in name order, not in the order they were set: the leaf sets its type before
// its key.
const char leafXml[] = "<TYPE_LEAF><Attribute ATTR_NAME_KEY=\"x\" /><Attribute ATTR_NAME_TYPE=\"TYPE_LEAF\" />"
                       "<Attribute ATTR_NAME_UNIQUE_ID=\"ROOT/c/x\" /></TYPE_LEAF>";

TEST_F(DebugXml, WritesTheTreeInOneLineWithEveryDeviceTextEscaped)
{
    root->Reenumerate(Core::Device::ReenumeratePredicate());
    link();

    const std::string expected =
        std::string("<ATTR_VALUE_TYPE_MOD_ROOT><Attribute ATTR_NAME_TYPE=\"ATTR_VALUE_TYPE_MOD_ROOT\" />"
                    "<Attribute ATTR_NAME_UNIQUE_ID=\"ROOT\" /><Operation Name=\"OP_DISCOVER\"></Operation>"
                    "<TYPE_COMPOSITE><Attribute ATTR_NAME_KEY=\"c\" />"
                    "<Attribute ATTR_NAME_TEXT=\"&lt;b &amp; &quot;q&quot;&gt;\" />"
                    "<Attribute ATTR_NAME_TYPE=\"TYPE_COMPOSITE\" /><Attribute ATTR_NAME_UNIQUE_ID=\"ROOT/c\" />"
                    "<Operation Name=\"OP_ARG\"><ATTR_NAME_CAPABILITY><ATTR_NAME_CAPABILITY_CLASS") +
        " ATTR_NAME_ACTION=\"S\" ATTR_NAME_ATTRIBUTE_NAME=\"ATTR_NAME_A\" ATTR_NAME_CARDINALITY=\"1\"" +
        " ATTR_NAME_INSTANCE_RANGE=\"R\" ATTR_NAME_INSTANCE_TYPE=\"T\"></ATTR_NAME_CAPABILITY_CLASS>" +
        "</ATTR_NAME_CAPABILITY></Operation><Operation Name=\"OP_PLAIN\"></Operation>" +
        "<Operation Name=\"OP_DISCOVER\"></Operation>" +
        "<UnavailableOperation  ATTR_NAME_OPERATION_NAME=\"OP_NO\" ATTR_NAME_UNAVAILABLE_REASON=\"REASON\"/>" +
        "<Association name=\"ASSOC\"><device ATTR_NAME_UNIQUE_ID=\"ROOT/c/x\" /></Association>" + leafXml +
        "</TYPE_COMPOSITE></ATTR_VALUE_TYPE_MOD_ROOT>";
    EXPECT_EQ(dump(root), expected);
}

// The leaf was not published below a parent, so it has no unique id attribute either; the missing
// type leaves the tag name empty.
TEST_F(DebugXml, ADeviceWithoutATypeWritesEmptyTags)
{
    DevicePtr leaf = Stub::Leaf::make("y");
    leaf->RemoveAttribute(ATTR_NAME_TYPE);
    EXPECT_EQ(dump(leaf), "<><Attribute ATTR_NAME_KEY=\"y\" /></>");
}

// The switch decides whether a reenumeration rewrites the dump file beside the program, and the
// file holds the whole tree whichever device was reenumerated.
TEST_F(DebugXml, AReenumerationRewritesTheDumpFileOnlyWhileTheSwitchIsOn)
{
    const std::string path = std::string(Common::getModuleFileName().c_str()) + ".xml";
    // A file left by an earlier run would make the first check fail although nothing was written
    // now.
    std::remove(path.c_str());
    root->Reenumerate(Core::Device::ReenumeratePredicate());
    EXPECT_FALSE(std::ifstream(path).good());

    Core::setModuleSwitches(true, false);
    DevicePtr c = *root->BeginChildren();
    // Reenumerates c, not the root, so a dump limited to the reenumerated device would not begin
    // with the root's tag.
    c->Reenumerate(Core::Device::ReenumeratePredicate());
    // Switched off before the checks, so that later reenumerations in this process do not write
    // the file.
    Core::setModuleSwitches(false, false);

    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    EXPECT_EQ(text.str(), dump(root));
    // Searching backwards from position 0 can match at the start alone, so this is a prefix test.
    EXPECT_EQ(text.str().rfind("<ATTR_VALUE_TYPE_MOD_ROOT>", 0), 0u);
    std::remove(path.c_str());
}

} // namespace
