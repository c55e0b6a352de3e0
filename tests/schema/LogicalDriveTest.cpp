/*
 * Exercises LogicalDrive as a device: what its constructor publishes as attributes, how its typed
 * getters answer from them, how states pile up and what makes two drives the same. The drives come
 * from one helper and are held as generic device pointers, with a cast to the concrete type where
 * a typed method is needed. Attributes are the state that ties the tests together, since changing
 * one changes what the drive answers and which devices it matches.
 */
#include "SchemaTestSupport.h"

#include "schema/LogicalDrive.h"
#include "schema/Vocabulary.h"

#include <gtest/gtest.h>

namespace {

using Schema::LogicalDrive;
using SchemaTest::as;

// The record value is fixed, so drives made here differ just in number, use flag and access name.
Core::DevicePtr drive(unsigned short number, bool inUse = false, const char *accessName = "")
{
    return Core::DevicePtr(
        new LogicalDrive(number, SchemaTest::record(0x600000001), inUse, Common::string(accessName)));
}

TEST(LogicalDriveTest, PublishesNumberUseAndAccessName)
{
    struct Case {
        const char *name;
        unsigned short number;
        bool inUse;
        const char *accessName;
        const char *numberText;
        const char *inUseText;
        bool accessNamePublished;
    };
    // An empty access name leaves its attribute out altogether, which is why the table holds a
    // presence flag for it instead of an expected text.
    const Case cases[] = {
        {"drive 0, unused, unnamed", 0, false, "", "0", ATTR_VALUE_DRIVE_IN_USE_BY_OS_FALSE, false},
        {"drive 7 in use as C:", 7, true, "C:", "7", ATTR_VALUE_DRIVE_IN_USE_BY_OS_TRUE, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Core::DevicePtr made = drive(c.number, c.inUse, c.accessName);
        EXPECT_STREQ(made->GetAttribute(ATTR_NAME_TYPE).c_str(), ATTR_VALUE_TYPE_LOGICAL_DRIVE);
        EXPECT_STREQ(made->GetAttribute(ATTR_NAME_DRIVE_NUMBER).c_str(), c.numberText);
        EXPECT_STREQ(made->GetAttribute(ATTR_NAME_DRIVE_IN_USE_BY_OS).c_str(), c.inUseText);
        EXPECT_EQ(made->HasAttribute(ATTR_NAME_DRIVE_ACCESS_NAME), c.accessNamePublished);
        EXPECT_EQ(as<LogicalDrive>(made).IsDriveInUseByOS(), c.inUse);
        EXPECT_EQ(as<LogicalDrive>(made).GetDriveNumber(), c.number);
    }
}

// The number lives only in its attribute: whatever is published there is what the drive answers.
TEST(LogicalDriveTest, TheNumberIsReadFromItsAttribute)
{
    Core::DevicePtr made = drive(3);
    made->SetAttribute(Core::Attribute(ATTR_NAME_DRIVE_NUMBER, "12"));
    EXPECT_EQ(as<LogicalDrive>(made).GetDriveNumber(), 12);
    // Text that does not start with a digit reads as 0, the same answer drive 0 gives, so a caller
    // cannot tell the two apart by the number.
    made->SetAttribute(Core::Attribute(ATTR_NAME_DRIVE_NUMBER, "x1"));
    EXPECT_EQ(as<LogicalDrive>(made).GetDriveNumber(), 0);
}

TEST(LogicalDriveTest, StatesAccumulateInOrderEqualOnesToo)
{
    Core::DevicePtr made = drive(1);
    // The reference points into the object that the device pointer owns, so it is valid only while
    // that pointer keeps the drive alive.
    LogicalDrive &typed = as<LogicalDrive>(made);
    typed.AddState(Common::string("ATTR_VALUE_STATE_A"));
    // One state is already stored as a list of one, so readers can use asList from the first state
    // on.
    EXPECT_EQ(made->GetAttributeValue(ATTR_NAME_STATE).asList().size(), 1u);
    typed.AddState(Common::string("ATTR_VALUE_STATE_B"));
    typed.AddState(Common::string("ATTR_VALUE_STATE_A"));
    const Common::list<Core::AttributeValue> states = made->GetAttributeValue(ATTR_NAME_STATE).asList();
    // Joining the states into one string lets a single comparison check their count, their order
    // and the repeated A.
    Common::string texts;
    for (const Core::AttributeValue &state : states)
        texts += state.toString() + ";";
    EXPECT_STREQ(texts.c_str(), "ATTR_VALUE_STATE_A;ATTR_VALUE_STATE_B;ATTR_VALUE_STATE_A;");
}

TEST(LogicalDriveTest, IsTheSameByTypeAndNumberAttributesOnly)
{
    // Both plain devices carry number 4 and differ in type alone. The second one matches a real
    // drive without being a LogicalDrive, so the comparison must not depend on the C++ class.
    Core::DevicePtr withNumber(new SchemaTest::PlainDevice("p", ATTR_VALUE_TYPE_PHYSICAL_DRIVE));
    withNumber->SetAttribute(Core::Attribute(ATTR_NAME_DRIVE_NUMBER, "4"));
    Core::DevicePtr lookalike(new SchemaTest::PlainDevice("q", ATTR_VALUE_TYPE_LOGICAL_DRIVE));
    lookalike->SetAttribute(Core::Attribute(ATTR_NAME_DRIVE_NUMBER, "4"));
    struct Case {
        const char *name;
        Core::DevicePtr other;
        bool same;
    };
    const Case cases[] = {
        {"same number, other handle and name", drive(4, true, "D:"), true},
        {"another number", drive(5), false},
        {"another type with the same number", withNumber, false},
        {"any device whose attributes say so", lookalike, true},
    };
    Core::DevicePtr made = drive(4);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(made->IsSameDevice(c.other.get()), c.same);
    }
}

} // namespace
