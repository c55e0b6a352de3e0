/*
 * Checks three operations that change switches of discovery: the capability mask, the bus rescan
 * type and the mask of allowed controllers. They are performed on the root device with a list of
 * arguments, and the effect is read from the switches themselves, from the simulated library's
 * option and request log, or from what the next reenumeration finds. The switches live outside the
 * operation objects and outlast a call, so the tables set a known state before a case or rely on
 * the operation replacing the earlier one.
 */
#include "tests/support/DiscoveryScene.h"
#include "tests/operations/settings/SettingsScene.h"

#include "operations/settings/Vocabulary.h"
#include "operations/settings/WriteAllowedControllerDiscovery.h"
#include "operations/settings/WriteBusRescanType.h"
#include "operations/settings/WriteSetCapabilityMask.h"

#include "operations/common/ControllerVocabulary.h"
#include "operations/discovery/ControllerIdentification.h"
#include "operations/discovery/StorageSystemNames.h"
#include "operations/common/Vocabulary.h"
#include "operations/discovery/switches/BusRescanSwitch.h"
#include "operations/discovery/switches/CapabilityMask.h"
#include "operations/discovery/switches/SwitchVocabulary.h"

#include "module/DeviceFactory.h"
#include "core/Capability.h"
#include "core/OperationRegistration.h"
#include "core/Vocabulary.h"

#include <gtest/gtest.h>

namespace {

using namespace SettingsScene;

// The operations act on the root and not on a controller, so the tests of the mask and of the
// rescan flags need no fleet.
Core::DevicePtr root()
{
    return Core::DeviceFactory().GetRoot();
}

// Enabling the experimental mask also turns the alignment on, so the order decides: alignment off
// afterwards gives true and false, alignment off beforehand is overwritten and gives true and
// true. An unknown argument makes the call fail but doesn't undo what the earlier one set, and an
// unknown value is ignored with a success.
TEST(WriteSetCapabilityMask, ArgumentsApplyInOrderAndExperimentalCarriesTheAlignment)
{
    const char *experimentalOn = ATTR_VALUE_CAPABILITY_MASK_EXPERIMENTAL_ENABLE;
    const char *alignmentOff = ATTR_VALUE_CAPABILITY_MASK_LD_ALIGNMENT_DISABLE;
    struct Case {
        const char *name;
        Arguments arguments;
        const char *status;
        bool experimental;
        bool alignment;
    };
    const Case cases[] = {
        {"experimental then alignment off",
         {{ATTR_NAME_CAPABILITY_MASK_EXPERIMENTAL, experimentalOn},
          {ATTR_NAME_CAPABILITY_MASK_LD_ALIGNMENT, alignmentOff}},
         ATTR_VALUE_STATUS_SUCCESS,
         true,
         false},
        {"alignment off then experimental",
         {{ATTR_NAME_CAPABILITY_MASK_LD_ALIGNMENT, alignmentOff},
          {ATTR_NAME_CAPABILITY_MASK_EXPERIMENTAL, experimentalOn}},
         ATTR_VALUE_STATUS_SUCCESS,
         true,
         true},
        {"an unknown second argument keeps the first",
         {{ATTR_NAME_CAPABILITY_MASK_EXPERIMENTAL, experimentalOn}, {"ATTR_NAME_CAPABILITY_MASK_TURBO", "ON"}},
         ATTR_VALUE_STATUS_FAILURE,
         true,
         true},
        {"a value naming neither changes nothing",
         {{ATTR_NAME_CAPABILITY_MASK_EXPERIMENTAL, "ATTR_VALUE_CAPABILITY_MASK_EXPERIMENTAL_ON"}},
         ATTR_VALUE_STATUS_SUCCESS,
         false,
         false},
    };
    const Core::DeviceOperationPtr operation(new Operations::WriteSetCapabilityMask());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Both switches are cleared because they keep the value of the previous case; otherwise
        // the last case, which expects that nothing changes, would see the true values left by the
        // one before it.
        CapabilityMask::Set(CapabilityMask::EXPERIMENTAL, false);
        CapabilityMask::Set(CapabilityMask::LD_ALIGNMENT, false);
        EXPECT_EQ(text(perform(root(), operation, c.arguments), ATTR_NAME_STATUS), c.status);
        EXPECT_EQ(Operations::IsCapabilityMaskExperimental(), c.experimental);
        EXPECT_EQ(CapabilityMask::IsLDAlignmentEnabled(), c.alignment);
    }
}

// How often the library's options were written (the set flag of the call).
std::size_t optionWrites()
{
    std::size_t writes = 0;
    // Each matching call adds 1, since the comparison counts as 0 or 1; calls of the same function
    // with another index add nothing.
    for (const OstrelSim::LogEntry &entry : callsOf(OstrelSim::Function::Option))
        writes += entry.index == 1;
    return writes;
}

