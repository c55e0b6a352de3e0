/*
 * Runs a table of controller commands against a simulated controller and compares the single
 * request that each one sends with the opcode, parameter, length and direction its row expects.
 * The row builders keep a command's arguments in a closure, so commands of unrelated types share
 * one table and are constructed only when their row runs. Byte-order conversion is checked by
 * filling payloads with a known pattern and comparing them before and after the run, with swapping
 * forced on.
 */
#include "SimulatedController.h"

#include "commands/ControllerCommand.h"
#include "commands/LogicalDriveCommand.h"
#include "commands/ReadCommandTraits.h"
#include "commands/SenseMNPStatistics.h"
#include "commands/SensePhysicalDriveCommand.h"
#include "commands/WriteCommandTraits.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using Bytes = std::vector<uint8_t>;

// Every byte differs from its neighbours, so a swapped field shows.
Bytes pattern(size_t size)
{
    Bytes bytes(size);
    for (size_t i = 0; i < size; ++i) {
        // Values run from 1 to 251 and then start again: byte 250 is 251 and byte 251 is 1. No
        // byte is zero, so a field that was left cleared shows as well, and the period does not
        // line up with fields of 2, 4 or 8 bytes.
        bytes[i] = static_cast<uint8_t>(i % 251 + 1);
    }
    return bytes;
}

// Takes the length from the command's own payload and not from the trait, so a payload that
// changed its size also compares as different.
template <class Command>
Bytes payloadBytes(Command &command)
{
    const unsigned char *bytes = command.payloadData();
    return Bytes(bytes, bytes + command.payload().length());
}

// Builds the payload for a set command from the same pattern that the set row later recomputes as
// its state before the run. Both use the size of the trait's payload type, so an unconverted
// payload compares equal byte for byte.
template <class Trait>
Common::copy_ptr<typename Trait::PayloadType> patternPayload()
{
    const Bytes bytes = pattern(sizeof(typename Trait::PayloadType));
    auto *copy = new unsigned char[bytes.size()];
    std::copy(bytes.begin(), bytes.end(), copy);
    return Common::copy_ptr<typename Trait::PayloadType>(copy, static_cast<uint32_t>(bytes.size()));
}

// The transfer direction that a row expects: the test maps sense to 1, set to 2 and none to 3.
enum class Form { sense, set, none };

// What one command did: its payload as it arrived or as it was built, and after the command ran.
struct Payloads {
    // For a sense this is the scripted reply, for a set the pattern the command was given; it
    // stays empty without a transfer.
    Bytes before;
    Bytes after;
};

// One expected request together with the way to produce it. The fields from opcode to dataLength
// are compared with what the simulator recorded; converted says whether the payload must differ
// after the run.
struct Row {
    const char *name;
    uint8_t opcode;
    Form form;
    uint32_t parameter;
    uint32_t dataLength;
    bool converted;
    // Erases the command's type, which is what lets one vector hold all the rows. It scripts the
    // reply itself, so it has to be called after the simulator was reset for the row.
    std::function<Payloads(BMICDevice &)> run;
};

// Has to be called before the command executes, since the reply is looked up by the opcode of the
// request. Commands that receive no data pass an empty reply.
void answer(uint8_t opcode, Bytes reply)
{
    OstrelSim::Match match;
    match.controlCode = 0x8001;
    match.code = opcode;
    OstrelSim::scriptReply({match, std::move(reply), OstrelSim::kAlways});
}

// The reply of a sense whose record has a total-length field reports none, so one send answers.
template <class Trait>
Bytes senseReply()
{
    Bytes reply = pattern(sizeof(typename Trait::PayloadType));
    // An offset of 0 stands for a record without a total-length field: the count is then 0 and
    // nothing is overwritten. With any other offset, the four bytes from there on become zero,
    // which reads the same in either byte order.
    std::fill_n(reply.begin() + Trait::totalLengthOffset, Trait::totalLengthOffset ? 4 : 0, 0);
    return reply;
}

