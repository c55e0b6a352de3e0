/*
 * Checks which RAID levels and stripe sizes Operations::BuildArrayControllerCapability offers for
 * a simulated controller. The main test runs a table of cases: each loads a fleet with its own
 * RAID limits, enumerates it again, overwrites attributes of the controller and compares the
 * returned tree, which levels() flattens to one short text per level. Two smaller tests look at
 * the full text and attributes of the RAID class and at the conditions that leave the tree empty.
 */
#include "tests/support/CapabilityText.h"
#include "tests/support/DiscoveryScene.h"

#include "operations/common/ControllerVocabulary.h"
#include "operations/common/StorageVocabulary.h"
#include "operations/discovery/BuildArrayControllerCapability.h"

#include "core/AttributePublisher.h"
#include "core/Vocabulary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace DiscoveryScene;

// The RAID class as one text per level: the level without its prefix, the first and last stripe
// size and the default after "@" ("0:16-512@256"); a level without sizes reads "6:".
std::vector<std::string> levels(const Core::CapabilityPtr &root)
{
    std::vector<std::string> found;
    for (auto raid = root->BeginChildren(); raid != root->EndChildren(); ++raid) {
        for (auto level = (*raid)->BeginChildren(); level != (*raid)->EndChildren(); ++level) {
            // The prefix is 16 characters long, so ATTR_VALUE_RAID_10 becomes "10:". A value
            // shorter than 16 characters would make substr throw std::out_of_range.
            std::string text = std::string((*level)->GetAttribute(ATTR_NAME_RAID).c_str()).substr(16) + ":";
            std::vector<std::string> sizes;
            std::string defaultSize;
            // The first child of a level is its stripe-size class, which has to exist even when it
            // holds no size, as in the case that ends in "6:".
            Core::CapabilityPtr stripes = *(*level)->BeginChildren();
            for (auto size = stripes->BeginChildren(); size != stripes->EndChildren(); ++size) {
                sizes.push_back((*size)->GetAttribute(ATTR_NAME_STRIPE_SIZE).c_str());
                // Appending instead of assigning exposes a second default: 256 and 512 both marked
                // would read "@256512" and fail the comparison. With no size marked, nothing
                // follows the "@".
                if ((*size)->HasAttributeValue(ATTR_NAME_DEFAULT_VALUE, ATTR_VALUE_DEFAULT_VALUE_TRUE))
                    defaultSize += sizes.back();
            }
            // front() and back() need at least one element. Only the two ends are kept, so a gap
            // within the sizes would not show in the text.
            if (!sizes.empty())
                text += sizes.front() + "-" + sizes.back() + "@" + defaultSize;
            found.push_back(text);
        }
    }
    return found;
}

// A null value removes the attribute, so a case can take away what enumeration has set.
void setPublic(const Core::DevicePtr &device, const char *name, const char *value)
{
    if (value != nullptr)
        Core::AttributePublisher::Publish(*device, Core::Attribute(name, value));
    else
        device->RemoveAttribute(name);
}

// Unlike setPublic, a null value is not a removal here: a text is published in its place and
// replaces the earlier value.
void setPrivate(const Core::DevicePtr &device, const char *name, const char *value)
{
    Core::AttributePublisher::Publish(*device, Core::PrivateAttribute(name, Common::Any(value ? value : "")));
}

// One controller set-up and the levels expected from it, in tree order. The raid text goes into
// the fleet description, while the name, family and four flags are put on the controller after
// enumeration.
struct Case {
    const char *name;
    const char *raid; // the fleet's "raid" object
    const char *controllerName;
    const char *family;
    bool dualParity;
    bool raid50;
    bool raid60;
    bool parityGroups;
    std::vector<std::string> expected;
};

// Stands for a missing controller name or family, and for a private flag that is off.
const char *const none = "";

