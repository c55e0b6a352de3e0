/*
 * Checks the calculations behind a logical drive's configuration, from data drive counts, sizes,
 * the parameter table and signatures to the configuration mode, addressing width, data offsets and
 * largest stripe. The first group calls static functions with plain values and needs no device.
 * The second runs on a fixture that discovers a simulated controller, because the drive maps take
 * their width from it and some answers depend on its attributes and identify reply. Tables of
 * cases sit mostly on the limits, where one block or one drive changes the result.
 */
#include "tests/support/DiscoveryScene.h"

#include "commands/FieldMaps.h"
#include "foundation/Clock.h"
#include "operations/common/ControllerVocabulary.h"
#include "operations/common/Vocabulary.h"
#include "operations/discovery/switches/CapabilityMask.h"
#include "schema/LogicalDrive.h"
#include "schema/Vocabulary.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <numeric>

namespace {

using namespace DiscoveryScene;
using Schema::LogicalDrive;
using Config = Common::copy_ptr<_LOGICAL_DRIVE_CONFIG>;

// Placed in the output before the call. No case has 99 as a real count, so finding it afterwards
// proves that the function did not write a result.
constexpr unsigned short kUnchanged = 99;

TEST(LogicalDriveConfiguration, CountsTheDrivesThatCarryData)
{
    struct Case {
        const char *level;
        unsigned short drives;
        unsigned char groups;
        bool valid;
        unsigned short dataDrives;
    };
    // Mirrored levels divide the drives by their copies: 6 drives in RAID 10JMV give 2. RAID 50
    // gives up one drive per parity group, 6 - 2 = 4, and RAID 60 two, 8 - 2 * 2 = 4. RAID 51 and
    // 61 halve first and then subtract parity: 6 / 2 - 1 = 2 and 8 / 2 - 2 = 2. Groups of two
    // drives are too small for RAID 50, as are groups of three for RAID 60. A level text that
    // matches nothing is refused.
    const Case cases[] = {
        {ATTR_VALUE_RAID_0, 1, 0, true, 1},
        {ATTR_VALUE_RAID_0, 0, 0, false, 0},
        {ATTR_VALUE_RAID_1, 2, 0, true, 1},
        // Invalid counts still give their data drives, except for the parity-group levels.
        {ATTR_VALUE_RAID_1, 3, 0, false, 1},
        {ATTR_VALUE_RAID_1JMV, 3, 0, true, 1},
        {ATTR_VALUE_RAID_10, 5, 0, false, 2},
        {ATTR_VALUE_RAID_10JMV, 6, 0, true, 2},
        {ATTR_VALUE_RAID_5, 3, 0, true, 2},
        {ATTR_VALUE_RAID_50, 6, 2, true, 4},
        {ATTR_VALUE_RAID_50, 6, 3, false, kUnchanged},
        {ATTR_VALUE_RAID_50, 6, 0, false, kUnchanged},
        {ATTR_VALUE_RAID_51, 6, 0, true, 2},
        {ATTR_VALUE_RAID_6, 4, 0, true, 2},
        {ATTR_VALUE_RAID_60, 8, 2, true, 4},
        {ATTR_VALUE_RAID_60, 12, 4, false, kUnchanged},
        {ATTR_VALUE_RAID_61, 8, 0, true, 2},
        {"ATTR_VALUE_RAID_1E", 4, 0, false, kUnchanged},
        {"", 4, 0, false, kUnchanged},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.level) + " over " + std::to_string(c.drives));
        // Reset for each case, so that a count left by the previous one cannot pass for a new
        // result.
        unsigned short dataDrives = kUnchanged;
        EXPECT_EQ(LogicalDrive::GetDataDriveCount(Common::string(c.level), c.drives, c.groups, dataDrives), c.valid);
        EXPECT_EQ(dataDrives, c.dataDrives);
    }
}