// Two switches are involved: the module's own flag and the library's option. Disabling discovery
// while the option is 1 keeps the flag and writes 0 once; enabling all writes only if the option
// was 0; an unknown type is refused and changes neither.
TEST(WriteBusRescanType, SetsTheFlagAndWritesTheLibrarysOptionOnlyWhenItDiffers)
{
    struct Case {
        const char *name;
        uint32_t optionBefore;
        const char *type;
        const char *status;
        bool flag;
        uint32_t optionAfter;
        std::size_t writes;
    };
    const Case cases[] = {
        {"discovery disabled while on", 1, ATTR_VALUE_BUS_RESCAN_TYPE_DISCOVERY_DISABLED, ATTR_VALUE_STATUS_SUCCESS,
         true, 0, 1},
        {"all enabled while on", 1, ATTR_VALUE_BUS_RESCAN_TYPE_ALL_ENABLED, ATTR_VALUE_STATUS_SUCCESS, true, 1, 0},
        {"all disabled", 1, ATTR_VALUE_BUS_RESCAN_TYPE_ALL_DISABLED, ATTR_VALUE_STATUS_SUCCESS, false, 0, 1},
        {"all enabled while off", 0, ATTR_VALUE_BUS_RESCAN_TYPE_ALL_ENABLED, ATTR_VALUE_STATUS_SUCCESS, true, 1, 1},
        {"unknown type", 1, "ATTR_VALUE_BUS_RESCAN_TYPE_SOME", ATTR_VALUE_STATUS_ARGUMENT_INVALID, true, 1, 0},
    };
    const Core::DeviceOperationPtr operation(new Operations::WriteBusRescanType());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OstrelSim::reset();
        // The flag starts on in each case, so only "all disabled" has to change it, and the
        // unknown type must leave it on.
        Operations::SetBusRescanEnabled(true);
        uint32_t value = c.optionBefore;
        OstrelOption(1, &value, 1);
        // The setup above writes the option too. Without this clearing it would be counted, and
        // the cases that expect 0 writes would see 1.
        OstrelSim::clearRequestLog();
        const Core::OperationReturn result = perform(root(), operation, {{ATTR_NAME_BUS_RESCAN_TYPE, c.type}});
        EXPECT_EQ(text(result, ATTR_NAME_STATUS), c.status);
        EXPECT_EQ(Operations::IsBusRescanEnabled(), c.flag);
        EXPECT_EQ(OstrelSim::busRescan(), c.optionAfter);
        EXPECT_EQ(optionWrites(), c.writes);
    }
}

// The current type is derived from the flag and the option together. Of the four combinations,
// flag off with option 1 corresponds to no type, so nothing is marked then.
TEST(WriteBusRescanType, MarksTheTypeBothSwitchesMatchAsCurrent)
{
    struct Case {
        bool flag;
        uint32_t option;
        const char *current; // null: none
    };
    const Case cases[] = {
        {true, 1, ATTR_VALUE_BUS_RESCAN_TYPE_ALL_ENABLED},
        {false, 0, ATTR_VALUE_BUS_RESCAN_TYPE_ALL_DISABLED},
        {true, 0, ATTR_VALUE_BUS_RESCAN_TYPE_DISCOVERY_DISABLED},
        {false, 1, nullptr},
    };
    const Core::DeviceOperationPtr operation(new Operations::WriteBusRescanType());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.current == nullptr ? "none" : c.current);
        Operations::SetBusRescanEnabled(c.flag);
        uint32_t value = c.option;
        OstrelOption(1, &value, 1);
        const Core::CapabilityPtr capability = operation->GetCapability(root());
        // The marked values are collected in a list, so that a second mark fails the comparison
        // just as a missing one does.
        std::vector<std::string> current;
        // The first child of the capability is the argument, and that argument's children are the
        // values offered for it.
        const Core::CapabilityPtr argument = *capability->BeginChildren();
        for (auto it = argument->BeginChildren(); it != argument->EndChildren(); ++it)
            if ((*it)->HasAttribute(ATTR_NAME_CURRENT_VALUE))
                current.push_back((*it)->GetAttribute(ATTR_NAME_BUS_RESCAN_TYPE).c_str());
        EXPECT_EQ(current, c.current == nullptr ? std::vector<std::string>{} : std::vector<std::string>{c.current});
    }
}

// Two controllers that identification names differently; the mask decides which are discovered.
std::string twoControllers()
{
    // The boards differ so that the names do, and each controller has a bus and serial number of
    // its own, which keeps the two apart as devices.
    return R"({"controllers": [
        {"name": "ctl0", "board": "KOLVISH", "pci": {"bus": 3, "device": 0, "function": 0}, "serialNumber": "SIMCTL001"},
        {"name": "ctl1", "board": "MORVANE", "pci": {"bus": 4, "device": 0, "function": 0}, "serialNumber": "SIMCTL002"}]})";
}

std::vector<std::string> discoveredControllerNames()
{
    // The names stay in enumeration order, which the comparison depends on: with both controllers
    // admitted, ctl0's name is expected first.
    std::vector<std::string> names;
    for (const Core::DevicePtr &controller : DiscoveryScene::devicesOfType(ATTR_VALUE_TYPE_ARRAY_CONTROLLER))
        names.push_back(DiscoveryScene::attribute(controller, ATTR_NAME_CONTROLLER_NAME));
    return names;
}

