/*
 * Checks that a sense whose first, size-finding request fails leaves no learned size behind in the
 * facet. A table of opcodes is crossed with a table of fault injectors, and each pair runs the
 * same sense three times on one facet: a failing probe, a fresh probe with its resend, and a
 * single send at the learned size. The simulator's log is cleared between the runs so that each
 * can be judged by its own sent lengths. A second test covers a probe that is repeated within one
 * command after a unit attention.
 */
#include "SimulatedController.h"

#include "commands/ControllerCommand.h"
#include "commands/LogicalDriveCommand.h"
#include "commands/ReadCommandTraits.h"
#include "commands/WriteCommandTraits.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Every sense whose record carries a total length, in the form its callers send it: one probe
// that fails must leave nothing behind, so the next sense of the opcode probes again and reads
// the whole reply, as on a facet that never saw the failure.
struct Opcode {
    uint8_t opcode;
    // Size of the trait's payload type, which is also the length expected for the probe.
    uint32_t recordSize;
    uint32_t totalLengthOffset;
    // Hides the trait type, so that senses of different traits fit in one table. Each call builds
    // a new command, so the facet is the only thing on the host side that carries a size from one
    // call to the next.
    std::function<bool(BMICDevice &)> sense;
};

template <class Trait>
Opcode controllerSense()
{
    // A trait without a total length never needs a second send, so listing one here by mistake
    // stops the build.
    static_assert(Trait::totalLengthOffset > 0);
    return {Trait::opcode, sizeof(typename Trait::PayloadType), Trait::totalLengthOffset,
            [](BMICDevice &device) { return SenseControllerCommand<Trait>(0, 0).execute(device); }};
}

template <class Trait>
Opcode logicalDriveSense()
{
    static_assert(Trait::totalLengthOffset > 0);
    return {Trait::opcode, sizeof(typename Trait::PayloadType), Trait::totalLengthOffset,
            [](BMICDevice &device) { return SenseLogicalDriveCommand<Trait>(1, 0, 0).execute(device); }};
}

// Adds two kinds of failure to the fixture. Both take just the opcode, like failOnce, so the three
// can share one function pointer type in the fault table.
class FailedProbeTest : public SimulatedControllerTest {
protected:
    static void refuseInLibrary(uint8_t opcode)
    {
        OstrelSim::Fault fault;
        fault.match = bmic(opcode);
        fault.libraryStatus = OSTREL_STATUS_NOT_READY;
        OstrelSim::injectFault(fault);
    }

    static void failingCommandStatus(uint8_t opcode)
    {
        OstrelSim::Fault fault;
        fault.match = bmic(opcode);
        // Sets only the command status, with no library error and no SCSI status or sense data, so
        // the failure has to be recognised from this field alone.
        fault.commandStatus = 4;
        OstrelSim::injectFault(fault);
    }
};

TEST_F(FailedProbeTest, AFailedProbeIsProbedAgainAndTheNextSenseReadsTheWholeReply)
{
    const Opcode opcodes[] = {
        controllerSense<IdentifyControllerTrait>(),
        controllerSense<SenseSubsystemInformationTrait>(),
        controllerSense<SenseBusParametersTrait>(),
        controllerSense<SenseControllerCacheConfigStatusTrait>(),
        controllerSense<SenseExpansionAbilityTrait>(),
        controllerSense<SenseSurfaceStatusTrait>(),
        controllerSense<SenseRedundantParameterTrait>(),
        controllerSense<SenseDriveEraseProgressTrait>(),
        controllerSense<SenseMaintenanceTrait>(),
        logicalDriveSense<SenseLogicalDriveStatusTrait>(),
        logicalDriveSense<SenseLogicalDriveConfigurationTrait>(),
        logicalDriveSense<SenseOriginalLogicalDriveConfigurationTrait>(),
        logicalDriveSense<MirrorDrivePairInfoTrait>(),
    };
    struct Fault {
        const char *name;
        void (*inject)(uint8_t opcode);
    };
    const Fault faults[] = {
        {"refused by the library", refuseInLibrary},
        {"CHECK CONDITION", failOnce},
        {"failing command status", failingCommandStatus},
    };
    // 13 opcodes with 3 faults each make 39 runs, and each starts from a reset simulator and a new
    // facet.
    for (const Opcode &o : opcodes) {
        for (const Fault &f : faults) {
            // Widened to unsigned because a uint8_t would be streamed as a character.
            SCOPED_TRACE(testing::Message() << "opcode 0x" << std::hex << unsigned{o.opcode} << ", " << f.name);
            resetSimulator();
            // Always larger than the record, so a good probe must lead to a second send: a
            // 512-byte record gives 812.
            const uint32_t whole = o.recordSize + 300;
            script(o.opcode, replyAnnouncing(whole, o.totalLengthOffset, whole));
            // The fault takes the first request and the scripted reply stays ready for the ones
            // after it.
            f.inject(o.opcode);
            // A controller of more than 32 logical drives: the logical-drive form probes too.
            ConcreteBMICDevice controller = facet(64, 256);

            EXPECT_FALSE(o.sense(controller));
            EXPECT_EQ(sentLengths(), std::vector<uint32_t>{o.recordSize}) << "a failed probe is the only send";
            // 0 means no size is stored; any other value would make the next sense skip its probe.
            EXPECT_EQ(controller.getTransferSize(o.opcode), 0u);

            OstrelSim::clearRequestLog();
            EXPECT_TRUE(o.sense(controller));
            EXPECT_EQ(sentLengths(), (std::vector<uint32_t>{o.recordSize, whole}));

            OstrelSim::clearRequestLog();
            EXPECT_TRUE(o.sense(controller));
            EXPECT_EQ(sentLengths(), std::vector<uint32_t>{whole}) << "learned once it answered";
        }
    }
}

TEST_F(FailedProbeTest, AProbeRetriedAfterUnitAttentionLearnsTheSizeFromTheRetry)
{
    constexpr uint32_t whole = 1024;
    script(0x11, replyAnnouncing(whole, IdentifyControllerTrait::totalLengthOffset, whole));
    // The first attempt ends in a unit attention and is repeated at the same 512 bytes. The repeat
    // brings the announced 1024, which leads to the third send, so the log shows 512, 512 and
    // 1024.
    unitAttention(0x11);
    ConcreteBMICDevice controller = facet();

    SenseControllerCommand<IdentifyControllerTrait> identify(0, 0);
    EXPECT_TRUE(identify.execute(controller));
    EXPECT_EQ(sentLengths(), (std::vector<uint32_t>{512, 512, whole}));
    EXPECT_EQ(identify.payload().length(), whole);
    EXPECT_EQ(controller.getTransferSize(0x11), whole);
}

} // namespace