// The arguments after the flag go to the command's constructor with the types they have in the
// table, hence the explicit uint16_t and unsigned literals there. They are captured by value
// because the closure outlives the call that built the row.
template <class Trait, class Command, class... Arguments>
Row sense(const char *name, uint32_t parameter, bool converted, Arguments... arguments)
{
    return {name,
            Trait::opcode,
            Form::sense,
            parameter,
            sizeof(typename Trait::PayloadType),
            converted,
            [=](BMICDevice &device) {
                answer(Trait::opcode, senseReply<Trait>());
                Command command(arguments...);
                EXPECT_TRUE(command.execute(device));
                // The reply was moved into the simulator, so it is built a second time; the
                // pattern is deterministic and gives the same bytes.
                return Payloads{senseReply<Trait>(), payloadBytes(command)};
            }};
}

// Differs from a sense row in where the payload comes from: it is among the captured arguments,
// made when the table is built, and the reply carries no data.
template <class Trait, class Command, class... Arguments>
Row set(const char *name, uint32_t parameter, bool converted, Arguments... arguments)
{
    return {name,
            Trait::opcode,
            Form::set,
            parameter,
            sizeof(typename Trait::PayloadType),
            converted,
            [=](BMICDevice &device) {
                answer(Trait::opcode, {});
                Command command(arguments...);
                EXPECT_TRUE(command.execute(device));
                // The state before the run is recomputed from the pattern, because the command may
                // have converted its payload in place by now.
                return Payloads{pattern(sizeof(typename Trait::PayloadType)), payloadBytes(command)};
            }};
}

// Without a payload the expected length is 0 and both byte vectors stay empty. They compare equal,
// which agrees with the converted flag fixed to false here.
template <class Trait, class Command, class... Arguments>
Row none(const char *name, uint32_t parameter, Arguments... arguments)
{
    return {name, Trait::opcode, Form::none, parameter, 0, false, [=](BMICDevice &device) {
                answer(Trait::opcode, {});
                Command command(arguments...);
                EXPECT_TRUE(command.execute(device));
                return Payloads{};
            }};
}

template <class Trait>
using Sense = SenseControllerCommand<Trait>;
template <class Trait>
using Set = SetControllerCommand<Trait>;
template <class Trait>
using SenseLD = SenseLogicalDriveCommand<Trait>;
template <class Trait>
using SetLD = SetLogicalDriveCommand<Trait>;

