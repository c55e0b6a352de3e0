/*
 * Checks two attributes meant for showing a drive to people: a rounded "marketing" size in blocks
 * and a hint about where the drive sits. Each test builds a small device tree by hand, sets the
 * attributes that the operation takes as input, performs it on the drive and compares the
 * resulting text. The size follows from the drive's block count alone, while the hint depends on
 * the drive's box and bay and on the kind and name of the controller above it, so the input
 * attributes and the tree must be complete before the operation runs.
 */
#include "PresentationScene.h"

#include "operations/common/ControllerVocabulary.h"
#include "operations/discovery/ReadPhysicalDrivePresentation.h"

#include "core/AttributePublisher.h"
#include "schema/ArrayController.h"
#include "schema/DriveCage.h"
#include "schema/NonPellisArrayController.h"
#include "schema/NonPellisArrayPhysicalDrive.h"
#include "schema/PhysicalDrive.h"
#include "schema/StorageEnclosure.h"
#include "schema/StorageSystem.h"

#include "tests/support/DiscoveryScene.h"

#include <gtest/gtest.h>

namespace {

using PresentationScene::Attributes;
using PresentationScene::below;

// Performs a new operation and then gives one attribute's text. To look at a second result of the
// same run, the tests use attributeOrAbsent on the drive instead of calling this again.
std::string performedOn(const Core::DevicePtr &drive, const char *attribute)
{
    return PresentationScene::performedText(drive, new Operations::ReadPhysicalDrivePresentation(), attribute);
}

// The code name is set as an attribute on the controller, which is where the location hint gets it
// from.
Core::DevicePtr controllerBelow(const Core::DevicePtr &root, const char *codeName)
{
    return below(root, new Schema::ArrayController(OstrelDeviceRecord(), 0, 32, 128, "C1"),
                 {{ATTR_NAME_CONTROLLER_NAME, codeName}});
}

// A drive behind an enclosure and a drive cage of the controller, as drive discovery places it.
Core::DevicePtr driveInCage(const Core::DevicePtr &controller, const Attributes &attributes)
{
    // Puts two levels between drive and controller, so the hint is found only if the search goes
    // on past the direct parent.
    const Core::DevicePtr enclosure = below(controller, new Schema::StorageEnclosure(1, "ENC", "ENC", 0));
    const Core::DevicePtr cage = below(enclosure, new Schema::DriveCage(1, 0, "1I", DriveMap()));
    return below(cage, new Schema::PhysicalDrive(OstrelDeviceRecord(), 7, 0), attributes);
}

TEST(ReadPhysicalDrivePresentation, GivesTheListedSizeOrComputesTheDecimalSizeInBinaryUnits)
{
    struct Case {
        const char *totalBlocks;
        const char *marketingBlocks;
    };
    // Block counts in the list give a fixed answer; others are computed. The byte size is brought
    // to a decimal unit, cut to one decimal place, read as the binary unit and turned back into
    // blocks, whose last digit is dropped before 10 is added. For 100000 blocks: 51200000 bytes,
    // 51.2 MB, 51.2 x 2048 = 104857.6, 104850, then 104860. The same last step makes 0 blocks, and
    // text without digits, come out as 10.
    const Case cases[] = {
        {"286749488", "306184198"},   // listed; the rule would give 307861920
        {"3907029168", "4294967296"}, // listed; the rule would give 4294967300
        {"644700", "675840"},         // first row
        {"5860533168", "6442450944"}, // last row
        {" 286749488", "307861920"},  // keys match exactly, so this one is computed
        {"100000", "104860"},         // 51.2 MB read as 51.2 MiB
        {"1000000000", "1073741830"}, // 512.0 GB
        {"7814037168", "8589934600"}, // 4.0 TB read as 4 TiB, then 10 added
        {"1953125", "2097160"},       // exactly 10^9 bytes: divided down to 1.0
        {"1953124", "2047800"},       // just below: 999.999488 MB cut to 999.9, not rounded up
        {"0", "10"},
        {"1", "10"},
        {"no digits", "10"},
        {"18446744073709551615", "(absent)"}, // beyond 64 bits once in blocks of binary units
        {"inf", "(absent)"},
        {"nan", "(absent)"},
        {"-1", "(absent)"},
    };
    const Core::DevicePtr root = PresentationScene::newRoot();
    const Core::DevicePtr controller = controllerBelow(root, ATTR_VALUE_CONTROLLER_NAME_KOLVISH);
    // All the drives hang below one controller, so each gets a number of its own.
    unsigned short number = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.totalBlocks);
        const Core::DevicePtr drive = below(controller, new Schema::PhysicalDrive(OstrelDeviceRecord(), number++, 0),
                                            {{ATTR_NAME_TOTAL_BLOCKS, c.totalBlocks}});
        EXPECT_EQ(performedOn(drive, ATTR_NAME_MARKETING_BLOCKS), c.marketingBlocks);
    }
}

// With no block count the size is left out rather than computed from 0, which would give 10. The
// hint does not depend on the size and is still published.
TEST(ReadPhysicalDrivePresentation, PublishesNoSizeForADriveWithoutABlockCount)
{
    const Core::DevicePtr root = PresentationScene::newRoot();
    const Core::DevicePtr drive = below(controllerBelow(root, ATTR_VALUE_CONTROLLER_NAME_KOLVISH),
                                        new Schema::PhysicalDrive(OstrelDeviceRecord(), 3, 0));

    EXPECT_EQ(performedOn(drive, ATTR_NAME_MARKETING_BLOCKS), "(absent)");
    EXPECT_EQ(DiscoveryScene::attributeOrAbsent(drive, ATTR_NAME_LOCATION_HINT), ATTR_VALUE_LOCATION_HINT_NONE);
}

