/*
 * Runs the reenumerate write against the simulated fleet and checks that the device tree keeps its
 * shape, which depths each device type is offered, and when the filter withholds the operation.
 * The fixture rebuilds the simulator and the tree before each test and then empties the request
 * log, so the log holds what the test itself caused. Tests pick devices by type, perform the
 * operation through the scene helper and compare child ids taken before and after. The last test
 * runs the operation beside a plain reenumeration on a second thread.
 */
#include "tests/support/DiscoveryScene.h"
#include "tests/operations/settings/SettingsScene.h"
#include "bench/support/LibraryBringUp.h"

#include "operations/settings/Vocabulary.h"
#include "operations/settings/WriteStorageReenumerate.h"

#include "operations/common/ControllerVocabulary.h"

#include "core/AttributePublisher.h"
#include "module/DeviceFactory.h"
#include "core/Vocabulary.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using namespace SettingsScene;

// The depth test takes this opcode in the request log as the sign that enclosures were discovered
// again.
constexpr uint8_t SENSE_BUS_PARAMETERS = 0x65;

// The default fleet discovered as the flash engine discovers it: ctl0 with its enclosures, and the
// storage system box0 behind hba0.
class WriteStorageReenumerateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        bringUpLibrary();
        OstrelSim::reset();
        // Discovery has to follow the simulator's reset, since it reads the fleet from there, and
        // the log is cleared last so that discovery's own requests are not counted.
        DiscoveryScene::reenumerate();
        OstrelSim::clearRequestLog();
    }

    // The first device of the type; for array controllers the local one (box0 has one too).
    static Core::DevicePtr only(const char *type)
    {
        // Building a std::string makes this a comparison of text; two char pointers would be
        // compared by address.
        if (std::string(type) == ATTR_VALUE_TYPE_ARRAY_CONTROLLER)
            return DiscoveryScene::deviceWith(type, ATTR_NAME_LOCATION, ATTR_VALUE_LOCATION_LOCAL);
        const Core::DeviceList found = DiscoveryScene::devicesOfType(type);
        // An empty pointer means that no device of the type was found.
        return found.empty() ? Core::DevicePtr() : *found.begin();
    }

    // Counts the matching requests logged since the log was last cleared, so a caller clears it
    // just before the step it measures. Each comparison adds 0 or 1.
    static std::size_t busParameterSenses()
    {
        std::size_t count = 0;
        for (const OstrelSim::LogEntry &entry : callsOf(OstrelSim::Function::ControlObject))
            count += entry.code == 0x8001 && entry.opcode == SENSE_BUS_PARAMETERS;
        return count;
    }

    Core::DeviceOperationPtr operation_{new Operations::WriteStorageReenumerate()};
};

TEST_F(WriteStorageReenumerateTest, EachDepthReenumeratesAndKeepsTheTree)
{
    struct Case {
        const char *name;
        const char *type;
        Arguments arguments;
        // False demands that not one matching request was sent; true is met by one or more.
        bool rediscoversEnclosures;
    };
    const Case cases[] = {
        {"storage system, default depth", ATTR_VALUE_TYPE_STORAGE_SYSTEM, {}, true},
        {"storage system, physical",
         ATTR_VALUE_TYPE_STORAGE_SYSTEM,
         {{ATTR_NAME_REENUMERATE_TYPE, ATTR_VALUE_REENUMERATE_TYPE_PHYSICAL}},
         true},
        {"controller, unknown depth as default",
         ATTR_VALUE_TYPE_ARRAY_CONTROLLER,
         {{ATTR_NAME_REENUMERATE_TYPE, "ATTR_VALUE_REENUMERATE_TYPE_DEEP"}},
         true},
        {"controller, logical",
         ATTR_VALUE_TYPE_ARRAY_CONTROLLER,
         {{ATTR_NAME_REENUMERATE_TYPE, ATTR_VALUE_REENUMERATE_TYPE_LOGICAL}},
         false},
    };
    const Core::DevicePtr root = Core::DeviceFactory().GetRoot();
    // Taken once, ahead of all the cases, so a change to the tree made by one case also shows in
    // those after it.
    const std::vector<std::string> before = DiscoveryScene::childIds(root);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Core::DevicePtr device = only(c.type);
        ASSERT_TRUE(device.get() != nullptr);
        const std::vector<std::string> children = DiscoveryScene::childIds(device);
        // Without this the logical case, which comes last, would count the requests sent by the
        // three cases before it.
        OstrelSim::clearRequestLog();
        EXPECT_EQ(text(perform(device, operation_, c.arguments), ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);
        // The device is looked up again, so its children are read from the tree as it stands after
        // the operation and not through the pointer taken before.
        EXPECT_EQ(DiscoveryScene::childIds(only(c.type)), children);
        EXPECT_EQ(DiscoveryScene::childIds(root), before);
        EXPECT_EQ(busParameterSenses() > 0, c.rediscoversEnclosures);
    }
}

