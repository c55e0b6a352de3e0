/*
 * Checks how controller commands choose their transfer length, handle payload byte order and turn
 * a trait into a request. A sense whose opcode has no learned size goes out with its record size
 * as a probe; if the reply announces a larger total, the payload grows and the request is sent
 * again. The facet keeps the learned size, so a later command object on the same facet can ask for
 * the whole reply at once. The tests script replies, run commands and read the sent lengths from
 * the simulator's log, which is cleared between steps that are judged separately. Set and
 * no-transfer commands bypass the learned sizes.
 */
#include "CountingFacet.h"
#include "SimulatedController.h"

#include "commands/ControllerCommand.h"
#include "commands/ReadCommandTraits.h"
#include "commands/WriteCommandTraits.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using IdentifyController = SenseControllerCommand<IdentifyControllerTrait>;
constexpr uint8_t identifyOpcode = 0x11;
// Byte offset in the identify reply at which the scripted replies put their announced total
// length.
constexpr uint32_t identifyTotalLength = 196;

class ControllerCommandTest : public SimulatedControllerTest {};

TEST_F(ControllerCommandTest, TheFirstSenseOfAnOpcodeLearnsTheReplySizeOnce)
{
    // 256 MiB, a total the command refuses to allocate for; the probe's 512-byte payload stays as
    // it was.
    constexpr uint32_t refusedSize = 0x10000000;
    struct Case {
        const char *name;
        uint32_t announced;
        bool probeFails;
        std::vector<uint32_t> firstSends;
        bool firstResult;
        // Size the facet holds after the first sense; 0 means nothing was learned, so the next
        // sense starts with a probe.
        uint32_t learned;
        uint32_t payloadLength;
        std::vector<uint32_t> laterSends;
    };
    // A send uses the larger of the record size and the learned size. With 200 announced, the
    // facet learns 200, yet the payload and the later send remain at 512. With nothing announced,
    // the 512 bytes just sent become the learned size. With 1024 announced, the first command
    // sends 512 and then 1024, and the later one sends 1024 straight away.
    const Case cases[] = {
        {"larger reply: probe, then resend", 1024, false, {512, 1024}, true, 1024, 1024, {1024}},
        {"reply that fits: the probe was the send", 200, false, {512}, true, 200, 512, {512}},
        {"no total length reported", 0, false, {512}, true, 512, 512, {512}},
        {"failed probe: its failure stands and the next sense probes again", 1024, true, {512}, false, 0, 512,
         {512, 1024}},
        {"reply beyond what is accepted", refusedSize, false, {512}, false, 0, 512, {512}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        resetSimulator();
        // The fault hits one request only, so the first sense fails on its probe and the later one
        // gets the scripted reply, giving sends of 512 and 1024.
        if (c.probeFails) {
            failOnce(identifyOpcode);
        }
        // The scripted reply is 1024 bytes long in each case; what varies is the total it
        // announces.
        script(identifyOpcode, replyAnnouncing(1024, identifyTotalLength, c.announced));
        ConcreteBMICDevice controller = facet();

        IdentifyController first(0, 0);
        EXPECT_EQ(first.execute(controller), c.firstResult);
        EXPECT_EQ(sentLengths(), c.firstSends);
        EXPECT_EQ(controller.getTransferSize(identifyOpcode), c.learned);
        EXPECT_EQ(first.payload().length(), c.payloadLength);

        // Without this the first command's sends would be counted among the later ones.
        OstrelSim::clearRequestLog();
        IdentifyController later(0, 0);
        // The return value is left unchecked because the sent lengths alone show what the first
        // command left in the facet.
        later.execute(controller);
        EXPECT_EQ(sentLengths(), c.laterSends);
    }
}

TEST_F(ControllerCommandTest, SizesAreLearnedPerFacetAndPerOpcode)
{
    script(identifyOpcode, replyAnnouncing(1024, identifyTotalLength, 1024));
    // Announces no total, so this opcode needs just one send at its own record size of 1600 bytes.
    script(0x66, replyAnnouncing(1600, 704, 0));
    ConcreteBMICDevice first = facet();
    ConcreteBMICDevice second = facet();
    struct Step {
        const char *name;
        // A reference, so that what a facet learns in one step is still there in the next. The
        // steps depend on their order: the second expects a single send because the first has
        // already probed.
        BMICDevice &facet;
        std::function<bool(BMICDevice &)> run;
        std::vector<uint32_t> sends;
    };
    const auto identify = [](BMICDevice &d) { return IdentifyController(0, 0).execute(d); };
    const auto subsystem = [](BMICDevice &d) {
        return SenseControllerCommand<SenseSubsystemInformationTrait>(0, 0).execute(d);
    };
    const Step steps[] = {
        {"first facet learns", first, identify, {512, 1024}},
        {"first facet knows", first, identify, {1024}},
        {"second facet learns for itself", second, identify, {512, 1024}},
        {"another opcode learns for itself", first, subsystem, {1600}},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        OstrelSim::clearRequestLog();
        EXPECT_TRUE(step.run(step.facet));
        EXPECT_EQ(sentLengths(), step.sends);
    }
}

TEST_F(ControllerCommandTest, AGrownPayloadStartsZeroedAndHoldsTheWholeReply)
{
    // The payload grows to the announced 2048 bytes while only 1500 arrive. Index 1499 is the last
    // byte received and holds the reply's filler; from index 1500 on, the buffer must read as zero
    // and not as leftover memory.
    std::vector<uint8_t> reply = replyAnnouncing(2048, identifyTotalLength, 2048);
    reply.resize(1500); // the controller returns less than it announced
    script(identifyOpcode, reply);
    ConcreteBMICDevice controller = facet();

    IdentifyController command(0, 0);
    ASSERT_TRUE(command.execute(controller));
    const unsigned char *bytes = command.payloadData();
    ASSERT_EQ(command.payload().length(), 2048u);
    EXPECT_EQ(bytes[1499], 0xA5);
    EXPECT_EQ(bytes[1500], 0x00);
    EXPECT_EQ(bytes[2047], 0x00);
}

TEST_F(ControllerCommandTest, ARefusedReplySizeFailsAsABufferOverrun)
{
    // The largest 32-bit total. The simulator answers the probe normally, so the overrun status
    // comes from the command's own check of the announced size, made before the payload is
    // resized.
    script(identifyOpcode, replyAnnouncing(512, identifyTotalLength, 0xFFFFFFFF));
    ConcreteBMICDevice controller = facet();

    IdentifyController command(0, 0);
    EXPECT_FALSE(command.execute(controller));
    EXPECT_EQ(command.getLowLevelStatus(), OSTREL_STATUS_BUFFER_OVERRUN);
    EXPECT_EQ(command.payload().length(), 512u);
}

TEST_F(ControllerCommandTest, OnlyASenseReadsOrWritesLearnedSizes)
{
    ConcreteBMICDevice controller = facet();
    OstrelSim::scriptReply({bmic(0x98), {}, OstrelSim::kAlways});
    OstrelSim::scriptReply({bmic(0x16), {}, OstrelSim::kAlways});
    struct Case {
        const char *name;
        std::function<bool(BMICDevice &)> run;
        // Reads and writes of learned sizes added together, so an expected 0 proves that neither
        // kind of call was made.
        unsigned sizeCalls;
        uint32_t dataLength;
        // Direction as the library receives it: 1 for a sense, 2 for a set and 3 when no data
        // moves.
        uint32_t libraryDirection;
    };
    const Case cases[] = {
        {"sense without a total length",
         [](BMICDevice &d) { return SenseControllerCommand<SenseControllerParametersTrait>(0, 0).execute(d); }, 2, 512,
         1},
        {"set of a caller's payload of any length",
         [](BMICDevice &d) {
             const Common::copy_ptr<_MAINTENANCE_OPERATION> payload(new unsigned char[600](), 600);
             return SetControllerCommand<SetMaintenanceTrait>(payload, 0, 0).execute(d);
         },
         0, 600, 2},
        {"no transfer",
         [](BMICDevice &d) { return NoTransferControllerCommand<PauseBackgroundActivityTrait>(1, 0).execute(d); }, 0, 0,
         3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OstrelSim::clearRequestLog();
        // A new wrapper per case starts the counters at zero, while the requests still go through
        // the same facet.
        CountingFacet counting(controller);
        EXPECT_TRUE(c.run(counting));
        EXPECT_EQ(counting.sizeReads + counting.sizeWrites, c.sizeCalls);
        const auto requests = bmicRequests();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].dataLength, c.dataLength);
        EXPECT_EQ(requests[0].direction, c.libraryDirection);
    }
}