TEST(LogicalDriveConfiguration, SizesANewDriveOnWholeStripesAndCylinders)
{
    struct Case {
        const char *name;
        bool large, geometryFree, clamp;
        uint64_t requested;
        unsigned char sectors;
        unsigned short stripe, drives, dataDrives;
        uint64_t size;
    };
    // The request counts raw blocks over all the drives, the result just the data share: 2^31
    // blocks on two drives with one data drive give 2^30. A cylinder has 255 * sectors blocks,
    // 16065 for 63 sectors, and the geometry ends at 65535 cylinders: 8160 * 65535 = 534765600 for
    // 32 sectors and 16065 * 65535 = 1052819775 for 63. Sizes from that limit upwards are not
    // rounded to cylinders. A stripe of 0 skips the stripe rounding.
    const Case cases[] = {
        {"less than a cylinder rounds to nothing", true, true, false, 1000, 63, 16, 3, 2, 0},
        {"whole cylinders of 255 heads", true, true, false, 3 * 16065 + 100, 63, 1, 1, 1, 3 * 16065},
        {"the 32-sector geometry limit itself is not rounded", true, true, false, 534765600, 32, 16, 1, 1, 534765600},
        {"large drives keep every block", true, true, false, 1ull << 34, 63, 128, 2, 2, 1ull << 34},
        {"the 32-bit limit without large drives", false, true, false, 1ull << 34, 63, 128, 2, 2, 0xFFFFFFFF},
        {"the geometry without the geometry-free flag", false, false, false, 1ull << 34, 63, 128, 1, 1, 1052819775},
        {"the clamp for 32 sectors", false, true, true, 1ull << 34, 32, 128, 1, 1, 534765600},
        {"no drives give no space", true, true, false, 1ull << 30, 63, 128, 0, 0, 0},
        {"no stripe leaves nothing over", true, true, false, 1ull << 31, 32, 0, 2, 1, 1ull << 30},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Starts at a value that no case expects, so a result of 0 must have been written by the
        // call.
        uint64_t size = 7;
        LogicalDrive::ComputeSize(c.large, c.geometryFree, c.requested, c.sectors, c.stripe, c.drives, c.dataDrives,
                                  size, c.clamp);
        EXPECT_EQ(size, c.size);
    }
}

TEST(LogicalDriveConfiguration, TheParameterTableSumsToZeroAndKeepsThePhysicalFields)
{
    struct Case {
        unsigned char heads;
        unsigned char control;
    };
    // The control byte is 8 above eight heads and 0 otherwise, so 8 and 9 heads sit on either side
    // of the change.
    for (const Case c : {Case{255, 8}, Case{8, 0}, Case{9, 8}}) {
        SCOPED_TRACE(int{c.heads});
        _DRIVE_PARAM_TABLE table{};
        // These fields must be filled in before the build, because the checksum covers the whole
        // table. A later change to one of them would leave the byte sum different from zero modulo
        // 256.
        table.bTranslationSignature = 0xA0;
        table.bPhysSectorsPerTrack = 17;
        table.wMaxPhysicalCylinders = 0x1234;
        LogicalDrive::BuildDriveParameterTable(table, c.heads, 63, 1021);
        const auto *bytes = reinterpret_cast<const unsigned char *>(&table);
        EXPECT_EQ(std::accumulate(bytes, bytes + sizeof table, 0u) % 256, 0u);
        EXPECT_EQ(table.bDriveControl, c.control);
        EXPECT_EQ(table.bMaxHeads, c.heads);
        EXPECT_EQ(uint16_t{table.wMaxCylinders}, 1021);
        EXPECT_EQ(uint16_t{table.wLandingZone}, 1021);
        EXPECT_EQ(uint16_t{table.wPreCompCylinder}, 0xFFFF);
        EXPECT_EQ(table.bSectorsPerTrack, 63);
        EXPECT_EQ(table.bTranslationSignature, 0xA0);
        EXPECT_EQ(table.bPhysSectorsPerTrack, 17);
        EXPECT_EQ(uint16_t{table.wMaxPhysicalCylinders}, 0x1234);
    }
}

// A clock fixed at one moment.
class FixedClock final : public Common::Clock {
public:
    // Takes the place of the installed clock for as long as the object lives and remembers the
    // former one for the destructor. Nested clocks must therefore be destroyed in reverse order.
    explicit FixedClock(WallTime at) : at_(at), previous_(Common::Clock::install(this)) {}
    ~FixedClock() override { Common::Clock::install(previous_); }
    // A copy would restore the previous clock a second time from its own destructor, possibly
    // while the first object is still in use.
    FixedClock(const FixedClock &) = delete;
    FixedClock &operator=(const FixedClock &) = delete;