// The expected parameters are written out as numbers and not computed from the arguments, so a
// wrong encoding cannot cancel itself out. Drive 7 belongs in the top byte, giving 0x07000000, and
// the last argument 2 of the statistics command in the second-lowest byte, giving 0x07000200. For
// the block commands the parameter is the block number, 9.
std::vector<Row> catalogue()
{
    // Serves both as the expected parameter and as the argument, so this row checks that the value
    // is passed through unchanged.
    const uint32_t lock = lockStorageSystemParameter;
    // clang-format off
    return {
        sense<IdentifyControllerTrait, Sense<IdentifyControllerTrait>>("identify controller", 0, true, 0u, 0u),
        sense<SenseSubsystemInformationTrait, Sense<SenseSubsystemInformationTrait>>("subsystem information", 0, false, 0u, 0u),
        sense<SenseBusParametersTrait, Sense<SenseBusParametersTrait>>("bus 3, second selector 1", 0x0103, true, 0x0103u, 0u),
        sense<SenseControllerParametersTrait, Sense<SenseControllerParametersTrait>>("controller parameters", 0, true, 0u, 0u),
        sense<SenseControllerCacheConfigStatusTrait, Sense<SenseControllerCacheConfigStatusTrait>>("cache configuration, second reading", 1, true, 1u, 0u),
        sense<SenseExpansionAbilityTrait, Sense<SenseExpansionAbilityTrait>>("expansion ability", 0, true, 0u, 0u),
        sense<SenseSurfaceStatusTrait, Sense<SenseSurfaceStatusTrait>>("surface status", 0, true, 0u, 0u),
        sense<SenseMNPStatusTrait, Sense<SenseMNPStatusTrait>>("MNP status", 0, true, 0u, 0u),
        sense<SenseRedundantParameterTrait, Sense<SenseRedundantParameterTrait>>("redundant parameters", 0, true, 0u, 0u),
        sense<SenseDriveEraseProgressTrait, Sense<SenseDriveEraseProgressTrait>>("erase progress", 0, false, 0u, 0u),
        sense<SenseExternalBoxParametersTrait, Sense<SenseExternalBoxParametersTrait>>("external box", 0, false, 0u, 0u),
        sense<ReadServerNameTrait, Sense<ReadServerNameTrait>>("server names", 0, true, 0u, 0u),
        sense<PassThroughSpecialInquiryTrait, SensePhysicalDriveCommand<PassThroughSpecialInquiryTrait, 0>>("special inquiry of drive 7", 0x07000000, true, uint16_t{7}, 0u),
        sense<IdentifyPhysicalDriveTrait, SensePhysicalDriveCommand<IdentifyPhysicalDriveTrait, 1>>("identify drive 7", 0x07000000, true, uint16_t{7}, 0u),
        sense<SenseMNPStatisticsTrait, SenseMNPStatistics>("MNP statistics of drive 7", 0x07000200, true, uint16_t{7}, uint8_t{0}, uint8_t{2}),
        sense<IdentifyLogicalDriveTrait, SenseLD<IdentifyLogicalDriveTrait>>("identify logical drive", 0, true, uint16_t{1}, 0u, 0u),
        sense<SenseLogicalDriveStatusTrait, SenseLD<SenseLogicalDriveStatusTrait>>("logical-drive status", 0, true, uint16_t{1}, 0u, 0u),
        sense<SenseLogicalDriveConfigurationTrait, SenseLD<SenseLogicalDriveConfigurationTrait>>("logical-drive configuration", 0, true, uint16_t{1}, 0u, 0u),
        sense<SenseOriginalLogicalDriveConfigurationTrait, SenseLD<SenseOriginalLogicalDriveConfigurationTrait>>("original configuration", 0, true, uint16_t{1}, 0u, 0u),
        sense<MirrorDrivePairInfoTrait, SenseLD<MirrorDrivePairInfoTrait>>("mirror pairs", 0, false, uint16_t{1}, 0u, 0u),
        sense<ReadLogicalDriveTrait, SenseLD<ReadLogicalDriveTrait>>("read block 9", 9, false, uint16_t{1}, 9u, 1u),
        sense<SenseMaintenanceTrait, Sense<SenseMaintenanceTrait>>("maintenance flags", 0, true, 0u, 0u),
        sense<LockManagementTrait, Sense<LockManagementTrait>>("lock", lock, true, lock, 0u),
        set<SetLogicalDriveConfigurationTrait, SetLD<SetLogicalDriveConfigurationTrait>>("set configuration", 0, true, uint16_t{1}, patternPayload<SetLogicalDriveConfigurationTrait>(), 0u, 0u),
        set<WriteLogicalDriveTrait, SetLD<WriteLogicalDriveTrait>>("write block 9", 9, false, uint16_t{1}, patternPayload<WriteLogicalDriveTrait>(), 9u, 1u),
        set<SetMaintenanceTrait, Set<SetMaintenanceTrait>>("set maintenance", 0, true, patternPayload<SetMaintenanceTrait>(), 0u, 0u),
        set<ChangeLogicalDriveConfigurationTrait, SetLD<ChangeLogicalDriveConfigurationTrait>>("change configuration", 0, true, uint16_t{1}, patternPayload<ChangeLogicalDriveConfigurationTrait>(), 0u, 0u),
        set<ReorderLogicalDriveTrait, Set<ReorderLogicalDriveTrait>>("reorder", 0, false, patternPayload<ReorderLogicalDriveTrait>(), 0u, 0u),
        set<LabelLogicalDriveTrait, SetLD<LabelLogicalDriveTrait>>("label", 0, false, uint16_t{1}, patternPayload<LabelLogicalDriveTrait>(), 0u, 0u),
        set<JoinSplitLogicalDriveTrait, SetLD<JoinSplitLogicalDriveTrait>>("join or split", 0, true, uint16_t{1}, patternPayload<JoinSplitLogicalDriveTrait>(), 0u, 0u),
        set<SetSurfaceStatusTrait, Set<SetSurfaceStatusTrait>>("set surface status", 1, true, patternPayload<SetSurfaceStatusTrait>(), 1u, 0u),
        set<SetSurfaceAnalysisDelayTrait, Set<SetSurfaceAnalysisDelayTrait>>("set surface delay", 0, true, patternPayload<SetSurfaceAnalysisDelayTrait>(), 0u, 0u),
        set<SetRedundantParameterTrait, Set<SetRedundantParameterTrait>>("set redundant parameters", 0, true, patternPayload<SetRedundantParameterTrait>(), 0u, 0u),
        set<FlushDisableCacheTrait, Set<FlushDisableCacheTrait>>("flush cache", 0, true, patternPayload<FlushDisableCacheTrait>(), 0u, 0u),
        set<WriteServerNameTrait, Set<WriteServerNameTrait>>("write server names", 0, true, patternPayload<WriteServerNameTrait>(), 0u, 0u),
        set<EraseDriveTrait, Set<EraseDriveTrait>>("erase drives", 0, false, patternPayload<EraseDriveTrait>(), 0u, 0u),
        none<BypassVolumeStateTrait, NoTransferLogicalDriveCommand<BypassVolumeStateTrait>>("bypass volume state", 0, uint16_t{5}, 0u, 0u),
        none<DisableOtherControllerTrait, NoTransferControllerCommand<DisableOtherControllerTrait>>("disable partner", 0, 0u, 0u),
        none<PauseBackgroundActivityTrait, NoTransferControllerCommand<PauseBackgroundActivityTrait>>("pause, hot-plug events held off", 1, 1u, 0u),
        none<ResumeBackgroundActivityTrait, NoTransferControllerCommand<ResumeBackgroundActivityTrait>>("resume", 0, 0u, 0u),
        none<AcceptMediaExchangeTrait, NoTransferLogicalDriveCommand<AcceptMediaExchangeTrait>>("accept media exchange", 0, uint16_t{5}, 0u, 0u),
    };
    // clang-format on
}

