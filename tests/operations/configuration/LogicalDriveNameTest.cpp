/*
 * Tests the operation that writes a logical drive's name, against a simulated controller with one
 * labelled drive. Each test discovers the drive, then runs the operation or asks for its
 * capability and filter. What it checks is the returned status, the bytes the simulator kept from
 * the label command, or the attributes in the tree, which is enumerated again before a new name is
 * looked up.
 */
#include "tests/operations/configuration/ConfigurationScene.h"
#include "tests/support/DiscoveryScene.h"

#include "operations/common/LogicalDriveVocabulary.h"
#include "operations/common/OperationVocabulary.h"
#include "operations/common/Vocabulary.h"
#include "operations/configuration/WriteSetLogicalDriveName.h"
#include "operations/discovery/ReadLogicalDriveInfo.h"

#include "core/DeviceOperationCreator.h"
#include "core/OperationRegistration.h"
#include "core/Vocabulary.h"
#include "schema/LogicalDrive.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace DiscoveryScene;
using namespace ConfigurationScene;

constexpr uint8_t kIdentify = 0x10;
constexpr uint8_t kLabel = 0x57;

// Logical drive 0 with the volume identifier 0x12345678, read as the whole discovery reads it.
Core::DevicePtr discoverDrive()
{
    attachArraysAndLogicalDrives();
    // The read operation is registered and attached before reenumerate, which has to find it in
    // place: the name "old" that a test below expects in the tree comes from reading the drive.
    Core::registerOperationCreator(ATTR_VALUE_TYPE_LOGICAL_DRIVE,
                                   new DeviceOperationCreator<Operations::ReadLogicalDriveInfo>());
    Core::attachOperation(ATTR_VALUE_TYPE_LOGICAL_DRIVE, OPERATION_READ_LOGICAL_DRIVE_INFO);
    // 305419896 is 0x12345678 in decimal, since JSON has no hexadecimal numbers. Its four bytes
    // differ, so a wrong byte order shows.
    loadFleet(simctl001With(R"(, "physicalDrives": [{"number": 0}], "logicalDrives": [
        {"number": 0, "drives": [0], "label": "old", "volumeIdentifier": 305419896}])"));
    reenumerate();
    return deviceWith(ATTR_VALUE_TYPE_LOGICAL_DRIVE, ATTR_NAME_DRIVE_NUMBER, "0");
}

std::vector<uint8_t> lastLabelPayload()
{
    const std::optional<OstrelSim::ControllerState> state = OstrelSim::controllerState("ctl0");
    if (!state || state->lastDataOut.count(kLabel) == 0)
        return {};
    return state->lastDataOut.at(kLabel);
}

