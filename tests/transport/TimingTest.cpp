/*
 * Checks that the time a command took is written to the debug log only while the process-wide
 * timing switch is set. The fixture adds a standing clock and a log capture to the simulated
 * library, so the expected lines can be compared as exact text. Commands are sent through the
 * different facets by sendThrough, and the captured messages are read after each one.
 */
#include "tests/support/DebugLogCapture.h"
#include "FacetSend.h"
#include "SimulatedLibrary.h"

#include "foundation/RecordingClock.h"
#include "transport/CommandTiming.h"
#include "transport/ConcretePassThruDevice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace TransportTest {
namespace {

class TimingTest : public SimulatedLibrary {
protected:
    // The clock stands still, so every command takes no time.
    Common::RecordingClock clock_;
    TestSupport::DebugLogCapture debugLog_;

    // The switch is process-wide: off again for the next case, as a process starts with it.
    void TearDown() override
    {
        // Turned off before the base class takes the simulated machine down.
        setCommandTimingEnabled(false);
        SimulatedLibrary::TearDown();
    }
};

TEST_F(TimingTest, FacetsWriteHowLongACommandTookOnlyWhileTheSwitchIsSet)
{
    const std::vector<std::string> scsiLine = {"SCSI Command took 0.000000 seconds"};
    struct Case {
        Facet facet;
        std::vector<std::string> lines;
    };
    // The facets differ in what they write: Bmic names its opcode, three share the SCSI line, and
    // C5 writes nothing even with the switch set.
    const Case cases[] = {
        {Facet::Bmic, {"Opcode 100 took 0.000000 seconds"}},
        {Facet::Scsi, scsiLine},
        {Facet::PassThrough, scsiLine},
        {Facet::Ostrel, scsiLine},
        {Facet::C5, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(facetName(c.facet));
        // Each facet sends the same command twice, first with the switch off and then on. The
        // capture is cleared before each sending, so a line can only come from the command just
        // sent.
        setCommandTimingEnabled(false);
        debugLog_.clear();
        sendThrough(c.facet, permittingController(), kSepAddress, 0);
        EXPECT_TRUE(debugLog_.messages().empty());

        setCommandTimingEnabled(true);
        debugLog_.clear();
        sendThrough(c.facet, permittingController(), kSepAddress, 0);
        EXPECT_EQ(debugLog_.messages(), c.lines);
    }
}

TEST_F(TimingTest, AnUnaddressedPassThroughStillReportsItsTime)
{
    setCommandTimingEnabled(true);
    // The device is given no controller or address, so send answers false, yet the line is still
    // expected: a failed sending is timed as well.
    ConcretePassThruDevice unaddressed;
    ScsiRequest request;
    EXPECT_FALSE(unaddressed.send(request));
    EXPECT_EQ(debugLog_.messages(), std::vector<std::string>{"SCSI Command took 0.000000 seconds"});
}

// Runs without the fixture, so it has to turn the switch off itself at the end. The first check
// relies on earlier tests in the process having done the same.
TEST(CommandTimingTest, SwitchIsOffUntilSet)
{
    EXPECT_FALSE(isCommandTimingEnabled());
    setCommandTimingEnabled(true);
    EXPECT_TRUE(isCommandTimingEnabled());
    setCommandTimingEnabled(false);
}

} // namespace
} // namespace TransportTest