// Where maxStripeSizes is given, the sizes are computed from it; with raid01 at 1024, KESTRIN
// reaches 1024 but GRIVVEN ends at 512. A default beyond the last size marks nothing: TAV_VESSA
// with raid45 at 128 gives "5:16-128@". The cases without maxStripeSizes expect fixed lists, in
// which the tripleMirror setting adds no level.
const Case cases[] = {
    {"a KESTRIN controller reaches 1024 on the mirrored levels",
     R"({"raid5": false, "maxStripeSizes": {"raid01": 1024}})",
     none,
     ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_KESTRIN,
     false,
     false,
     false,
     false,
     {"0:16-1024@512", "1:16-1024@512", "10:16-1024@512"}},
    {"a GRIVVEN controller stops at 512",
     R"({"raid5": false, "maxStripeSizes": {"raid01": 1024}})",
     none,
     ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_GRIVVEN,
     false,
     false,
     false,
     false,
     {"0:16-512@512", "1:16-512@512", "10:16-512@512"}},
    {"no row: the controller's fields cut, and a field below 16 leaves an empty class",
     R"({"maxStripeSizes": {"raid01": 256, "raid45": 512, "raid6": 0}})",
     none,
     none,
     true,
     false,
     false,
     false,
     {"0:16-256@256", "1:16-256@256", "10:16-256@256", "5:16-512@32", "6:"}},
    {"a default that is not offered marks nothing",
     R"({"maxStripeSizes": {"raid01": 512, "raid45": 128}})",
     ATTR_VALUE_CONTROLLER_NAME_TAV_VESSA,
     none,
     false,
     false,
     false,
     false,
     {"0:16-512@256", "1:16-512@256", "10:16-512@256", "5:16-128@"}},
    {"a name row wins over a family row",
     R"({"raid5": false, "maxStripeSizes": {"raid01": 4096}})",
     ATTR_VALUE_CONTROLLER_NAME_TAV_VESSA,
     ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_KESTRIN,
     false,
     false,
     false,
     false,
     {"0:16-512@256", "1:16-512@256", "10:16-512@256"}},
    {"RAID 50 and 60 follow their enabled attributes when computed",
     R"({"maxStripeSizes": {"raid01": 256, "raid45": 256, "raid6": 64}})",
     none,
     none,
     false,
     true,
     true,
     true,
     {"0:16-256@256", "1:16-256@256", "10:16-256@256", "5:16-256@32", "50:16-256@32", "60:16-64@32"}},
    {"the triple-mirror levels follow their twins when computed",
     R"({"raid5": false, "tripleMirror": true, "maxStripeSizes": {"raid01": 128}})",
     none,
     none,
     false,
     false,
     false,
     false,
     {"0:16-128@", "1:16-128@", "1JMV:16-128@", "10:16-128@", "10JMV:16-128@"}},
    {"an OSKVAR controller's fixed lists: wide RAID 5, narrow RAID 6",
     R"({})",
     ATTR_VALUE_CONTROLLER_NAME_OSKVAR,
     none,
     true,
     false,
     false,
     false,
     {"0:16-512@256", "1:16-512@256", "10:16-512@256", "5:16-512@128", "6:16-128@32"}},
    {"a DOLVANE_EL controller's fixed lists default to 128",
     R"({})",
     ATTR_VALUE_CONTROLLER_NAME_DOLVANE_EL,
     none,
     true,
     false,
     false,
     false,
     {"0:16-512@256", "1:16-512@256", "10:16-512@256", "5:16-128@128", "6:16-128@128"}},
    {"fixed lists with parity groups offer every parity level once",
     R"({})",
     ATTR_VALUE_CONTROLLER_NAME_HALQUIN,
     none,
     true,
     true,
     true,
     true,
     {"0:16-512@256", "1:16-512@256", "10:16-512@256", "5:16-512@128", "6:16-512@32", "50:16-512@32", "60:16-512@32"}},
    {"no triple mirror in the fixed lists",
     R"({"tripleMirror": true})",
     none,
     none,
     false,
     false,
     false,
     false,
     {"0:16-512@256", "1:16-512@256", "10:16-512@256", "5:16-128@32"}},
    {"without RAID 5 no parity level, whatever the attributes",
     R"({"raid5": false})",
     none,
     none,
     true,
     true,
     true,
     true,
     {"0:16-512@256", "1:16-512@256", "10:16-512@256"}},
};

