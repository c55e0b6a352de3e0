/*
 * Checks how a host bus adapter forms its unique id from whichever identifying attributes it has,
 * and that two adapters are the same when those ids are equal. The sources are tried in order: the
 * port name, then slot and access id together, then the first SAS address, and finally the PCI
 * location. The first source that applies settles the id, even when it contributes nothing to it.
 */
#include "SchemaTestSupport.h"

#include "schema/HostBusAdapter.h"
#include "schema/Vocabulary.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using Attributes = std::vector<std::pair<const char *, const char *>>;

// The flag separates an adapter without the SAS attribute from one whose list is present but
// empty. Addresses passed without the flag are ignored.
Core::DevicePtr adapter(const Attributes &attributes, const std::vector<const char *> &sasAddresses = {},
                        bool withSasList = false)
{
    // The same handle is used for all adapters here, so differences between their ids come from
    // the attributes.
    Core::DevicePtr made(new Schema::HostBusAdapter(SchemaTest::handle(0x400000001)));
    for (const auto &attribute : attributes)
        made->SetAttribute(Core::Attribute(attribute.first, attribute.second));
    if (withSasList) {
        Common::list<Core::AttributeValue> list;
        for (const char *address : sasAddresses)
            list.push_back(Core::AttributeValue(Common::string(address)));
        made->SetAttribute(Core::Attribute(ATTR_NAME_SAS_ADDRESS, Core::AttributeValue(list)));
    }
    return made;
}

TEST(HostBusAdapterTest, UniqueIdFromTheFirstIdentifyingAttributesPresent)
{
    struct Case {
        const char *name;
        Core::DevicePtr made;
        const char *id;
    };
    // In the PCI form, domain, bus and device are each followed by an underscore when present, and
    // the function ends the id without one. Domain 1 and bus 2 therefore give 1_2_, and bus 4 with
    // function 1 gives 4_1. An empty SAS list still ends the search, so bus 4 does not appear in
    // that case. The node name does not count as identifying.
    const Case cases[] = {
        {"the port name wins over SAS addresses",
         adapter({{ATTR_NAME_WWN_PORT, "5001438"}, {ATTR_NAME_SLOT, "3"}}, {"A1"}, true), "HBA:5001438"},
        {"slot then access id", adapter({{ATTR_NAME_ACCESS_ID, "7"}, {ATTR_NAME_SLOT, "3"}}), "HBA:3_7"},
        {"an access id without a slot falls to the SAS addresses", adapter({{ATTR_NAME_ACCESS_ID, "7"}}, {"A1"}, true),
         "HBA:A1"},
        {"a slot without an access id falls to the SAS addresses", adapter({{ATTR_NAME_SLOT, "3"}}, {"A1"}, true),
         "HBA:A1"},
        {"the first of three SAS addresses", adapter({}, {"A1", "B2", "C3"}, true), "HBA:A1"},
        {"an empty SAS list adds nothing", adapter({{ATTR_NAME_PCI_BUS, "4"}}, {}, true), "HBA:"},
        {"bus and function", adapter({{ATTR_NAME_PCI_BUS, "4"}, {ATTR_NAME_PCI_FUNCTION, "1"}}), "HBA:4_1"},
        {"the whole location",
         adapter({{ATTR_NAME_PCI_DOMAIN, "0"},
                  {ATTR_NAME_PCI_BUS, "5"},
                  {ATTR_NAME_PCI_DEVICE, "0"},
                  {ATTR_NAME_PCI_FUNCTION, "0"}}),
         "HBA:0_5_0_0"},
        {"the function alone", adapter({{ATTR_NAME_PCI_FUNCTION, "2"}}), "HBA:2"},
        {"domain and bus keep their separators", adapter({{ATTR_NAME_PCI_DOMAIN, "1"}, {ATTR_NAME_PCI_BUS, "2"}}),
         "HBA:1_2_"},
        {"nothing identifying", adapter({{ATTR_NAME_WWN_NODE, "5001"}}), "HBA:"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(c.made->GetUniqueId().c_str(), c.id);
    }
}

TEST(HostBusAdapterTest, IsTheSameDeviceWhenTheUniqueIdsAre)
{
    Core::DevicePtr made = adapter({{ATTR_NAME_WWN_PORT, "P1"}});
    // The added slot changes nothing because the port name is taken first. The comparison is
    // case-sensitive, so p1 is another adapter.
    EXPECT_TRUE(made->IsSameDevice(adapter({{ATTR_NAME_WWN_PORT, "P1"}, {ATTR_NAME_SLOT, "9"}}).get()));
    EXPECT_FALSE(made->IsSameDevice(adapter({{ATTR_NAME_WWN_PORT, "p1"}}).get()));
    // Two adapters without identifying attributes both have the id HBA: and therefore count as the
    // same.
    EXPECT_TRUE(adapter({})->IsSameDevice(adapter({}).get()));
    // Equal id text and type value do not suffice: the other device must be a host bus adapter
    // object too.
    EXPECT_FALSE(made->IsSameDevice(Core::DevicePtr(new SchemaTest::PlainDevice("HBA:P1", ATTR_VALUE_TYPE_HBA)).get()));
}

} // namespace