TEST_F(WriteStorageReenumerateTest, OnlyControllersAndStorageSystemsAreOfferedTheDeeperDepths)
{
    struct Case {
        const char *type;
        std::size_t depths;
    };
    const Case cases[] = {
        {ATTR_VALUE_TYPE_ARRAY_CONTROLLER, 3},
        {ATTR_VALUE_TYPE_STORAGE_SYSTEM, 3},
        {ATTR_VALUE_TYPE_STORAGE_ENCLOSURE, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        // The first child of the operation's capability is the depth parameter, and that
        // parameter's children are the choices: three for a controller, one for an enclosure.
        const Core::CapabilityPtr depth = *operation_->GetCapability(only(c.type))->BeginChildren();
        std::size_t depths = 0;
        for (auto it = depth->BeginChildren(); it != depth->EndChildren(); ++it)
            ++depths;
        EXPECT_EQ(depths, c.depths);
    }
}

TEST_F(WriteStorageReenumerateTest, ARemoteControllerIsNotOfferedItAndAStorageSystemAlwaysIs)
{
    const Core::DevicePtr controller = only(ATTR_VALUE_TYPE_ARRAY_CONTROLLER);
    EXPECT_TRUE(operation_->GetFilter()->Apply(controller).IsAvailable());
    EXPECT_TRUE(operation_->GetFilter()->Apply(only(ATTR_VALUE_TYPE_STORAGE_SYSTEM)).IsAvailable());

    // The filter is asked about the same device before and after this change, so the location
    // alone accounts for the different answer.
    Core::AttributePublisher::Publish(*controller, Core::Attribute(ATTR_NAME_LOCATION, "ATTR_VALUE_LOCATION_REMOTE"));
    const Core::FilterReturn answer = operation_->GetFilter()->Apply(controller);
    EXPECT_EQ(text(answer, ATTR_NAME_UNAVAILABLE_REASON), ATTR_VALUE_UNAVAILABLE_REASON_UNKNOWN);
}

// A reenumeration from inside Perform and a plain one from another thread take the reenumeration
// mutex and the tree lock in the same order, so neither waits for the other forever.
TEST_F(WriteStorageReenumerateTest, RunsBesideAPlainReenumerationFromAnotherThread)
{
    const Core::DevicePtr controller = only(ATTR_VALUE_TYPE_ARRAY_CONTROLLER);
    const Core::DevicePtr root = Core::DeviceFactory().GetRoot();
    const std::vector<std::string> before = DiscoveryScene::childIds(root);
    constexpr int rounds = 5;
    std::thread plain([&] {
        for (int i = 0; i < rounds; ++i)
            root->Reenumerate(Core::Device::ReenumeratePredicate());
    });
    std::vector<std::string> statuses;
    for (int i = 0; i < rounds; ++i)
        statuses.push_back(text(perform(controller, operation_, {}), ATTR_NAME_STATUS));
    // The thread is joined before the statuses and the tree are judged, so no reenumeration is
    // still running then. A deadlock would show as a test that never ends.
    plain.join();

    EXPECT_EQ(statuses, std::vector<std::string>(rounds, ATTR_VALUE_STATUS_SUCCESS));
    EXPECT_EQ(DiscoveryScene::childIds(root), before);
}

} // namespace
