/*
 * Runs the discovery of other-family controllers against a simulated fleet and checks which
 * devices it adds and with what attributes. Each test writes its controllers as JSON;
 * discoverOthers loads them, performs the operation on the device that reenumerate() returns, and
 * collects the resulting devices by type. The fleet has to be loaded first, because the operation
 * reports what the fleet holds at the time it is performed.
 */
#include "tests/support/DiscoveryScene.h"

#include "operations/common/ControllerVocabulary.h"
#include "operations/discovery/DiscoverNonPellisArrayController.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace DiscoveryScene;

const char absent[] = "(absent)";

Core::DeviceList discoverOthers(const std::string &controllers)
{
    // The argument is the inside of a JSON array, so it may hold several objects separated by
    // commas.
    loadFleet(R"({"otherControllers": [)" + controllers + "]}");
    const Core::OperationReturn result =
        reenumerate()->Perform(Core::DeviceOperationPtr(new Operations::DiscoverNonPellisArrayController()));
    // EXPECT and not ASSERT: a fatal assertion needs a function returning void, and this one
    // returns the list.
    EXPECT_EQ(std::string(result.GetAttribute(ATTR_NAME_STATUS).c_str()), ATTR_VALUE_STATUS_SUCCESS);
    return devicesOfType(ATTR_VALUE_TYPE_NON_PELLISARRAY_CONTROLLER);
}

TEST(DiscoverNonPellisArrayController, PublishesTheTrimmedTextsThePciLocationAndTheBoardId)
{
    struct Case {
        const char *name;
        std::string controller;
        std::vector<std::pair<const char *, std::string>> expected;
    };
    // In the first case bus 3, device 0 and function 1 become 030001 in the unique id, two digits
    // each, and the board id is published in decimal. In the second, "<empty>" and a text of
    // blanks leave their attributes out, as does the missing board id, while a bus of 0 is still
    // published because function 2 makes the location a real one.
    const Case cases[] = {
        {"blanks around the description",
         R"({"description": " \t RAID X  ", "deviceName": "\\Device\\Raid0\r\n",
          "boardId": 4660, "pci": {"bus": 3, "device": 0, "function": 1}})",
         {{ATTR_NAME_UNIQUE_ID, "NONZQC:030001"},
          {ATTR_NAME_CONTROLLER_DESCRIPTION, "RAID X"},
          {ATTR_NAME_CONTROLLER_DEVICE_NAME, "\\Device\\Raid0"},
          {ATTR_NAME_SUBSYSTEM_ID, "4660"},
          {ATTR_NAME_PCI_BUS, "3"},
          {ATTR_NAME_PCI_DEVICE, "0"},
          {ATTR_NAME_PCI_FUNCTION, "1"}}},
        {"texts that say nothing",
         R"({"description": "<empty>", "deviceName": "   ", "pci": {"bus": 0, "device": 0, "function": 2}})",
         {{ATTR_NAME_UNIQUE_ID, "NONZQC:000002"},
          {ATTR_NAME_CONTROLLER_DESCRIPTION, absent},
          {ATTR_NAME_CONTROLLER_DEVICE_NAME, absent},
          {ATTR_NAME_SUBSYSTEM_ID, absent},
          {ATTR_NAME_PCI_BUS, "0"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Core::DeviceList found = discoverOthers(c.controller);
        // Stops the test here on an empty list, since begin() is dereferenced below.
        ASSERT_EQ(found.size(), 1u);
        for (const auto &[name, value] : c.expected)
            EXPECT_EQ(attributeOrAbsent(*found.begin(), name), value) << name;
    }
}

TEST(DiscoverNonPellisArrayController, WithoutAPciLocationIsKnownByItsFullWidthHandle)
{
    // Bus, device and function all 0 count as no location, so the id falls back on the handle.
    const Core::DeviceList found =
        discoverOthers(R"({"description": "Embedded SATA", "pci": {"bus": 0, "device": 0, "function": 0}})");
    ASSERT_EQ(found.size(), 1u);
    const std::string id = attribute(*found.begin(), ATTR_NAME_UNIQUE_ID);
    ASSERT_EQ(id.rfind("NONZQC:", 0), 0u);
    // Skips the seven characters of "NONZQC:".
    const std::string key = id.substr(7);
    EXPECT_GE(key.size(), 8u);
    EXPECT_EQ(key.find_first_not_of("0123456789ABCDEF"), std::string::npos);
    // A value above 32 bits shows that the upper half of the handle was not cut off.
    EXPECT_GT(std::stoull(key, nullptr, 16), 0xFFFFFFFFull);
}

TEST(DiscoverNonPellisArrayController, LeavesOutUsbDevicesAndControllersNotPresent)
{
    // The USB mark is looked for in both the description and the device name, in either case of
    // letters: "Usb" in one, "usbstor1" in the other. Separate bus numbers keep the four from
    // sharing a unique id, so a missing one was left out and not merged.
    const Core::DeviceList found = discoverOthers(R"(
        {"description": "Kept", "pci": {"bus": 1, "device": 0, "function": 0}},
        {"description": "Card over Usb", "pci": {"bus": 2, "device": 0, "function": 0}},
        {"description": "Plain", "deviceName": "\\Device\\usbstor1", "pci": {"bus": 3, "device": 0, "function": 0}},
        {"description": "Absent", "present": false, "pci": {"bus": 4, "device": 0, "function": 0}})");
    std::vector<std::string> kept;
    for (const Core::DevicePtr &controller : found)
        kept.push_back(attribute(controller, ATTR_NAME_CONTROLLER_DESCRIPTION));
    EXPECT_EQ(kept, (std::vector<std::string>{"Kept"}));
}

} // namespace