class CommandCatalogueTest : public SimulatedControllerTest {};

TEST_F(CommandCatalogueTest, EveryCommandSendsItsOpcodeParameterAndPayloadAndConvertsAsItsTraitSays)
{
    // The converters do nothing on this host unless forced to swap as on a big-endian one.
    Payload::forceByteSwapForTests(true);
    for (const Row &row : catalogue()) {
        SCOPED_TRACE(row.name);
        // The check for exactly one request holds only if nothing recorded for an earlier row is
        // left, and an earlier row's reply must not answer this one.
        resetSimulator();
        ConcreteBMICDevice controller = facet();

        const Payloads payloads = row.run(controller);
        const auto requests = bmicRequests();
        // Stops the test here on any other count, so the indexing below never reads an empty list.
        // Two requests would mean that a command sent again, which the zeroed total length is
        // there to prevent.
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].opcode, row.opcode);
        EXPECT_EQ(requests[0].parameter, row.parameter);
        EXPECT_EQ(requests[0].dataLength, row.dataLength);
        const uint32_t libraryDirection = row.form == Form::sense ? 1 : row.form == Form::set ? 2 : 3;
        EXPECT_EQ(requests[0].direction, libraryDirection);
        // Compares in both directions: a converted payload must have changed, and an unconverted
        // one must be identical. A two-byte field holding 1, 2 reads 2, 1 after one swap, so a
        // single converted field is enough to make the vectors differ.
        EXPECT_EQ(payloads.before != payloads.after, row.converted);
    }
    Payload::forceByteSwapForTests(false);
}

} // namespace