    WallTime now() const override { return at_; }
    // Steady time keeps running, so measured durations remain real; just the wall time stands
    // still.
    SteadyTime steadyNow() const override { return std::chrono::steady_clock::now(); }
    // Returns at once, so code that sleeps through this clock does not slow the tests down.
    void sleep(std::chrono::milliseconds) override {}
    std::chrono::milliseconds blockingTime(std::chrono::milliseconds wait) override { return wait; }

private:
    // Declared before previous_ so that the time is set before the constructor installs the clock
    // and others can read it.
    WallTime at_;
    Clock *previous_;
};

// The zero-based month and the seconds taken modulo 32 are how signatures have always been made.
TEST(LogicalDriveConfiguration, SignaturesComeFromTheLocalTime)
{
    // Signatures use local time, so the zone is fixed to keep the expected values independent of
    // the machine. tzset makes the C library take up the new value.
    setenv("TZ", "UTC", 1);
    tzset();
    struct Case {
        std::time_t at;
        uint32_t signature;
    };
    // The date forms the upper 16 bits and the time the lower 16. In the second case the date is
    // 0<<9 | 0<<5 | 1 = 1 and the time 0 plus one is 1, giving 0x00010001 before the top nibble is
    // replaced.
    const Case cases[] = {
        // 2026-12-14 23:57:45: date (126-80)<<9 | 11<<5 | 14 = 0x5D6E, time 23<<11 | 57<<5 | 45%32 =
        // 0xBF2D; plus one, the top nibble replaced by 0xA.
        {1797292665, 0xAD6EBF2E},
        // 1980-01-01 00:00:00: the smallest date, day 1 of month 0.
        {315532800, 0xA0010001},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.at);
        FixedClock clock(std::chrono::system_clock::from_time_t(c.at));
        uint32_t signature = 0;
        LogicalDrive::MakeSignature(signature);
        EXPECT_EQ(signature, c.signature);
        EXPECT_EQ(signature >> 28, 0xAu);
    }
}

// A discovered controller whose BMIC facet gives the configuration maps their widths.
class ControllerConfiguration : public ::testing::Test {
protected:
    // The order matters: the fleet has to be loaded and discovery attached before the tree is
    // enumerated, and only then is there a controller to find. A failed assertion here keeps the
    // test body from running without one.
    void SetUp() override
    {
        loadFleet(simctl001With(""));
        attachDiscovery();
        reenumerate();
        controller_ = firstController();
        ASSERT_NE(controller_.get(), nullptr);
    }
    // The capability mask is shared by the whole process, so a test that switches this flag on
    // would otherwise change the tests after it.
    void TearDown() override { CapabilityMask::Set(CapabilityMask::LD_ALIGNMENT, false); }

    // Casting to a reference throws if the controller has no such facet, which ends the test
    // instead of passing on a null pointer.
    BMICDevice &facet() { return dynamic_cast<BMICDevice &>(*controller_); }
    void supportDrivesOver2TiB(bool supported)
    {
        controller_->SetPrivateAttribute(Core::PrivateAttribute(
            ATTR_NAME_GREATER_THAN_2TIB_PHYSICAL_DRIVES_SUPPORTED,
            Common::Any(Common::string(supported ? ATTR_VALUE_GREATER_THAN_2TIB_PHYSICAL_DRIVES_SUPPORTED_TRUE
                                                 : ATTR_VALUE_GREATER_THAN_2TIB_PHYSICAL_DRIVES_SUPPORTED_FALSE))));
    }

    Core::DevicePtr controller_;
};

// RAID 0 over the data drives 0 to n-1 with the given stripe and size in big blocks.
Config raid0(BMICDevice &facet, unsigned drives, unsigned short stripe, uint64_t bigBlocks)
{
    Config configuration;
    DriveAssignmentMap data(facet);
    data.Allocate();
    for (unsigned drive = 0; drive < drives; ++drive)
        data.SetBit(drive, true);
    data.Store(configuration);
    configuration->wDistribution = stripe;
    configuration->qwBigBlocksInLogicalDrive = bigBlocks;
    configuration->logicalDriveParamTable.wMaxCylinders = 0xFFFF;
    return configuration;
}

void addSpares(BMICDevice &facet, Config &configuration, unsigned spares)
{
    SpareAssignmentMap map(facet);
    map.Allocate();
    // Spares start at drive 10, clear of the data drives, which begin at 0 and number at most four
    // in these tests.
    for (unsigned spare = 0; spare < spares; ++spare)
        map.SetBit(10 + spare, true);
    map.Store(configuration);
}