TEST(SetLogicalDriveName, SendsSevenBitTextOfAtMost64CharactersWithTheVolumeIdentifier)
{
    struct Case {
        const char *name;
        std::string argument;
        std::string label; // the 64 bytes as sent
    };
    const std::string sixtyFour(64, 'n');
    // The zeros are built with a count so that they are part of the string's length: "Data" is 4
    // bytes and needs 60 to fill the 64, the seven bytes of the 7-bit case need 57.
    const Case cases[] = {
        {"a plain name", "Data", "Data" + std::string(60, '\0')},
        {"64 characters fill the field", sixtyFour, sixtyFour},
        {"70 characters are cut", sixtyFour + "cutoff", sixtyFour},
        {"bytes past 7 bits become blanks, a tab stays", "caf\xE9\tb\xFC", "caf \tb " + std::string(57, '\0')},
        {"an empty name clears the label", "", std::string(64, '\0')},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Core::DevicePtr drive = discoverDrive();
        ASSERT_NE(drive.get(), nullptr);
        const Core::OperationReturn result =
            perform(drive, new Operations::WriteSetLogicalDriveName(), {{ATTR_NAME_LOGICAL_DRIVE_NAME, c.argument}});
        EXPECT_EQ(text(result, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);
        const std::vector<uint8_t> sent = lastLabelPayload();
        // The payload is 4 identifier bytes, least significant first, then 64 label bytes and 444
        // zeros, 512 in all. The size is asserted first because the slices below would run past
        // the end of a shorter vector.
        ASSERT_EQ(sent.size(), 512u);
        EXPECT_EQ(std::vector<uint8_t>(sent.begin(), sent.begin() + 4), (std::vector<uint8_t>{0x78, 0x56, 0x34, 0x12}));
        EXPECT_EQ(std::string(sent.begin() + 4, sent.begin() + 68), c.label);
        EXPECT_EQ(std::vector<uint8_t>(sent.begin() + 68, sent.end()), std::vector<uint8_t>(444, 0));
    }
}

TEST(SetLogicalDriveName, TheNextReadShowsTheNewName)
{
    const Core::DevicePtr drive = discoverDrive();
    perform(drive, new Operations::WriteSetLogicalDriveName(), {{ATTR_NAME_LOGICAL_DRIVE_NAME, "Archive"}});
    reenumerate();
    EXPECT_EQ(
        text(*deviceWith(ATTR_VALUE_TYPE_LOGICAL_DRIVE, ATTR_NAME_DRIVE_NUMBER, "0"), ATTR_NAME_LOGICAL_DRIVE_NAME),
        "Archive");
    // The second write goes through the device of the first discovery, though the tree was
    // enumerated again since. A cleared name has to read back as "(absent)", not as the earlier
    // text.
    perform(drive, new Operations::WriteSetLogicalDriveName(), {{ATTR_NAME_LOGICAL_DRIVE_NAME, ""}});
    reenumerate();
    EXPECT_EQ(
        text(*deviceWith(ATTR_VALUE_TYPE_LOGICAL_DRIVE, ATTR_NAME_DRIVE_NUMBER, "0"), ATTR_NAME_LOGICAL_DRIVE_NAME),
        "(absent)");
}

// Without a name, or when the identifier cannot be read, no label is sent.
TEST(SetLogicalDriveName, SendsNoLabelWithoutANameOrTheIdentifier)
{
    const Core::DevicePtr drive = discoverDrive();
    const Core::OperationReturn missing = perform(drive, new Operations::WriteSetLogicalDriveName());
    EXPECT_EQ(text(missing, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_ARGUMENT_MISSING);
    EXPECT_EQ(text(missing, ATTR_NAME_ARGUMENT_NAME), ATTR_NAME_LOGICAL_DRIVE_NAME);
    // The fault is set after the first call, so the missing argument alone explains that result.
    // The second call has a usable name and fails on the identifier. The last check covers both
    // calls.
    failBmic("ctl0", kIdentify);
    const Core::OperationReturn failed =
        perform(drive, new Operations::WriteSetLogicalDriveName(), {{ATTR_NAME_LOGICAL_DRIVE_NAME, "x"}});
    EXPECT_NE(text(failed, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);
    EXPECT_FALSE(sentTo("ctl0", kLabel));
}

TEST(SetLogicalDriveName, OffersTheCurrentNameUnlessTheDriveIsNotConfigured)
{
    const Core::DevicePtr drive = discoverDrive();
    const Core::CapabilityPtr offered = Operations::WriteSetLogicalDriveName().GetCapability(drive);
    // The capability is nested: its first child holds the length limits, 0 to 64, and that child's
    // first child holds the present name, marked as current.
    ASSERT_NE(offered->BeginChildren(), offered->EndChildren());
    const Core::CapabilityPtr name = *offered->BeginChildren();
    EXPECT_EQ(text(*name, ATTR_NAME_MAXIMUM_VALUE), "64");
    EXPECT_EQ(text(*name, ATTR_NAME_MINIMUM_VALUE), "0");
    ASSERT_NE(name->BeginChildren(), name->EndChildren());
    EXPECT_EQ(text(**name->BeginChildren(), ATTR_NAME_LOGICAL_DRIVE_NAME), "old");
    EXPECT_EQ(text(**name->BeginChildren(), ATTR_NAME_CURRENT_VALUE), ATTR_VALUE_CURRENT_VALUE_TRUE);

    EXPECT_EQ(reasonOf(Operations::WriteSetLogicalDriveName().GetFilter()->Apply(drive)), "available");
    set(drive, ATTR_NAME_STATUS, ATTR_VALUE_STATUS_NOT_CONFIGURED);
    EXPECT_EQ(reasonOf(Operations::WriteSetLogicalDriveName().GetFilter()->Apply(drive)),
              ATTR_VALUE_UNAVAILABLE_REASON_LOGICAL_DRIVE_NOT_CONFIGURED);
}

} // namespace
