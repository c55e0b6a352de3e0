/*
 * Tests where the processor flash is offered and which arguments it describes there. Each test
 * loads a simulated fleet, looks devices up in the discovered tree, and then asks for the
 * unavailable reason or walks the capability tree that the operation returns. Both halves rest on
 * the same rule: a processor counts only if its product is known and its revision reaches the
 * product's minimum, and a controller needs at least one such processor. Devices have to be looked
 * up after the fleet is loaded, since each load brings a new tree.
 */
#include "FlashScene.h"

#include "tests/support/DiscoveryScene.h"

#include "operations/flash/FlashVocabulary.h"
#include "operations/flash/WriteFlashSEPFirmwareFilter.h"

#include "operations/common/ControllerVocabulary.h"

#include "core/CapabilityFinder.h"
#include "core/Vocabulary.h"
#include "schema/SEP.h"
#include "schema/Vocabulary.h"

#include <gtest/gtest.h>

namespace {

using namespace FlashScene;

// Processors of five products behind one controller, three of them below their product's
// minimum revision (Qev22 from 1.2, W960 from 1.0).
const char mixedProducts[] =
    R"({"name": "qev26a", "number": 1, "productId": "Qev26", "firmwareRevision": "1.20"},
       {"name": "qev26b", "number": 2, "productId": "Qev26", "firmwareRevision": "1.30"},
       {"name": "qev22low", "number": 3, "productId": "Qev22", "firmwareRevision": "1.1"},
       {"name": "qev22a", "number": 4, "productId": "Qev22", "firmwareRevision": "1.2"},
       {"name": "qev22b", "number": 5, "productId": "Qev22", "firmwareRevision": "1.5"},
       {"name": "w960", "number": 6, "productId": "W960"},
       {"name": "z9400", "number": 7, "productId": "Z9400", "firmwareRevision": "0.50"},
       {"name": "mystery", "number": 8, "productId": "MYSTERY", "firmwareRevision": "9.99"})";

// Asks the filter itself and not the operation attached to the device, so it also gives an answer
// for a storage system, to which the operation does not attach.
std::string filterAnswer(const Core::DevicePtr &device)
{
    const Core::FilterReturn answer = WriteFlashSEPFirmwareFilter().Evaluate(device);
    return answer.IsAvailable() ? "available" : answer.GetAttribute(ATTR_NAME_UNAVAILABLE_REASON).c_str();
}

