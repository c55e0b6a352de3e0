/*
 * Checks on/off switches that are kept for the whole process: five capability flags and the bus
 * rescan. The five getters are read together into one value, so a flag that also moved another
 * getter shows in the same comparison. Each test puts its switches back, since the state outlives
 * it.
 */
#include "operations/discovery/switches/BusRescanSwitch.h"
#include "operations/discovery/switches/CapabilityMask.h"

#include <gtest/gtest.h>

namespace {

// The table rows and readMask fill this by position, so a new or moved field has to change in
// both.
struct Reading {
    bool experimental, korr, alignment, offline, generic;
    bool operator==(const Reading &) const = default;
};

Reading readMask()
{
    return {Operations::IsCapabilityMaskExperimental(), Operations::IsCapabilityMaskKorr(),
            CapabilityMask::IsLDAlignmentEnabled(), Operations::IsCapabilityMaskOffline(),
            Operations::IsCapabilityMaskGenericController()};
}

TEST(CapabilityMask, EveryFlagStartsOffAndEachGetterReadsItsOwnFlag)
{
    EXPECT_EQ(readMask(), (Reading{false, false, false, false, false}));

    struct Case {
        CapabilityMask::Flag flag;
        Reading expected;
    };
    const Case cases[] = {
        {CapabilityMask::EXPERIMENTAL, {true, false, false, false, false}},
        {CapabilityMask::KORR, {false, true, false, false, false}},
        {CapabilityMask::LD_ALIGNMENT, {false, false, true, false, false}},
        {CapabilityMask::OFFLINE, {false, false, false, true, false}},
        {CapabilityMask::GENERIC_CONTROLLER, {false, false, false, false, true}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.flag);
        CapabilityMask::Set(c.flag, true);
        EXPECT_EQ(readMask(), c.expected);
        // Cleared before the next row, whose expected reading has a single true.
        CapabilityMask::Set(c.flag, false);
        EXPECT_EQ(readMask(), (Reading{false, false, false, false, false}));
    }
}

TEST(BusRescanSwitch, IsOnAtLoadAndKeepsWhatWasLastSet)
{
    EXPECT_TRUE(Operations::IsBusRescanEnabled());
    Operations::SetBusRescanEnabled(false);
    EXPECT_FALSE(Operations::IsBusRescanEnabled());
    // Also leaves the switch on, as the first check of this test expects to find it.
    Operations::SetBusRescanEnabled(true);
    EXPECT_TRUE(Operations::IsBusRescanEnabled());
}

} // namespace