TEST(ReadPhysicalDrivePresentation, PointsAtBaysSixAndSevenOfBoxZeroUnderTheYelbockController)
{
    struct Case {
        const char *name;
        const char *codeName;
        Attributes attributes;
        const char *hint;
    };
    // The hint needs all three to match: the controller's code name, box text exactly "0" and bay
    // 6 or 7. Each of the other rows breaks one of them, and the result is then the value for no
    // hint, not an absent attribute.
    const Case cases[] = {
        {"bay 7",
         ATTR_VALUE_CONTROLLER_NAME_YELBOCK,
         {{ATTR_NAME_BOX, "0"}, {ATTR_NAME_BAY, "7"}},
         ATTR_VALUE_LOCATION_HINT_CLOSEST_TO_MEMORY},
        {"bay 6",
         ATTR_VALUE_CONTROLLER_NAME_YELBOCK,
         {{ATTR_NAME_BOX, "0"}, {ATTR_NAME_BAY, "6"}},
         ATTR_VALUE_LOCATION_HINT_FARTHEST_FROM_MEMORY},
        {"bay 5",
         ATTR_VALUE_CONTROLLER_NAME_YELBOCK,
         {{ATTR_NAME_BOX, "0"}, {ATTR_NAME_BAY, "5"}},
         ATTR_VALUE_LOCATION_HINT_NONE},
        {"box 1",
         ATTR_VALUE_CONTROLLER_NAME_YELBOCK,
         {{ATTR_NAME_BOX, "1"}, {ATTR_NAME_BAY, "7"}},
         ATTR_VALUE_LOCATION_HINT_NONE},
        {"box text not exactly 0",
         ATTR_VALUE_CONTROLLER_NAME_YELBOCK,
         {{ATTR_NAME_BOX, "00"}, {ATTR_NAME_BAY, "7"}},
         ATTR_VALUE_LOCATION_HINT_NONE},
        {"no bay", ATTR_VALUE_CONTROLLER_NAME_YELBOCK, {{ATTR_NAME_BOX, "0"}}, ATTR_VALUE_LOCATION_HINT_NONE},
        {"another controller",
         ATTR_VALUE_CONTROLLER_NAME_NIMBREL,
         {{ATTR_NAME_BOX, "0"}, {ATTR_NAME_BAY, "7"}},
         ATTR_VALUE_LOCATION_HINT_NONE},
    };
    // The controller's name differs between cases, so each builds its own tree.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Core::DevicePtr root = PresentationScene::newRoot();
        const Core::DevicePtr drive = driveInCage(controllerBelow(root, c.codeName), c.attributes);
        EXPECT_EQ(performedOn(drive, ATTR_NAME_LOCATION_HINT), c.hint);
    }
}

TEST(ReadPhysicalDrivePresentation, GivesNoHintToADriveUnderNoArrayController)
{
    const Core::DevicePtr root = PresentationScene::newRoot();
    // The storage system carries the matching name itself, and box and bay match too, so only the
    // type of the device above the drive can be what rules out the hint.
    const Core::DevicePtr system = below(
        root,
        new Schema::StorageSystem(OstrelDeviceRecord(), 32, 128, "BOX1", "QEV1240         ", ATTR_VALUE_BUS_TYPE_SCSI),
        {{ATTR_NAME_CONTROLLER_NAME, ATTR_VALUE_CONTROLLER_NAME_YELBOCK}});
    const Core::DevicePtr drive = below(system, new Schema::PhysicalDrive(OstrelDeviceRecord(), 7, 0),
                                        {{ATTR_NAME_BOX, "0"}, {ATTR_NAME_BAY, "7"}});

    EXPECT_EQ(performedOn(drive, ATTR_NAME_LOCATION_HINT), ATTR_VALUE_LOCATION_HINT_NONE);
}

TEST(ReadPhysicalDrivePresentation, SizesADriveOutsideTheFamilyButGivesItNoHint)
{
    const Core::DevicePtr root = PresentationScene::newRoot();
    const Core::DevicePtr controller = below(root, new Schema::NonPellisArrayController(OstrelDeviceRecord(), "N1"),
                                             {{ATTR_NAME_CONTROLLER_NAME, ATTR_VALUE_CONTROLLER_NAME_YELBOCK}});
    const Core::DevicePtr drive =
        below(controller, new Schema::NonPellisArrayPhysicalDrive(OstrelDeviceRecord()),
              {{ATTR_NAME_TOTAL_BLOCKS, "1953525168"}, {ATTR_NAME_BOX, "0"}, {ATTR_NAME_BAY, "7"}});

    // This is a listed size: the computed rule would turn 1.0 TB into 2147483650. Unlike the
    // drives above, which get the value for no hint, this type of drive gets no hint attribute at
    // all, even with matching name, box and bay.
    EXPECT_EQ(performedOn(drive, ATTR_NAME_MARKETING_BLOCKS), "2147483648");
    EXPECT_EQ(DiscoveryScene::attributeOrAbsent(drive, ATTR_NAME_LOCATION_HINT), "(absent)");
}

} // namespace