// A trait as another subsystem writes its own, without the catalogues' helper.
struct CollectPieceTrait {
    using PayloadType = _COLLECT_BUFFER_PAYLOAD;
    static constexpr uint8_t opcode = 0xD2;
    // Zero marks a payload without a total length field.
    static constexpr uint32_t totalLengthOffset = 0;
    static void convertByteOrder(void *, bool) { ++conversions; }
    // Counts calls of the conversion hook. Nothing sets it back to zero, so another test using
    // this trait would upset the expected count.
    static inline int conversions = 0;
};

TEST_F(ControllerCommandTest, ATraitDeclaredElsewhereSendsTheCallersBytesAsTheyAre)
{
    // Fails at compile time if the hand-written trait lacks something the command templates
    // require.
    static_assert(BmicTrait<CollectPieceTrait>);
    OstrelSim::scriptReply({bmic(CollectPieceTrait::opcode), {}, OstrelSim::kAlways});
    ConcreteBMICDevice controller = facet();
    const Common::copy_ptr<_COLLECT_BUFFER_PAYLOAD> piece(new unsigned char[100](), 100);

    SetControllerCommand<CollectPieceTrait> command(piece, 0x0201, 0);
    EXPECT_TRUE(command.execute(controller));
    const auto requests = bmicRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].parameter, 0x0201u);
    EXPECT_EQ(requests[0].dataLength, 100u);
    EXPECT_EQ(CollectPieceTrait::conversions, 0) << "no hook reaches past a short payload";
}