TEST(SEPFlashAvailability, OffersTheFlashWhereItMayRun)
{
    struct Case {
        const char *name;
        const char *seps;
        // Each text starts with a comma because it is added after the controller's own keys. The
        // later firmwareRevision has to take the place of the default 2.50, or the 1.93 cases
        // would be offered the flash.
        const char *controllerKeys;
        int number; // 0: the controller
        const char *answer;
    };
    // A controller without processors gets the same reason as one whose processors are all too
    // old: in both, none qualifies. The last case fixes the order of the checks, because an
    // unknown product is reported even where the controller's firmware is too old as well.
    const Case cases[] = {
        {"controller with a processor at its minimum", mixedProducts, "", 0, "available"},
        {"processor at its minimum", mixedProducts, "", 4, "available"},
        {"processor below its minimum", mixedProducts, "", 3,
         ATTR_VALUE_UNAVAILABLE_REASON_SEP_FIRMWARE_BELOW_MINIMUM_REVISION},
        {"processor without a revision, minimum 1.0", mixedProducts, "", 6,
         ATTR_VALUE_UNAVAILABLE_REASON_SEP_FIRMWARE_BELOW_MINIMUM_REVISION},
        {"processor of a product not in the tables", mixedProducts, "", 8,
         ATTR_VALUE_UNAVAILABLE_REASON_SEP_NOT_FLASHABLE},
        {"controller without processors", "", "", 0, ATTR_VALUE_UNAVAILABLE_REASON_SEP_FIRMWARE_BELOW_MINIMUM_REVISION},
        {"controller whose processors are all below their minimum",
         R"({"name": "low", "number": 3, "productId": "Qev22", "firmwareRevision": "1.1"})", "", 0,
         ATTR_VALUE_UNAVAILABLE_REASON_SEP_FIRMWARE_BELOW_MINIMUM_REVISION},
        {"KOLVISH firmware too old", mixedProducts, R"(, "firmwareRevision": "1.93")", 4,
         ATTR_VALUE_UNAVAILABLE_REASON_REQUIRE_CONTROLLER_FIRMWARE_UPGRADE},
        {"KOLVISH firmware just new enough", mixedProducts, R"(, "firmwareRevision": "1.94")", 0, "available"},
        {"unknown product behind too old firmware", mixedProducts, R"(, "firmwareRevision": "1.93")", 8,
         ATTR_VALUE_UNAVAILABLE_REASON_SEP_NOT_FLASHABLE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Loads the fleet anew for each case, so the device is looked up only afterwards.
        discoverForFlash(c.seps, c.controllerKeys);
        const Core::DevicePtr device = c.number == 0 ? controller() : processor(c.number);
        ASSERT_NE(device.get(), nullptr);
        EXPECT_EQ(availability(device, OPERATION_WRITE_FLASH_SEP_FIRMWARE), c.answer);
    }
}

// A revision that is absent, blank or not a number reads as 0: below a minimum of 1.0, never below
// a minimum of 0. The filter is the only guard a caller of the library has, so a processor that
// cannot be shown to meet its minimum is refused, and so is a controller that has no other.
TEST(SEPFlashAvailability, AProcessorWhoseRevisionCannotBeReadMeetsOnlyAMinimumOfZero)
{
    struct Case {
        const char *name;
        const char *product;
        const char *revisionKey; // the fleet's revision key, or none
        const char *answer;      // for the processor and for its controller
    };
    // One answer serves both devices of a case, because the controller has just this processor and
    // so qualifies or fails with it.
    const char *const below = ATTR_VALUE_UNAVAILABLE_REASON_SEP_FIRMWARE_BELOW_MINIMUM_REVISION;
    const Case cases[] = {
        {"W960 without a revision", "W960", "", below},
        {"W960 with a blank revision", "W960", R"(, "firmwareRevision": "    ")", below},
        {"W960 with a revision that is not a number", "W960", R"(, "firmwareRevision": "x.y")", below},
        {"Z7160 SAS KR305B without a revision", "Z7160 SAS KR305B", "", "available"},
        {"Z7160 SAS KR305B with a blank revision", "Z7160 SAS KR305B", R"(, "firmwareRevision": "    ")",
         "available"},
        {"Z7160 SAS KR305B with a revision that is not a number", "Z7160 SAS KR305B",
         R"(, "firmwareRevision": "x.y")", "available"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Builds the processor's JSON piece by piece: the quote after the product closes its
        // value, and the revision key brings its own leading comma. Without a revision the first
        // case reads {"name": "only", "number": 6, "productId": "W960"}.
        discoverForFlash(std::string(R"({"name": "only", "number": 6, "productId": ")") + c.product + "\"" +
                         c.revisionKey + "}");
        ASSERT_NE(processor(6).get(), nullptr);
        EXPECT_EQ(availability(processor(6), OPERATION_WRITE_FLASH_SEP_FIRMWARE), c.answer);
        EXPECT_EQ(availability(controller(), OPERATION_WRITE_FLASH_SEP_FIRMWARE), c.answer);
    }
}

TEST(SEPFlashAvailability, RefusesRemoteControllersAndTheProcessorsOfStorageSystems)
{
    discoverForFlash(mixedProducts);
    // Published over the discovered controller, which has qualifying processors, so the location
    // alone accounts for the changed answer.
    Core::AttributePublisher::PublishAttribute(*controller(),
                                               Core::Attribute(ATTR_NAME_LOCATION, ATTR_VALUE_LOCATION_REMOTE));
    EXPECT_EQ(filterAnswer(controller()), ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE);

    // From here on the tree is that of a second fleet, with a storage system's enclosure in place
    // of the controller scene above.
    DiscoveryScene::loadFleet(DiscoveryScene::box1With(R"({"seps": [{"number": 7, "productId": "Qev26"}]})"));
    const Core::DevicePtr enclosure = DiscoveryScene::storageSystemEnclosure();
    ASSERT_NE(enclosure.get(), nullptr);
    for (const Core::DevicePtr &remote : DiscoveryScene::devicesOfType(ATTR_VALUE_TYPE_ARRAY_CONTROLLER))
        Core::AttributePublisher::PublishAttribute(*remote, Core::Attribute(ATTR_NAME_STATUS, ATTR_VALUE_STATUS_OK));
    // Made by hand and hung below the storage system's enclosure, so that the way up from this
    // processor leads to a storage system.
    Core::DevicePtr sep(new Schema::SEP(static_cast<unsigned short>(7)));
    // Padded to 16 characters, the form in which the product tables hold their keys. With this
    // product at 1.50 the processor would qualify behind a local controller, so the refusal comes
    // from where it sits.
    Core::AttributePublisher::PublishAttribute(*sep, Core::Attribute(ATTR_NAME_PRODUCT_ID, "Qev26           "));
    Core::AttributePublisher::PublishAttribute(*sep, Core::Attribute(ATTR_NAME_FIRMWARE_REVISION, "1.50"));
    enclosure->AddChildDevice(sep);
    EXPECT_EQ(filterAnswer(sep), ATTR_VALUE_UNAVAILABLE_REASON_SEP_NOT_FLASHABLE);
    EXPECT_EQ(filterAnswer(*DiscoveryScene::devicesOfType(ATTR_VALUE_TYPE_STORAGE_SYSTEM).begin()),
              ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE);
}

// The values of an argument class's instances, in order.
std::vector<std::string> valuesOf(const Core::CapabilityPtr &argument)
{
    // An argument node carries the name of the attribute it describes, and each of its instances
    // holds its value under that same name. The name is therefore read first and then used as the
    // key for the children.
    const Common::string name = argument->GetAttribute(ATTR_NAME_ATTRIBUTE_NAME);
    std::vector<std::string> values;
    for (auto it = argument->BeginChildren(); it != argument->EndChildren(); ++it)
        values.push_back((*it)->GetAttribute(name).c_str());
    return values;
}

std::vector<std::string> argumentNames(const Core::CapabilityPtr &node)
{
    std::vector<std::string> names;
    for (auto it = node->BeginChildren(); it != node->EndChildren(); ++it) {
        // Children can be argument classes or value instances. Instances are passed over, so an
        // empty result means that the node asks for no further argument.
        if ((*it)->GetCapabilityName() == ATTR_NAME_CAPABILITY_CLASS)
            names.push_back((*it)->GetAttribute(ATTR_NAME_ATTRIBUTE_NAME).c_str());
    }
    return names;
}

// Looks at direct children only, and gives an empty pointer when none has the name. The result is
// dereferenced by valuesOf, so ask for arguments that the node is expected to have.
Core::CapabilityPtr argument(const Core::CapabilityPtr &node, const char *name)
{
    for (auto it = node->BeginChildren(); it != node->EndChildren(); ++it) {
        if ((*it)->GetAttribute(ATTR_NAME_ATTRIBUTE_NAME) == name)
            return *it;
    }
    return Core::CapabilityPtr();
}

Core::CapabilityPtr describe(const Core::DevicePtr &device)
{
    // A new operation for each description, so nothing carries over from one device to the next.
    return flashOperation()->GetCapability(device);
}

TEST(SEPFlashCapability, OffersTheControllersProductsWhoseProcessorsAllQualifyAndEachQualifyingProcessor)
{
    discoverForFlash(mixedProducts);
    const Core::CapabilityPtr root = describe(controller());
    // Compared as a vector, so the order of the arguments is fixed along with their names.
    EXPECT_EQ(argumentNames(root),
              (std::vector<std::string>{ATTR_NAME_PRODUCT_ID, ATTR_NAME_UNIQUE_ID, ATTR_NAME_FIRMWARE_FILE_NAME,
                                        ATTR_NAME_MAX_SEPS_PARALLEL_FLASHABLE, ATTR_NAME_FLASH_TYPE}));
    // Qev22 has a processor below its minimum, W960 one without a revision; the groups come in
    // the order of their normalised ids.
    EXPECT_EQ(valuesOf(argument(root, ATTR_NAME_PRODUCT_ID)),
              (std::vector<std::string>{"Qev26           ", "Z9400           ", "UNKNOWN"}));
    // Processors come grouped by product: Qev22 with 4 and 5, Qev26 with 1 and 2, Z9400 with 7.
    // Number 4 and number 5 are offered singly although their product is not, because number 3
    // keeps the product as a whole from qualifying. Numbers 3, 6 and 8 are absent.
    EXPECT_EQ(valuesOf(argument(root, ATTR_NAME_UNIQUE_ID)),
              (std::vector<std::string>{"AC:SIMCTL001,S:4", "AC:SIMCTL001,S:5", "AC:SIMCTL001,S:1", "AC:SIMCTL001,S:2",
                                        "AC:SIMCTL001,S:7"}));
    const Core::CapabilityPtr bound = argument(root, ATTR_NAME_MAX_SEPS_PARALLEL_FLASHABLE);
    // The upper bound is the number of qualifying processors, the five listed above, and not the
    // eight in the fleet.
    EXPECT_EQ(bound->GetAttribute(ATTR_NAME_MAXIMUM_VALUE), "5");
    EXPECT_EQ(bound->GetAttribute(ATTR_NAME_MINIMUM_VALUE), "0");
    EXPECT_EQ(valuesOf(bound), std::vector<std::string>{"0"});
    EXPECT_EQ(valuesOf(argument(root, ATTR_NAME_FLASH_TYPE)),
              (std::vector<std::string>{ATTR_VALUE_FLASH_TYPE_SERIAL, ATTR_VALUE_FLASH_TYPE_PARALLEL}));

    // Only the enclosure product carries the reset choices, below its own instance.
    const Core::CapabilityPtr products = argument(root, ATTR_NAME_PRODUCT_ID);
    // Steps through the product instances by position, so it depends on the order checked above:
    // first Qev26, which has no arguments of its own, then Z9400.
    auto product = products->BeginChildren();
    EXPECT_EQ(argumentNames(*product), std::vector<std::string>{});
    ++product;
    EXPECT_EQ(argumentNames(*product),
              (std::vector<std::string>{ATTR_NAME_RESET_SEP, ATTR_NAME_DISABLE_HOTPLUG_EVENTS}));
    const Core::CapabilityPtr reset = argument(*product, ATTR_NAME_RESET_SEP);
    // The default mark sits on the second of the two reset values, hence the step forward before
    // reading it.
    auto falseValue = reset->BeginChildren();
    ++falseValue;
    EXPECT_EQ((*falseValue)->GetAttribute(ATTR_NAME_DEFAULT_VALUE), ATTR_VALUE_DEFAULT_VALUE_TRUE);
}

TEST(SEPFlashCapability, DescribesNothingWithoutAQualifyingProcessorAndTheResetChoicesOnAProcessor)
{
    discoverForFlash(R"({"name": "low", "number": 3, "productId": "Qev22", "firmwareRevision": "1.1"},
                        {"name": "z9400", "number": 7, "productId": "Z9400", "firmwareRevision": "0.50"},
                        {"name": "qev26", "number": 1, "productId": "Qev26", "firmwareRevision": "1.20"})");
    // On a processor the target is already settled, so product, unique id and the parallel
    // arguments drop out. The reset choices then stand directly on the root and not below a
    // product instance.
    EXPECT_EQ(argumentNames(describe(processor(7))),
              (std::vector<std::string>{ATTR_NAME_FIRMWARE_FILE_NAME, ATTR_NAME_RESET_SEP,
                                        ATTR_NAME_DISABLE_HOTPLUG_EVENTS}));
    EXPECT_EQ(argumentNames(describe(processor(1))), std::vector<std::string>{ATTR_NAME_FIRMWARE_FILE_NAME});
    EXPECT_EQ(valuesOf(argument(describe(processor(1)), ATTR_NAME_FIRMWARE_FILE_NAME)), std::vector<std::string>{""});

    // Neither processor qualifies, one for its revision and one for its product, so the
    // controller's description has no arguments.
    discoverForFlash(R"({"name": "low", "number": 3, "productId": "Qev22", "firmwareRevision": "1.1"},
                        {"name": "mystery", "number": 8, "productId": "MYSTERY"})");
    EXPECT_EQ(argumentNames(describe(controller())), std::vector<std::string>{});
}

} // namespace