TEST_F(ControllerConfiguration, ChoosesTheModeByTheFirstRuleThatHolds)
{
    struct Case {
        const char *name;
        uint64_t bigBlocks;
        unsigned spares;
        bool thirtyTwoSectors;
        uint64_t extendedOffset;
        bool alignment;
        unsigned char mode;
    };
    // Several rows satisfy more than one rule and so show the order. The row for mode 8 also has
    // big blocks and two spares, and the one for mode 11 has both a large size and a large offset.
    // For mode 9, 2^33 blocks over four drives are 2^31 on each, which still fits in 32 bits. A
    // single spare leaves the plain mode at 4.
    const Case cases[] = {
        {"plain", 0, 1, false, 0, false, 4},
        {"big blocks", 1000, 1, false, 0, false, 5},
        {"two spares without big blocks", 0, 2, false, 0, false, 7},
        {"32 sectors of 65535 cylinders", 1000, 2, true, 0, false, 8},
        {"past 32 bits in all, within them per drive", 1ull << 33, 0, false, 0, false, 9},
        {"an offset past 32 bits", 1000, 0, false, 1ull << 32, false, 10},
        {"an aligned plan on an aligned drive", 1ull << 33, 0, false, 1ull << 32, true, 11},
    };
    CapabilityMask::Set(CapabilityMask::LD_ALIGNMENT, true);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Config configuration = raid0(facet(), 4, 128, c.bigBlocks);
        addSpares(facet(), configuration, c.spares);
        configuration->logicalDriveParamTable.bSectorsPerTrack = c.thirtyTwoSectors ? 32 : 63;
        configuration->qwExtendedOffsetToData = c.extendedOffset;
        // Set in every row, while the alignment argument is true in the last one alone: an aligned
        // drive by itself does not lead to mode 11.
        configuration->bLogicalDriveAlignment = 1;
        // A value with other bits set shows that the byte is overwritten; merging 8 into it would
        // give 0x5D.
        configuration->bGUIOptions = 0x55;
        LogicalDrive::ChooseConfigMode(facet(), configuration, c.alignment);
        EXPECT_EQ(configuration->bConfigModMajorVer, c.mode);
        EXPECT_EQ(configuration->bGUIOptions, 8);
    }
}

