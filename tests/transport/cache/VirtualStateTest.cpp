/*
 * Checks the virtual state: writes to a controller are held back, and their effect is worked into
 * the recorded replies so that later reads already show it. A test usually records a sense reply,
 * sends a write, and reads the reply back while making sure that no request left the cache.
 * Deferred writes wait under their key until a commit sends them or a rollback discards them. Both
 * the virtual state option and an enabled handle are needed, which switchOn(true) provides.
 * Checkpoints stack up, and a rollback takes off the newest one.
 */
#include "CacheScene.h"

#include "transport/cache/CacheStatus.h"
#include "transport/cache/CachedOstrelVirtualState.h"
#include "transport/cache/LogicalDriveConfigurationSimulation.h"

namespace CacheTest {
namespace {

using VirtualStateTest = CacheScene;

// Stores the value with its low byte first: 3200 is 0x0C80, so four bytes at offset 74 become 80
// 0C 00 00. The at() call throws if the field would run past the end.
void put(Bytes &bytes, std::size_t offset, uint64_t value, std::size_t size)
{
    for (std::size_t i = 0; i < size; ++i, value >>= 8)
        bytes.at(offset + i) = static_cast<uint8_t>(value);
}

// Records the sense reply under its key, as a read by the caller would.
void record(void *handle, uint8_t opcode, const Bytes &reply, uint32_t parameter = 0, uint16_t index = 0)
{
    CacheScene::scriptBmic(opcode, reply);
    const Answer answer = CacheScene::bmic(
        handle, {.opcode = opcode, .parameter = parameter, .index = index, .dataLength = uint32_t(reply.size())});
    // A fatal failure leaves just this helper; the calling test goes on.
    ASSERT_EQ(answer.status, 0u);
}

// Reads a reply and checks that it cost no control request. It clears the request log first, so a
// test that counts its own requests has to do so before calling this.
Bytes cached(void *handle, uint8_t opcode, uint32_t length, uint32_t parameter = 0, uint16_t index = 0)
{
    OstrelSim::clearRequestLog();
    const Answer answer =
        CacheScene::bmic(handle, {.opcode = opcode, .parameter = parameter, .index = index, .dataLength = length});
    EXPECT_EQ(CacheScene::controlRequests(), 0u) << "served from the cache";
    return answer.data;
}

// An empty payload is sent with no data direction. The tag is derived from the opcode, 0x5A5A0063
// for 0x63 for example, so that the commit test can recognise each write when it is replayed.
uint32_t write(void *handle, uint8_t opcode, const Bytes &payload, uint32_t parameter = 0, uint16_t index = 0,
               uint32_t flags = 0)
{
    const uint32_t direction = payload.empty() ? OSTREL_DIRECTION_NONE : OSTREL_DIRECTION_OUT;
    return CacheScene::bmic(handle, {.opcode = opcode,
                                     .parameter = parameter,
                                     .index = index,
                                     .dataLength = uint32_t(payload.size()),
                                     .tag = 0x5A5A0000u + opcode,
                                     .direction = direction,
                                     .flags = flags,
                                     .payload = payload})
        .status;
}

uint16_t pending(void *handle)
{
    // Starts at 7, which is neither answer, so a query that left the flag untouched would be
    // noticed.
    uint16_t flag = 7;
    EXPECT_EQ(CachedOstrelHasPendingWrites(handle, &flag), OSTREL_STATUS_SUCCESS);
    return flag;
}

TEST_F(VirtualStateTest, EachSimulatedWriteEditsTheRecordedReplyOfItsSenseCommand)
{
    // One run of reply bytes taken from the payload, or zeroed.
    struct Patch {
        std::size_t offset;
        std::size_t payloadOffset; // SIZE_MAX: the byte becomes 0
        std::size_t size;
    };
    struct Case {
        const char *name;
        uint8_t writeOpcode;
        uint8_t senseOpcode;
        uint32_t replyLength;
        uint32_t payloadLength;
        uint32_t parameter; // of the write; controller commands are kept and read back under 0
        // True when the write's parameter is also the key of the sense reply; false when the reply
        // is kept under 0.
        bool logicalDriveKey;
        // True when the payload becomes the new reply as a whole; false when just the patches
        // change the recorded one.
        bool whole;
        std::vector<Patch> patches;
    };
    // The label write, for example, puts payload bytes 0 to 3 at 26 to 29 and bytes 4 to 67 at 30
    // to 93 of the 0x10 reply. The two writes without a payload clear byte 0 of the 0x12 reply.
    const Case cases[] = {
        {"write logical drive", 0x30, 0x20, 512, 512, 5, true, true, {}},
        {"controller parameters", 0x63, 0x64, 512, 512, 9, false, true, {}},
        {"redundant parameters", 0x81, 0x82, 512, 512, 9, false, true, {}},
        {"server name", 0xD6, 0xD7, 512, 512, 9, false, true, {}},
        {"bypass volume state", 0x52, 0x12, 1536, 0, 3, true, false, {{0, SIZE_MAX, 1}}},
        {"accept media exchange", 0xE0, 0x12, 1536, 0, 3, true, false, {{0, SIZE_MAX, 1}}},
        {"label", 0x57, 0x10, 512, 512, 2, true, false, {{26, 0, 4}, {30, 4, 64}}},
        {"surface analysis delay", 0x60, 0x70, 1536, 2, 9, false, false, {{100, 0, 2}}},
        {"MNP delay", 0x62, 0x72, 512, 2, 9, false, false, {{4, 0, 2}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        options({kOff, kOff, kOff, kOff});
        switchOn(true);
        void *controller = controllers().at(0);
        // With parameter 9 and no logical drive key, the write goes out with 9 but the reply is
        // recorded and read back under 0.
        const uint32_t readParameter = c.logicalDriveKey ? c.parameter : 0;
        const Bytes recorded = counting(c.replyLength, 1);
        const Bytes payload = counting(c.payloadLength, 200);
        record(controller, c.senseOpcode, recorded, readParameter);
        OstrelSim::clearRequestLog();
        EXPECT_EQ(write(controller, c.writeOpcode, payload, c.parameter), OSTREL_STATUS_SUCCESS);
        EXPECT_EQ(controlRequests(), 0u) << "deferred";
        EXPECT_EQ(pending(controller), 1);

        // Builds the expected reply apart from the cache: either the payload, or the recorded
        // bytes with the patches laid over them.
        Bytes expected = c.whole ? payload : recorded;
        for (const Patch &patch : c.patches) {
            for (std::size_t i = 0; i < patch.size; ++i)
                expected[patch.offset + i] = patch.payloadOffset == SIZE_MAX ? 0 : payload[patch.payloadOffset + i];
        }
        EXPECT_EQ(cached(controller, c.senseOpcode, c.replyLength, readParameter), expected);
    }
}

TEST_F(VirtualStateTest, JoinSplitAndSetConfigurationCountAsDoneWithoutRecording)
{
    switchOn(true);
    void *controller = controllers().at(0);
    // Success here means neither sent nor deferred: nothing is pending afterwards and the library
    // sees no control request.
    for (uint8_t opcode : {0x51, 0x5E}) {
        SCOPED_TRACE(opcode);
        EXPECT_EQ(write(controller, opcode, counting(512, 0), 1), OSTREL_STATUS_SUCCESS);
        EXPECT_EQ(pending(controller), 0);
    }
    EXPECT_TRUE(calls(OstrelSim::Function::ControlObject).empty());
}

TEST_F(VirtualStateTest, ACacheConfigurationWriteSetsTheRatiosRoundedToFive)
{
    struct Case {
        const char *name;
        uint16_t read;
        uint16_t write;
        uint16_t total;
        uint8_t shift;
        uint8_t readPercent;
        uint8_t writePercent;
    };
    // The percentage is cut to a whole number before it is rounded to a multiple of five. 1 of 3
    // is 33 and becomes 35, 2 of 3 is 66 and becomes 65; 1 of 8 is 12 and becomes 10, 7 of 8 is 87
    // and becomes 85. The two results need not add up to 100.
    const Case cases[] = {
        {"quarter and three quarters", 1, 3, 4, 0, 25, 75},    {"33 up to 35, 66 down to 65", 1, 2, 3, 0, 35, 65},
        {"12 down to 10, 87 down to 85", 1, 7, 8, 0, 10, 85},  {"shifted alike", 1, 3, 4, 3, 25, 75},
        {"the shift is taken modulo 32", 1, 3, 4, 33, 25, 75}, {"no memory: nothing simulated", 1, 3, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        options({kOff, kOff, kOff, kOff});
        switchOn(true);
        void *controller = controllers().at(0);
        const Bytes recorded = counting(512, 1);
        record(controller, 0xC1, recorded);
        Bytes payload(512, 0);
        // The write carries the read size at 4, the write size at 6 and the total at 38, as 16-bit
        // values, with the shift in byte 217.
        put(payload, 4, c.read, 2);
        put(payload, 6, c.write, 2);
        put(payload, 38, c.total, 2);
        payload[217] = c.shift;

        Answer answer = bmic(controller, {.opcode = 0xC0, .direction = OSTREL_DIRECTION_OUT, .payload = payload});
        EXPECT_EQ(answer.status, OSTREL_STATUS_SUCCESS);
        // The percentages are written into the buffer that the caller passed in, not just into the
        // cached reply.
        EXPECT_EQ(answer.data[224], c.readPercent) << "the caller's payload";
        EXPECT_EQ(answer.data[225], c.writePercent);
        // With a total of 0 there is nothing to divide by, and the recorded reply stays. Otherwise
        // the edited payload replaces it whole.
        EXPECT_EQ(cached(controller, 0xC1, 512), c.total == 0 ? recorded : answer.data);
    }
}

TEST_F(VirtualStateTest, DataDrivesFollowTheFaultToleranceMode)
{
    struct Case {
        uint16_t mode;
        uint16_t drives;
        uint16_t distribution;
        uint16_t parityGroups;
        // Empty where no count can be given, as in modes 3 and 5 without parity groups.
        std::optional<uint16_t> data;
    };
    // All cases have 6 drives. Modes 0 and 9 count all of them, mode 1 one fewer and mode 2 half.
    // In modes 3 and 5 the distribution matters too: in mode 3 the value 2 gives 5 even with no
    // parity groups, while 0 needs a group count.
    const Case cases[] = {
        {0, 6, 0, 3, 6}, {1, 6, 0, 3, 5},
        {2, 6, 0, 3, 3}, {3, 6, 0, 3, 4},
        {3, 6, 2, 0, 5}, {3, 6, 0, 0, std::nullopt},
        {4, 6, 0, 3, 2}, {5, 6, 0, 3, 2},
        {5, 6, 2, 3, 4}, {5, 6, 1, 0, std::nullopt},
        {9, 6, 0, 3, 6},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " distribution " << c.distribution << " groups "
                                        << c.parityGroups);
        EXPECT_EQ(CachedOstrelDataDriveCount(c.mode, c.drives, c.distribution, c.parityGroups), c.data);
    }
}

TEST_F(VirtualStateTest, AConfigurationChangeRecomputesTheGeometryAndMarksTheDrivesWhoseRoleChanged)
{
    struct Case {
        const char *name;
        uint16_t stripe;
        bool simulated;
    };
    const Case cases[] = {
        {"simulated", 16, true},
        {"stripe size 0: nothing simulated", 0, false},
    };
    // The parameter of the 0x54 write, and so the key of the 0x50 and 0x10 replies it edits.
    constexpr uint32_t kDrive = 3;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        options({kOff, kOff, kOff, kOff});
        switchOn(true);
        void *controller = controllers().at(0);
        Bytes old(512, 0);
        // Byte 98 starts the bitmap of data drives and byte 114 that of spares, with drive 0 in
        // the lowest bit. Between the old and the new configuration drive 0 loses its role, drives
        // 1 and 2 gain one, and drive 3 has none in either.
        old[98] = 0x01; // drive 0 holds data
        Bytes change(512, 0);
        change[98] = 0x02;  // drive 1 holds data
        change[114] = 0x04; // drive 2 is a spare
        // The geometry: 100 cylinders at 30, 4 heads at 32 and 8 sectors at 44, which makes 3200
        // blocks.
        put(change, 30, 100, 2);
        change[32] = 4;
        change[44] = 8;
        // Fault tolerance mode 1 at 12 and 3 drives at 10: mode 1 counts one drive fewer as data,
        // hence the 2 data drives in the sum below.
        put(change, 12, 1, 2);
        put(change, 10, 3, 2);
        put(change, 50, c.stripe, 2);
        const Bytes identify = counting(512, 1);
        record(controller, 0x50, old, kDrive);
        record(controller, 0x10, identify, kDrive);
        for (uint32_t drive = 0; drive < 4; ++drive) {
            Bytes physical(512, 0);
            // Both role bits, 0x20 and 0x40, start out set beside 0x01, so the test can see which
            // of them the change takes away.
            physical[104] = 0x61;
            // The physical drive number sits in the top byte of the parameter, so drive 3 is kept
            // under 0x03000000.
            record(controller, 0x15, physical, drive << 24);
        }

        Answer answer = bmic(controller, {.opcode = 0x54,
                                          .parameter = kDrive,
                                          .dataLength = 512,
                                          .direction = OSTREL_DIRECTION_OUT,
                                          .payload = change});
        EXPECT_EQ(answer.status, OSTREL_STATUS_SUCCESS);
        Bytes expected = change;
        put(expected, 74, 3200, 4); // 4 heads x 8 sectors x 100 cylinders
        put(expected, 78, 1600, 4); // 16 x 3200 / (16 x 2 data drives)
        // With a stripe size of 0 the caller gets its payload back unedited, and the checks below
        // expect the recorded replies unchanged.
        EXPECT_EQ(answer.data, c.simulated ? expected : change) << "the caller's payload";
        EXPECT_EQ(cached(controller, 0x50, 512, kDrive), c.simulated ? expected : old);

        Bytes identified = identify;
        // The identify reply follows the new configuration: the block count goes to 2, the 16
        // geometry bytes from 30 on move to 6, byte 22 becomes 1 and the eight bytes at 94 are
        // cleared.
        if (c.simulated) {
            put(identified, 2, 3200, 4);
            std::copy_n(expected.begin() + 30, 16, identified.begin() + 6);
            identified[22] = 1;
            put(identified, 94, 0, 8);
        }
        EXPECT_EQ(cached(controller, 0x10, 512, kDrive), identified);
        // Drive 0 no longer belongs and loses both role bits. Drive 1, now data, ends with 0x20;
        // drive 2, now a spare, ends with 0x40. Drive 3 did not change its role, so its byte keeps
        // the recorded 0x61.
        const uint8_t flags[] = {0x01, 0x21, 0x41, 0x61};
        for (uint32_t drive = 0; drive < 4; ++drive) {
            SCOPED_TRACE(drive);
            EXPECT_EQ(cached(controller, 0x15, 512, drive << 24)[104], c.simulated ? flags[drive] : 0x61);
        }
    }
}

TEST_F(VirtualStateTest, OtherWritesPassOnlyWhenAllowedAndNothingIsPending)
{
    struct Case {
        const char *name;
        bool pendingFirst;
        uint8_t opcode;
        uint32_t flags;
        uint32_t status;
        std::size_t sent;
    };
    // The reset goes to the library at once, but not past a waiting write. An unknown write is
    // refused even with nothing waiting. Flag 1 sends even 0x63, which would otherwise be
    // deferred.
    const Case cases[] = {
        {"soft reset, nothing pending", false, 0x40, 0, OSTREL_STATUS_SUCCESS, 1},
        {"soft reset while a write is pending", true, 0x40, 0, CACHE_STATUS_REFUSED, 0},
        {"a write the cache does not know", false, 0x90, 0, CACHE_STATUS_REFUSED, 0},
        {"flag 1 passes whatever is pending", true, 0x63, 1, OSTREL_STATUS_SUCCESS, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        options({kOff, kOff, kOff, kOff});
        switchOn(true);
        void *controller = controllers().at(0);
        if (c.pendingFirst)
            write(controller, 0x62, {1, 0});
        OstrelSim::clearRequestLog();
        // The cases without a flag send no payload; the flagged one carries 512 bytes.
        EXPECT_EQ(write(controller, c.opcode, c.flags == 0 ? Bytes{} : counting(512, 0), 0, 0, c.flags), c.status);
        EXPECT_EQ(controlRequests(), c.sent);
    }
}

TEST_F(VirtualStateTest, ThePendingWritesQueryAnswersFromTheHandlesOwnState)
{
    uint16_t flag = 0;
    EXPECT_EQ(CachedOstrelHasPendingWrites(nullptr, &flag), CACHE_STATUS_NO_STATE);
    switchOn(false);
    void *controller = controllers().at(0);
    EXPECT_EQ(CachedOstrelHasPendingWrites(controller, &flag), CACHE_STATUS_REFUSED) << "virtual state off";
    // The missing pointer is reported although virtual state is still off, so the argument is
    // checked before the option.
    EXPECT_EQ(CachedOstrelHasPendingWrites(controller, nullptr), CACHE_STATUS_MISSING_ARGUMENT);
    // Turns on virtual state alone. The cache switch does not change, so the controller's state
    // and handle stay usable.
    options({kAsk, kOn, kAsk, kAsk});
    void *drive = children(controller, OSTREL_CLASS_LOGICAL_DRIVE).at(0);
    write(drive, 0x62, {1, 0});
    EXPECT_EQ(pending(drive), 1);
    EXPECT_EQ(pending(controller), 0) << "a descendant's writes do not count";
}

TEST_F(VirtualStateTest, ACommitReplaysTheDeferredWritesInKeyOrderUntilOneFails)
{
    struct Case {
        const char *name;
        std::optional<uint8_t> failing;
        std::vector<uint8_t> sent;
        uint32_t status;
    };
    const Case cases[] = {
        {"all sent", std::nullopt, {0x60, 0x62, 0x63}, OSTREL_STATUS_SUCCESS},
        {"the second fails", 0x62, {0x60, 0x62}, OSTREL_STATUS_NOT_READY},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        options({kOff, kOff, kOff, kOff});
        switchOn(true);
        void *controller = controllers().at(0);
        // The default request reads the controller parameters, which the 0x63 write below
        // replaces.
        const Bytes parameters = bmic(controller, {}).data;
        Bytes changed = parameters;
        changed[0] ^= 0xFF;
        // Issued as 0x63, 0x62, 0x60 and 0x62 again. The commit sends them as 0x60, 0x62, 0x63,
        // and the second 0x62 has taken the place of the first.
        write(controller, 0x63, changed);
        write(controller, 0x62, {5, 0});
        write(controller, 0x60, {7, 0});
        write(controller, 0x62, {6, 0});
        if (c.failing) {
            OstrelSim::Fault fault;
            fault.match.code = *c.failing;
            fault.libraryStatus = OSTREL_STATUS_NOT_READY;
            OstrelSim::injectFault(fault);
        }
        OstrelSim::clearRequestLog();
        EXPECT_EQ(CachedOstrelCommitWrites(controller), c.status);

        std::vector<uint8_t> sent;
        for (const OstrelSim::LogEntry &entry : calls(OstrelSim::Function::ControlObject)) {
            sent.push_back(entry.opcode);
            EXPECT_EQ(entry.direction, OSTREL_DIRECTION_OUT);
            EXPECT_EQ(entry.tag, 0x5A5A0000u + entry.opcode);
            EXPECT_EQ(entry.length, sizeof(OSTREL_BMIC_REQUEST));
            EXPECT_EQ(entry.senseLength, 32u);
        }
        EXPECT_EQ(sent, c.sent);
        // Nothing stays pending even when a write failed: the ones behind it are dropped and not
        // kept for another commit. The contents are emptied too, so the next read has to ask the
        // controller.
        EXPECT_EQ(pending(controller), 0);
        EXPECT_EQ(ask(controller).contents, kOff);
        OstrelSim::clearFaults();
        // In the failing case 0x63 came after the write that failed and was never sent, so the
        // controller still holds its old parameters.
        EXPECT_EQ(bmic(controller, {}).data, c.failing ? parameters : changed) << "what the controller now holds";
    }
}

TEST_F(VirtualStateTest, LaterWritesOfOneKeyReplaceThePendingOne)
{
    struct Case {
        const char *name;
        uint32_t secondDrive;
        std::size_t sent;
    };
    const Case cases[] = {{"same drive", 1, 1}, {"two drives", 2, 2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        options({kOff, kOff, kOff, kOff});
        switchOn(true);
        void *controller = controllers().at(0);
        write(controller, 0x57, counting(512, 0), 1);
        // The parameter is part of the key: the same drive replaces the pending label, another
        // drive adds a second write.
        write(controller, 0x57, counting(512, 9), c.secondDrive);
        OstrelSim::clearRequestLog();
        CachedOstrelCommitWrites(controller);
        EXPECT_EQ(controlRequests(), c.sent);
    }
}

TEST_F(VirtualStateTest, ARollbackRestoresTheCachesAsTheCheckpointSawThem)
{
    switchOn(true);
    void *controller = controllers().at(0);
    void *drive = children(controller, OSTREL_CLASS_LOGICAL_DRIVE).at(0);
    // This read also records the reply that the checkpoints save and the rollback has to bring
    // back.
    const Bytes original = bmic(controller, {}).data;
    uint32_t depth = 9;
    EXPECT_EQ(CachedOstrelRollback(controller), CACHE_STATUS_NOTHING_TO_DO);
    // Two checkpoints, so that one rollback can be seen to take off the newest and leave a depth
    // of 1.
    EXPECT_EQ(CachedOstrelCheckpoint(controller), OSTREL_STATUS_SUCCESS);
    EXPECT_EQ(CachedOstrelCheckpoint(controller), OSTREL_STATUS_SUCCESS);
    EXPECT_EQ(CachedOstrelCheckpointDepth(drive, &depth), OSTREL_STATUS_SUCCESS);
    EXPECT_EQ(depth, 2u) << "saved with its controller";

    Bytes changed = original;
    changed[0] ^= 0xFF;
    write(controller, 0x63, changed);
    EXPECT_EQ(cached(controller, 0x64, 512), changed);
    // Undoes both halves of the write: the edited reply and the deferred request itself.
    EXPECT_EQ(CachedOstrelRollback(controller), OSTREL_STATUS_SUCCESS);
    EXPECT_EQ(pending(controller), 0);
    EXPECT_EQ(cached(controller, 0x64, 512), original);
    EXPECT_EQ(CachedOstrelCheckpointDepth(controller, &depth), OSTREL_STATUS_SUCCESS);
    EXPECT_EQ(depth, 1u);
    EXPECT_EQ(CachedOstrelCheckpointDepth(drive, &depth), OSTREL_STATUS_SUCCESS);
    EXPECT_EQ(depth, 1u);
}

TEST_F(VirtualStateTest, CheckpointsNeedAStateAndAnEnabledHandle)
{
    uint32_t depth = 0;
    EXPECT_EQ(CachedOstrelCheckpoint(nullptr), CACHE_STATUS_NO_STATE);
    EXPECT_EQ(CachedOstrelRollback(nullptr), CACHE_STATUS_NO_STATE);
    EXPECT_EQ(CachedOstrelCheckpointDepth(nullptr, &depth), CACHE_STATUS_NO_STATE);
    // Virtual state on, but new objects start disabled. The controller then has a state, which is
    // why the answer below is nothing to do and not a missing state.
    switchOn(true, false, true);
    void *controller = controllers().at(0);
    EXPECT_EQ(CachedOstrelCheckpoint(controller), CACHE_STATUS_NOTHING_TO_DO);
    EXPECT_EQ(CachedOstrelCheckpointDepth(controller, nullptr), CACHE_STATUS_MISSING_ARGUMENT);
    // The depth can be asked of a disabled handle as well, and the refused checkpoint was not
    // counted.
    EXPECT_EQ(CachedOstrelCheckpointDepth(controller, &depth), OSTREL_STATUS_SUCCESS);
    EXPECT_EQ(depth, 0u);
}

} // namespace
} // namespace CacheTest