TEST_F(ControllerCommandTest, SensePayloadsArriveInHostOrderAndSetPayloadsLeaveInControllerOrder)
{
    // The converters do nothing on this host unless forced to swap as on a big-endian one.
    Payload::forceByteSwapForTests(true);
    std::vector<uint8_t> reply(512, 0);
    reply[0] = 0x01; // dwDuration of MAINTENANCE_OPERATION, little-endian 1
    script(0x17, reply);
    OstrelSim::scriptReply({bmic(0x16), {}, OstrelSim::kAlways});
    ConcreteBMICDevice controller = facet();

    SenseControllerCommand<SenseMaintenanceTrait> sense(0, 0);
    ASSERT_TRUE(sense.execute(controller));
    // The value 1 arrives as bytes 01 00 00 00, and one swap makes them 00 00 00 01, which puts
    // the 01 at index 3. A second swap would move it back to index 0.
    EXPECT_EQ(sense.payloadData()[3], 0x01) << "converted once after the transfer";

    // A default-made copy_ptr already holds a record, so its fields can be set directly.
    Common::copy_ptr<_MAINTENANCE_OPERATION> edited;
    edited->dwElapsed = 0x11223344;
    SetControllerCommand<SetMaintenanceTrait> set(edited, 0, 0);
    ASSERT_TRUE(set.execute(controller));
    // One swap turns 0x11223344 into 0x44332211; an even number of swaps would show the original
    // value again.
    EXPECT_EQ(static_cast<uint32_t>(set.payload()->dwElapsed), 0x44332211u)
        << "converted once before the first attempt and left so";
    EXPECT_EQ(static_cast<uint32_t>(edited->dwElapsed), 0x11223344u) << "the caller's copy stays";
    Payload::forceByteSwapForTests(false);
}

} // namespace
