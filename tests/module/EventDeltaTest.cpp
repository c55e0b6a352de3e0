/*
 * Checks which events a comparison of two devices' attributes hands to a consumer. Each case
 * builds a before and an after device that differ at most in one attribute, and the consumer turns
 * every event into a line of text. Comparing the whole list catches extra events as well as
 * missing or wrong ones.
 */
#include "module/EventDelta.h"

#include "core/Vocabulary.h"
#include "schema/HostBusAdapter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// "name old->new" of every changed-device event; "-" for a value left out.
class Changes : public Core::EventConsumer {
public:
    void OnEvent(const Core::AttributeSource &event) override
    {
        EXPECT_STREQ(event.GetAttribute(ATTR_NAME_EVENT_QUALIFIER).c_str(), ATTR_VALUE_EVENT_QUALIFIER_CHANGED_DEVICE);
        seen.push_back(std::string(event.GetAttribute(ATTR_NAME_ATTR_NAME).c_str()) + " " +
                       text(event, ATTR_NAME_OLD_VALUE) + "->" + text(event, ATTR_NAME_NEW_VALUE));
    }
    static std::string text(const Core::AttributeSource &event, const char *name)
    {
        return event.HasAttribute(name) ? event.GetAttribute(name).c_str() : "-";
    }
    std::vector<std::string> seen;
};

TEST(EventDelta, ReportsEachChangedAttributeWithItsOldAndNewValue)
{
    struct Case {
        const char *name;
        Core::AttributeValue before; // an empty text: the attribute is absent
        Core::AttributeValue after;
        std::vector<std::string> expected;
    };
    // In the added case the text "-->B" is the "-" of a missing old value followed by "->B". The
    // case "5->5" shows that a change of type from number to text counts as a change even though
    // both print alike.
    const Case cases[] = {
        {"text changed", Core::AttributeValue("A"), Core::AttributeValue("B"), {"ATTR_NAME_X A->B"}},
        {"added", Core::AttributeValue(""), Core::AttributeValue("B"), {"ATTR_NAME_X -->B"}},
        {"removed", Core::AttributeValue("A"), Core::AttributeValue(""), {"ATTR_NAME_X A->-"}},
        {"same text, other type", Core::AttributeValue(5), Core::AttributeValue("5"), {"ATTR_NAME_X 5->5"}},
        {"unchanged", Core::AttributeValue("A"), Core::AttributeValue("A"), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Core::DevicePtr before(new Schema::HostBusAdapter(nullptr));
        Core::DevicePtr after(new Schema::HostBusAdapter(nullptr));
        // An empty text means the attribute is never set, so the comparison meets a missing
        // attribute and not an empty one.
        if (c.before.toString() != "")
            before->SetAttribute(Core::Attribute("ATTR_NAME_X", c.before));
        if (c.after.toString() != "")
            after->SetAttribute(Core::Attribute("ATTR_NAME_X", c.after));
        // A new consumer for each case keeps events of earlier cases out of the list.
        Common::shared_ptr<Changes> consumer(new Changes());
        EventDelta().CompareAttributes(consumer, before, after);
        EXPECT_EQ(consumer->seen, c.expected);
    }
}

} // namespace