// Each call replaces the earlier mask and doesn't add to it: enabling one name admits that one,
// disabling the same name next admits just the other. No arguments at all admit nothing, whereas a
// disabled mask that names nothing admits both.
TEST(WriteAllowedControllerDiscovery, TheNextReenumerationAdmitsOnlyWhatTheMaskAllows)
{
    DiscoveryScene::attachDiscovery();
    Core::registerOperationCreator(ATTR_VALUE_TYPE_MOD_ROOT,
                                   new DeviceOperationCreator<Operations::WriteAllowedControllerDiscovery>());
    struct Case {
        const char *name;
        Arguments arguments;
        std::vector<std::string> controllers;
    };
    const Case cases[] = {
        {"enabled for one name",
         {{ATTR_NAME_MASK_TYPE, ATTR_VALUE_MASK_TYPE_ENABLED},
          {ATTR_NAME_CONTROLLER_NAME, ATTR_VALUE_CONTROLLER_NAME_MORVANE}},
         {ATTR_VALUE_CONTROLLER_NAME_MORVANE}},
        {"disabled for that name",
         {{ATTR_NAME_MASK_TYPE, ATTR_VALUE_MASK_TYPE_DISABLED},
          {ATTR_NAME_CONTROLLER_NAME, ATTR_VALUE_CONTROLLER_NAME_MORVANE}},
         {"ATTR_VALUE_CONTROLLER_NAME_KOLVISH"}},
        {"no mask type admits nothing", {}, {}},
        {"disabled for nothing",
         {{ATTR_NAME_MASK_TYPE, ATTR_VALUE_MASK_TYPE_DISABLED}},
         {"ATTR_VALUE_CONTROLLER_NAME_KOLVISH", ATTR_VALUE_CONTROLLER_NAME_MORVANE}},
    };
    const Core::DeviceOperationPtr operation(new Operations::WriteAllowedControllerDiscovery());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The order is load, perform, reenumerate. The mask takes effect while controllers are
        // being discovered, so a list read before the reenumeration would not show it.
        DiscoveryScene::loadFleet(twoControllers());
        EXPECT_EQ(text(perform(root(), operation, c.arguments), ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);
        DiscoveryScene::reenumerate();
        EXPECT_EQ(discoveredControllerNames(), c.controllers);
    }
}

// Compares the offered names with the tables row by row, so a missing, repeated or reordered name
// fails. The fixed counts of 58 and 16 catch a change of the tables themselves, which the
// comparison would follow unnoticed; whoever adds a row has to raise the count here.
TEST(WriteAllowedControllerDiscovery, OffersOneNameInstancePerRowOfEachNameTable)
{
    struct Case {
        const char *argument;
        std::vector<Common::string> rows;
        std::size_t count;
    };
    const Case cases[] = {
        {ATTR_NAME_CONTROLLER_NAME, controllerNamesInTableOrder(), 58},
        {ATTR_NAME_STORAGE_SYSTEM_NAME, storageSystemNamesInTableOrder(), 16},
    };
    const Core::CapabilityPtr description = Operations::WriteAllowedControllerDiscovery().GetCapability(root());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.argument);
        std::vector<Common::string> offered;
        for (auto child = description->BeginChildren(); child != description->EndChildren(); ++child) {
            // The capability has children for other arguments as well, so only the one whose
            // attribute name matches the case contributes its instances.
            if (!(*child)->HasAttributeValue(ATTR_NAME_ATTRIBUTE_NAME, c.argument))
                continue;
            for (auto instance = (*child)->BeginChildren(); instance != (*child)->EndChildren(); ++instance)
                offered.push_back((*instance)->GetAttribute(c.argument));
        }
        EXPECT_EQ(c.rows.size(), c.count);
        EXPECT_EQ(offered, c.rows);
    }
}

// Compares the controller's rescan counter before and after a second reenumeration, with the
// switch turned off in between. The flag must be on during the first one.
TEST(WriteBusRescanType, AllDisabledStopsTheControllerRescanOfTheNextReenumeration)
{
    DiscoveryScene::attachDiscovery();
    DiscoveryScene::loadFleet(DiscoveryScene::simctl001With(""));
    DiscoveryScene::reenumerate();
    const uint32_t rescansBefore = OstrelSim::controllerState("ctl0")->rescans;
    // A baseline of 0 would let the final equality hold even if no reenumeration ever caused a
    // rescan, so the test stops here in that case.
    ASSERT_GT(rescansBefore, 0u) << "a controller read starts with a rescan while the flag is on";

    perform(root(), Core::DeviceOperationPtr(new Operations::WriteBusRescanType()),
            {{ATTR_NAME_BUS_RESCAN_TYPE, ATTR_VALUE_BUS_RESCAN_TYPE_ALL_DISABLED}});
    // The same fleet stays loaded, so the counter goes on from the baseline and any further rescan
    // would raise it.
    DiscoveryScene::reenumerate();
    EXPECT_EQ(OstrelSim::controllerState("ctl0")->rescans, rescansBefore);
}

} // namespace
