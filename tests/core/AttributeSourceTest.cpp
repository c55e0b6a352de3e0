/*
 * Checks how attribute sources store, merge, compare and remove named values, and how the
 * publisher writes into them. The public tests fill a source, change it and compare its whole
 * content through namesAndTexts, so a wrong order or a surplus entry fails as well as a wrong
 * value. The private source holds typed Common::Any values and is filled through the publisher. In
 * both kinds a missing name reads as empty text, so a presence check is what tells missing from
 * empty.
 */
#include "core/AttributePublisher.h"
#include "core/AttributeSource.h"
#include "core/PrivateAttributeSource.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Core::Attribute;
using Core::AttributeValue;

// Flattens the source to "name=text;" per entry in iteration order, so one string comparison
// covers names, texts, order and count. The held type is lost here: a number 5 and the text "5"
// look the same.
std::string namesAndTexts(const Core::AttributeSource &source)
{
    std::string text;
    for (Core::AttributeMap::const_iterator it = source.BeginAttributes(); it != source.EndAttributes(); ++it)
        text += std::string(it->first.c_str()) + "=" + it->second.toString().c_str() + ";";
    return text;
}

TEST(AttributeSource, AbsentNamesReadAsEmptyText)
{
    Core::AttributeSource source;
    source.SetAttribute(Attribute("EMPTY", ""));

    // Reading a missing name gives the same empty text as reading EMPTY, but HasAttributeValue
    // needs the entry to exist, so it refuses "" for MISSING and accepts it for EMPTY.
    EXPECT_STREQ(source.GetAttribute("MISSING").c_str(), "");
    EXPECT_FALSE(source.HasAttribute("MISSING"));
    EXPECT_FALSE(source.HasAttributeValue("MISSING", ""));
    EXPECT_TRUE(source.HasAttributeValue("EMPTY", ""));
    EXPECT_TRUE(source.GetAttributeValue("MISSING") == AttributeValue(""));
    // The result is the number of entries removed, 0 or 1 here, so removing a missing name is
    // harmless.
    EXPECT_EQ(source.RemoveAttribute("MISSING"), 0u);
    EXPECT_EQ(source.RemoveAttribute("EMPTY"), 1u);
    EXPECT_FALSE(source.HasAttribute("EMPTY"));
}

TEST(AttributeSource, KeepsOneValuePerNameInNameOrder)
{
    Core::AttributeSource source;
    source.SetAttribute(Attribute("B", "1"));
    source.SetAttribute(Attribute("A", "1"));
    source.SetAttribute(Attribute("C", "1"));
    // Setting B again replaces its value instead of adding an entry. Insertion ran B, A, C, yet
    // the walk gives A, B, C.
    source.SetAttribute(Attribute("B", "2"));
    EXPECT_EQ(namesAndTexts(source), "A=1;B=2;C=1;");
    // Text comparison: the unsigned short 5 matches the text "5".
    source.SetAttribute(Attribute("N", AttributeValue(static_cast<unsigned short>(5))));
    EXPECT_TRUE(source.HasAttributeValue("N", "5"));
    // The comparison is on characters, not on the number: 5 reads as "5", which differs from "05".
    EXPECT_FALSE(source.HasAttributeValue("N", "05"));
}

TEST(AttributeSource, SetAttributesMergesNamesOfTheOther)
{
    Core::AttributeSource mine;
    mine.SetAttribute(Attribute("KEEP", "mine"));
    mine.SetAttribute(Attribute("SHARED", "mine"));
    Core::AttributeSource other;
    other.SetAttribute(Attribute("SHARED", "other"));
    other.SetAttribute(Attribute("NEW", "other"));

    // The argument wins on a shared name: SHARED becomes "other", NEW is added, and KEEP, which
    // the argument lacks, stays.
    mine.SetAttributes(other);
    EXPECT_EQ(namesAndTexts(mine), "KEEP=mine;NEW=other;SHARED=other;");
}

TEST(AttributePublisher, PublishesEmptyValuesOnlyWhenAsked)
{
    struct Case {
        const char *name;
        AttributeValue value;
        bool publishEmpty;
        const char *after;
    };
    Common::list<AttributeValue> one;
    one.push_back(AttributeValue("x"));
    Common::list<AttributeValue> three = one;
    three.push_back(AttributeValue("y"));
    three.push_back(AttributeValue("z"));
    // Emptiness is judged by the value's text, not by its type. A list of one reads as "" and is
    // held back although it has an element, while a list of three reads as two blanks and is
    // published.
    const Case cases[] = {
        {"text", AttributeValue("new"), false, "VALUE=new;"},
        {"empty text kept out", AttributeValue(""), false, "VALUE=old;"},
        {"empty text forced in", AttributeValue(""), true, "VALUE=;"},
        {"list of one reads empty", AttributeValue(one), false, "VALUE=old;"},
        {"list of three reads as two blanks", AttributeValue(three), false, "VALUE=  ;"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh device per case starts with VALUE=old, so a value that was held back shows as
        // the old text rather than as a missing entry.
        Core::AttributeSource device;
        device.SetAttribute(Attribute("VALUE", "old"));
        Core::AttributePublisher::PublishAttribute(device, Attribute("VALUE", c.value), c.publishEmpty);
        EXPECT_EQ(namesAndTexts(device), c.after);
    }
}

TEST(PrivateAttributeSource, HoldsTypedValuesReadAsCopies)
{
    Core::PrivateAttributeSource source;
    Core::AttributePublisher::Publish(source,
                                      Core::PrivateAttribute("COUNT", Common::Any(static_cast<unsigned short>(7))));
    Core::AttributePublisher::Publish(source,
                                      Core::PrivateAttribute("COUNT", Common::Any(static_cast<unsigned short>(9))));
    Core::AttributePublisher::Publish(
        source, Core::PrivateAttribute("SIZE", Common::Any(static_cast<unsigned long long>(1) << 40)));

    // The second Publish replaced 7 with 9. A typed read must name the held type: asking for
    // unsigned int on a held unsigned short gives 0, not a converted 9.
    EXPECT_EQ(source.GetPrivateAttribute("COUNT").as<unsigned short>(), 9);
    EXPECT_EQ(source.GetPrivateAttribute("COUNT").as<unsigned int>(), 0u);
    // 1 shifted left by 40 is 1099511627776, which does not fit 32 bits, so a narrowing on the way
    // would show in this text.
    EXPECT_TRUE(source.HasPrivateAttributeValue("SIZE", "1099511627776"));
    EXPECT_FALSE(source.HasPrivateAttributeValue("MISSING", ""));
    EXPECT_STREQ(source.GetPrivateAttribute("MISSING").toString().c_str(), "");
    EXPECT_EQ(source.RemovePrivateAttribute("COUNT"), 1u);
    EXPECT_EQ(source.RemovePrivateAttribute("COUNT"), 0u);

    Core::PrivateAttributeSource merged;
    // COUNT was removed from the source beforehand, so the merge carries over SIZE alone.
    merged.SetPrivateAttributes(source);
    EXPECT_TRUE(merged.HasPrivateAttribute("SIZE"));
    EXPECT_FALSE(merged.HasPrivateAttribute("COUNT"));

    // A device merged into itself hands its own entries over: each must survive its replacement.
    merged.SetPrivateAttributes(merged);
    EXPECT_TRUE(merged.HasPrivateAttributeValue("SIZE", "1099511627776"));
}

} // namespace
