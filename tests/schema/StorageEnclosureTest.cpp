/*
 * Checks a storage enclosure's published attributes, its list of connections, its identity, and
 * what rediscovery and cloning do to them. The enclosures share box 3 and serial number Z and
 * differ in identity and flag, so a mix-up of serial number and identity shows.
 */
#include "SchemaTestSupport.h"

#include "foundation/NumberText.h"
#include "schema/StorageEnclosure.h"
#include "schema/Vocabulary.h"

#include <gtest/gtest.h>

namespace {

using SchemaTest::add;
using SchemaTest::as;
using Connection = Schema::StorageEnclosure::Connection;

Core::DevicePtr enclosure(const char *identity, unsigned char flag = 0x20)
{
    return Core::DevicePtr(new Schema::StorageEnclosure(3, Common::string("Z"), Common::string(identity), flag));
}

Common::string connectionText(Schema::StorageEnclosure &made)
{
    Common::string text;
    // Keeps the stored order and any repeats, so one text comparison covers order, count and
    // values.
    for (const Connection &connection : made.GetConnections())
        text += "(" + Common::toString(connection.first) + "," + Common::toString(connection.second) + ")";
    return text;
}

TEST(StorageEnclosureTest, PublishesBoxAndSerialNumber)
{
    Core::DevicePtr made = enclosure("Y");
    EXPECT_STREQ(made->GetAttribute(ATTR_NAME_TYPE).c_str(), ATTR_VALUE_TYPE_STORAGE_ENCLOSURE);
    EXPECT_STREQ(made->GetAttribute(ATTR_NAME_BOX).c_str(), "3");
    EXPECT_STREQ(made->GetAttribute(ATTR_NAME_SERIAL_NUMBER).c_str(), "Z");
}

TEST(StorageEnclosureTest, ConnectionsStayInTheOrderAddedEvenTwice)
{
    Core::DevicePtr made = enclosure("Y");
    // The cast behind as() throws on a wrong type, so the test fails instead of using a bad
    // pointer.
    auto &typed = as<Schema::StorageEnclosure>(made);
    typed.AddConnection(Connection(1, 3));
    typed.AddConnection(Connection(2, 3));
    typed.AddConnection(Connection(1, 3));
    EXPECT_STREQ(connectionText(typed).c_str(), "(1,3)(2,3)(1,3)");
}

TEST(StorageEnclosureTest, RediscoveryReplacesTheConnectionsAndMergesAttributes)
{
    Core::DevicePtr controller = SchemaTest::placed(SchemaTest::arrayController("X"));
    Core::DevicePtr existing = add(controller, enclosure("Y", 0x20));
    as<Schema::StorageEnclosure>(existing).AddConnection(Connection(1, 3));
    as<Schema::StorageEnclosure>(existing).AddConnection(Connection(1, 4));
    existing->SetAttribute(Core::Attribute("EARLIER_ONLY", "1"));

    Core::DevicePtr twin = enclosure("Y", 0x21);
    // The twin needs its connections before it is handed over, because AddChildDevice moves its
    // content into the existing enclosure. Connections and flag are replaced, so (1,3) and (1,4)
    // go and 0x20 becomes 0x21, but attributes are merged: EARLIER_ONLY stays, unlike on a
    // rediscovered physical drive.
    as<Schema::StorageEnclosure>(twin).AddConnection(Connection(2, 3));
    controller->AddChildDevice(twin);

    ASSERT_EQ(controller->BeginChildren()->get(), existing.get());
    EXPECT_STREQ(connectionText(as<Schema::StorageEnclosure>(existing)).c_str(), "(2,3)");
    EXPECT_EQ(as<Schema::StorageEnclosure>(existing).GetFlag(), 0x21);
    EXPECT_TRUE(existing->HasAttribute("EARLIER_ONLY"));
    EXPECT_STREQ(existing->GetAttribute(ATTR_NAME_UNIQUE_ID).c_str(), "AC:X,SE:Y");
}

TEST(StorageEnclosureTest, IdentityIsTheExactText)
{
    Core::DevicePtr made = enclosure("Y1");
    EXPECT_TRUE(made->IsSameDevice(enclosure("Y1").get()));
    // Neither a different case nor a shared beginning is enough for a match.
    EXPECT_FALSE(made->IsSameDevice(enclosure("y1").get()));
    EXPECT_FALSE(made->IsSameDevice(enclosure("Y").get()));
}

TEST(StorageEnclosureTest, CloneKeepsIdentityConnectionsAndFlag)
{
    Core::DevicePtr made = enclosure("Y", 0x33);
    as<Schema::StorageEnclosure>(made).AddConnection(Connection(4, 5));
    Core::DevicePtr clone = made->Clone();
    auto &copy = as<Schema::StorageEnclosure>(clone);
    EXPECT_STREQ(copy.GetIdentity().c_str(), "Y");
    EXPECT_EQ(copy.GetFlag(), 0x33);
    EXPECT_STREQ(connectionText(copy).c_str(), "(4,5)");
    // Adding to the clone shows that it has a list of its own: the original must still hold just
    // (4,5).
    copy.AddConnection(Connection(6, 7));
    EXPECT_STREQ(connectionText(as<Schema::StorageEnclosure>(made)).c_str(), "(4,5)");
}

} // namespace