TEST_F(ControllerConfiguration, LargeAddressingFollowsTheBlocksOnEachDrive)
{
    struct Case {
        const char *name;
        unsigned drives;
        unsigned short stripe;
        uint64_t bigBlocks;
        bool large;
    };
    // Blocks are counted by the fullest drive, not by the average. In the second row each drive
    // holds 0xFFFFFF80 blocks and one of them takes a further stripe of 128, reaching 0x100000000.
    // The average would be 0xFFFFFFA0 and would seem to fit. The value 0xFFFFFFFF itself still
    // needs no large addressing.
    const Case cases[] = {
        {"spread over four drives", 4, 128, 4 * 0xFFFFFF00ull, false},
        {"one stripe more than fits", 4, 128, 4 * 0xFFFFFF80ull + 128, true},
        {"all on one drive", 1, 128, 0x100000000ull, true},
        // Without a stripe or data drives the whole size counts as one drive's.
        {"no stripe", 4, 0, 0x100000000ull, true},
        {"no data drives", 0, 128, 0xFFFFFFFFull, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Config configuration = raid0(facet(), c.drives, c.stripe, c.bigBlocks);
        EXPECT_EQ(LogicalDrive::NeedsLargeDriveAddressing(facet(), configuration), c.large);
    }
}

TEST_F(ControllerConfiguration, DataOffsetsUseTheWideFieldsOnlyWhereTheControllerTakesThem)
{
    struct Case {
        const char *name;
        bool wide;
        uint64_t offset;
        bool set;
        uint32_t narrowField;
        uint64_t wideField;
    };
    // In the narrow field 0xFFFFFFFF doubles as a marker that sends the reader to the wide field,
    // but just on controllers that take wide fields. Elsewhere it is an ordinary offset.
    const Case cases[] = {
        {"below 32 bits", false, 2048, true, 2048, 0x22},
        {"the 32-bit marker itself", false, 0xFFFFFFFF, true, 0xFFFFFFFF, 0x22},
        {"past 32 bits without wide fields is refused", false, 1ull << 32, false, 0x11, 0x22},
        {"past 32 bits with wide fields", true, 1ull << 32, true, 0xFFFFFFFF, 1ull << 32},
        {"just below the marker with wide fields", true, 0xFFFFFFFE, true, 0xFFFFFFFE, 0x22},
        // Equal to the marker, the offset must reach the wide field the marker points to.
        {"the 32-bit marker itself with wide fields", true, 0xFFFFFFFF, true, 0xFFFFFFFF, 0xFFFFFFFF},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        supportDrivesOver2TiB(c.wide);
        Config configuration;
        // Distinct starting values show which field was written: a refused offset leaves both as
        // they were, and a small one leaves the wide field at 0x22.
        configuration->dwDataOffset = 0x11;
        configuration->qwExtendedOffsetToData = 0x22;
        EXPECT_EQ(LogicalDrive::SetDataOffset(*controller_, configuration, c.offset), c.set);
        EXPECT_EQ(uint32_t{configuration->dwDataOffset}, c.narrowField);
        EXPECT_EQ(uint64_t{configuration->qwExtendedOffsetToData}, c.wideField);

        // The narrow block count holds the marker and the wide one another value, so the reading
        // below shows which field was used.
        configuration->dwBlocksPerDrive = 0xFFFFFFFF;
        configuration->qwExtendedBlocksPerDrive = 5ull << 32;
        uint64_t offset = 0;
        uint64_t blocks = 0;
        LogicalDrive::GetPhysicalDriveBlocks(*controller_, configuration, offset, blocks);
        // Without wide fields the narrow value is returned as it stands, including the 0x11 that
        // remains after the refused offset. With them the original offset comes back whichever
        // field holds it.
        EXPECT_EQ(offset, c.wide ? c.offset : uint64_t{c.narrowField});
        EXPECT_EQ(blocks, c.wide ? 5ull << 32 : 0xFFFFFFFFull);
    }
}

TEST_F(ControllerConfiguration, TheLargestStripeComesFromTheControllerOrItsName)
{
    struct Case {
        const char *name;
        unsigned short raid45, raid6;
        const char *controllerName;
        unsigned short stripe;
    };
    // A limit of 0 means that the controller states none. With one limit or two the larger is used
    // and the default of 128 plays no part; with none, the controller's name decides between that
    // default and 512.
    const Case cases[] = {
        {"the larger of the two limits", 256, 512, ATTR_VALUE_CONTROLLER_NAME_HALQUIN, 512},
        {"a RAID 4/5 limit alone", 1024, 0, ATTR_VALUE_CONTROLLER_NAME_HALQUIN, 1024},
        {"no limits on a controller that keeps the default", 0, 0, ATTR_VALUE_CONTROLLER_NAME_HALQUIN, 128},
        {"no limits on any other controller", 0, 0, "ATTR_VALUE_CONTROLLER_NAME_OTHER", 512},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Starts from a complete identify reply and changes the two limits alone, so the other
        // fields stay the same from case to case.
        _IDENTIFY_CONTROLLER reply = identifyReply();
        reply.wMaximumRAID45StripeSize = c.raid45;
        reply.wMaximumRAID6StripeSize = c.raid6;
        // The reply has to be in place before GetMaxStripeSize is called, since the limits are
        // read from the controller's answer.
        answerBmic("ctl0", 0x11, reply, 1);
        controller_->SetAttribute(Core::Attribute(ATTR_NAME_CONTROLLER_NAME, c.controllerName));
        EXPECT_EQ(LogicalDrive::GetMaxStripeSize(*controller_, 128), c.stripe);
    }
}

// A failed identify says nothing of the controller's limits: neither the default that its name keeps
// nor the size of a controller without limits is taken from it.
TEST_F(ControllerConfiguration, AFailedIdentifyGivesNoLargestStripe)
{
    failBmic("ctl0", 0x11);
    controller_->SetAttribute(Core::Attribute(ATTR_NAME_CONTROLLER_NAME, ATTR_VALUE_CONTROLLER_NAME_FENZOR));
    // The default passed in is 64, which differs from the general 512, so a fallback to either
    // would be recognisable. An empty result keeps a failed query distinct from a controller that
    // reports no limits.
    EXPECT_EQ(LogicalDrive::GetMaxStripeSize(*controller_, 64), std::nullopt);
}

} // namespace