TEST(BuildArrayControllerCapability, OffersTheLevelsAndStripeSizesOfTheController)
{
    attachDiscovery();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        loadFleet(simctl001With(std::string(R"(, "raid": )") + c.raid));
        // The new fleet only shows in the device tree after another enumeration, so the controller
        // is fetched after this step.
        reenumerate();
        Core::DevicePtr controller = firstController();
        // The setters below dereference the controller. A failure here leaves the whole test, so
        // the remaining cases do not run.
        ASSERT_NE(controller.get(), nullptr);
        // These overwrite what enumeration published, so they have to come after it and before the
        // capability is built.
        setPublic(controller, ATTR_NAME_CONTROLLER_NAME, c.controllerName);
        setPrivate(controller, ATTR_NAME_CONTROLLER_FIRMWARE_FAMILY, c.family);
        setPublic(controller, ATTR_NAME_IS_VKT_SUPPORTED, c.dualParity ? ATTR_VALUE_IS_VKT_SUPPORTED_TRUE : nullptr);
        setPrivate(controller, ATTR_NAME_RAID_50_ENABLED, c.raid50 ? ATTR_VALUE_RAID_50_ENABLED_TRUE : none);
        setPrivate(controller, ATTR_NAME_RAID_60_ENABLED, c.raid60 ? ATTR_VALUE_RAID_60_ENABLED_TRUE : none);
        setPrivate(controller, ATTR_NAME_MPG_SUPPORTED, c.parityGroups ? ATTR_VALUE_MPG_SUPPORTED_TRUE : none);

        EXPECT_EQ(levels(Operations::BuildArrayControllerCapability(controller)), c.expected);
    }
}

TEST(BuildArrayControllerCapability, DescribesTheClassesAsClosedSingleTexts)
{
    // A limit of 32 leaves just 16 and 32, so the expected text can spell out every size,
    // including those between the ends that levels() would skip.
    loadFleet(simctl001With(R"(, "raid": {"raid5": false, "maxStripeSizes": {"raid01": 32}})"));
    attachDiscovery();
    reenumerate();
    const Core::CapabilityPtr root = Operations::BuildArrayControllerCapability(firstController());
    EXPECT_EQ(
        describeCapability(root),
        (std::vector<std::string>{"ATTR_NAME_RAID: ATTR_VALUE_RAID_0 [ATTR_NAME_STRIPE_SIZE: 16 32] ATTR_VALUE_RAID_1 "
                                  "[ATTR_NAME_STRIPE_SIZE: 16 32] ATTR_VALUE_RAID_10 [ATTR_NAME_STRIPE_SIZE: 16 32]"}));
    Core::CapabilityPtr raid = *root->BeginChildren();
    EXPECT_STREQ(raid->GetAttribute(ATTR_NAME_ACTION).c_str(), ATTR_VALUE_ACTION_NONE);
    EXPECT_STREQ(raid->GetAttribute(ATTR_NAME_CARDINALITY).c_str(), ATTR_VALUE_CARDINALITY_SINGLE);
    EXPECT_STREQ(raid->GetAttribute(ATTR_NAME_INSTANCE_RANGE).c_str(), ATTR_VALUE_INSTANCE_RANGE_CLOSED);
}

TEST(BuildArrayControllerCapability, IsEmptyWhenIdentifyFailsOrNoControllerGoverns)
{
    loadFleet(simctl001With(""));
    attachDiscovery();
    Core::DevicePtr root = reenumerate();
    // The failure is set after enumeration, so the controller is already in the tree and the
    // failure meets the capability call instead.
    failBmic("ctl0", 0x11);
    EXPECT_TRUE(describeCapability(Operations::BuildArrayControllerCapability(firstController())).empty());
    // The root device has no controller above it to supply levels, so the result is empty here
    // too.
    EXPECT_TRUE(describeCapability(Operations::BuildArrayControllerCapability(root)).empty());
}

} // namespace
