/*
 * Checks when the command cache answers a control request itself, when it passes the request on,
 * and what it records, refreshes or drops. The usual path is to switch the cache on, fetch the
 * handles, send a first request that fills the cache, clear the simulator's log and repeat the
 * read: no logged control request then means that the cache answered. Table cases turn the cache
 * off and on again before they start, because their expectations count on no entry being left from
 * the case before.
 */
#include "CacheScene.h"

#include "transport/cache/CachedOstrelControlObject.h"

namespace CacheTest {
namespace {

using CacheDispatchTest = CacheScene;

TEST_F(CacheDispatchTest, ABmicReadIsServedOnlyForItsOwnKeyTagAndSenseLengthAndNoLongerThanRecorded)
{
    struct Case {
        const char *name;
        BmicCall second;
        bool served;
    };
    // Each row changes one field of the default call, which is opcode 0x64 with 512 data bytes and
    // 32 sense bytes. A miss can therefore be put down to that field alone.
    const Case cases[] = {
        {"same request", {}, true},
        {"another parameter", {.parameter = 1}, false},
        {"another index", {.index = 1}, false},
        {"another opcode", {.opcode = 0x11}, false},
        {"another tag", {.tag = 7}, false},
        {"another sense length", {.senseLength = 18}, false},
        {"longer than recorded", {.dataLength = 1024}, false},
        {"flag 1 sends anyway", {.flags = 1}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        options({kOff, kOff, kOff, kOff});
        switchOn();
        void *controller = controllers().at(0);
        const Answer first = bmic(controller, {});
        ASSERT_EQ(first.status, 0u);
        // The first read has reached the library and is in the log, so it is cleared here to count
        // the second read by itself.
        OstrelSim::clearRequestLog();
        const Answer second = bmic(controller, c.second);
        EXPECT_EQ(controlRequests(), c.served ? 0u : 1u);
        if (c.served) {
            // A served read has to look like the first one in its outputs too, not just in its
            // data.
            EXPECT_EQ(second.data, first.data);
            EXPECT_EQ(second.sense, first.sense);
            EXPECT_EQ(second.senseLength, first.senseLength);
            EXPECT_EQ(second.commandStatus, first.commandStatus);
        }
    }
}

TEST_F(CacheDispatchTest, AShorterBmicReadGetsTheFirstBytesNoSenseAndCommandStatusThree)
{
    switchOn();
    void *controller = controllers().at(0);
    scriptBmic(0x64, counting(512, 1));
    ASSERT_EQ(bmic(controller, {}).status, 0u);
    OstrelSim::clearRequestLog();
    // Asks for 16 of the 512 recorded bytes. The cache serves it without a request but marks the
    // difference by command status 3. The sense buffer starts out filled with 0xEE, so the
    // expected zeros show that it was written and not merely left alone.
    const Answer shorter = bmic(controller, {.dataLength = 16});
    EXPECT_EQ(controlRequests(), 0u);
    EXPECT_EQ(shorter.data, counting(16, 1));
    EXPECT_EQ(shorter.sense, Bytes(32, 0));
    EXPECT_EQ(shorter.scsiStatus, 0);
    EXPECT_EQ(shorter.commandStatus, 3);
}

TEST_F(CacheDispatchTest, FlagsDecideWhetherAReadIsRecorded)
{
    struct Case {
        const char *name;
        bool enabled;
        uint32_t firstFlags;
        // How many requests the plain read after the first one causes: 0 when the first was
        // recorded, 1 when it was not.
        std::size_t thirdSends;
    };
    const Case cases[] = {
        {"recorded", true, 0, 0},
        {"flag 2: not recorded", true, 2, 1},
        {"flag 1: sent and recorded", true, 1, 0},
        {"flag 4 without an entry: not recorded", true, 4, 1},
        {"disabled handle: not recorded", false, 0, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        options({kOff, kOff, kOff, kOff});
        // The second argument decides whether handles opened from now on are enabled, so it has to
        // be set before controllers() opens them.
        switchOn(false, c.enabled, false);
        void *controller = controllers().at(0);
        OstrelSim::clearRequestLog();
        bmic(controller, {.flags = c.firstFlags});
        // The first read goes out in every case, whether or not its reply is then recorded.
        EXPECT_EQ(controlRequests(), 1u);
        OstrelSim::clearRequestLog();
        bmic(controller, {});
        EXPECT_EQ(controlRequests(), c.thirdSends);
    }
}

TEST_F(CacheDispatchTest, ARefreshCopiesOnlyTheVolatileFieldsOfTheRecordedReply)
{
    struct Case {
        const char *name;
        uint8_t opcode;
        uint32_t freshLength;
        std::vector<std::pair<std::size_t, std::size_t>> refreshed; // offset, size
    };
    // The ranges are the bytes expected to change in the recorded reply: for opcode 0x12, bytes
    // 421 to 424 and 988 to 995. For opcode 0x70 the whole reply is taken over, but only if the
    // fresh one has the recorded length; 1024 bytes against 1536 change nothing.
    const Case cases[] = {
        {"logical-drive status: recovery counters", 0x12, 1536, {{421, 4}, {988, 8}}},
        {"MNP status: drive and timer", 0x72, 512, {{0, 4}}},
        {"surface status: the whole reply", 0x70, 1536, {{0, 1536}}},
        {"surface status of another length: nothing", 0x70, 1024, {}},
        {"another opcode: nothing", 0x64, 512, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        options({kOff, kOff, kOff, kOff});
        switchOn();
        void *controller = controllers().at(0);
        const uint32_t length = c.opcode == 0x64 || c.opcode == 0x72 ? 512 : 1536;
        // The two patterns differ by 100 at each offset, so a byte copied by mistake, or one not
        // copied, shows up. At offset 421 the recorded byte is 165 and the fresh one is 9, as both
        // wrap at 256.
        const Bytes recorded = counting(length, 0);
        const Bytes fresh = counting(c.freshLength, 100);
        scriptBmic(c.opcode, recorded);
        ASSERT_EQ(bmic(controller, {.opcode = c.opcode, .dataLength = length}).status, 0u);
        scriptBmic(c.opcode, fresh);
        // Flags 5 joins 1, which sends despite the entry, and 4, which updates the entry in place
        // of recording anew. The plain read before it is needed, since flag 4 without an entry
        // records nothing.
        ASSERT_EQ(bmic(controller, {.opcode = c.opcode, .dataLength = c.freshLength, .flags = 5}).status, 0u);

        Bytes expected = recorded;
        for (const auto &[offset, size] : c.refreshed)
            std::copy_n(fresh.begin() + offset, size, expected.begin() + offset);
        OstrelSim::clearRequestLog();
        // Reads with the recorded length again, also where the refresh used another one, and must
        // be answered from the cache.
        EXPECT_EQ(bmic(controller, {.opcode = c.opcode, .dataLength = length}).data, expected);
        EXPECT_EQ(controlRequests(), 0u);
    }
}

TEST_F(CacheDispatchTest, AFailedReadRecordsNothingAndKeepsTheEarlierEntry)
{
    switchOn();
    void *controller = controllers().at(0);
    scriptBmic(0x64, counting(512, 1));
    bmic(controller, {});
    OstrelSim::Fault fault;
    fault.match.controlCode = OSTREL_CONTROL_BMIC;
    fault.libraryStatus = OSTREL_STATUS_NOT_READY;
    OstrelSim::injectFault(fault);
    // Flag 1 is needed here: without it the entry would answer and the request would never meet
    // the fault.
    EXPECT_EQ(bmic(controller, {.flags = 1}).status, OSTREL_STATUS_NOT_READY);
    OstrelSim::clearRequestLog();
    // The data of the first read must still be there, so a failed reading neither replaces the
    // entry nor drops it.
    EXPECT_EQ(bmic(controller, {}).data, counting(512, 1));
    EXPECT_EQ(controlRequests(), 0u);
}

TEST_F(CacheDispatchTest, AWriteEmptiesTheCacheGroupOfItsHandleFirst)
{
    struct Case {
        const char *name;
        std::size_t target; // 0 the controller, 1 an inheriting drive, 2 a drive of its own setting
        uint32_t direction;
        uint32_t flags;
        bool flushed;
    };
    const Case cases[] = {
        {"controller write", 0, OSTREL_DIRECTION_OUT, 0, true},
        {"no-data command", 0, OSTREL_DIRECTION_NONE, 0, true},
        {"inheriting drive", 1, OSTREL_DIRECTION_NONE, 0, true},
        {"drive of its own group", 2, OSTREL_DIRECTION_NONE, 0, false},
        {"flag 1: cache left alone", 0, OSTREL_DIRECTION_OUT, 1, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        options({kOff, kOff, kOff, kOff});
        switchOn();
        void *controller = controllers().at(0);
        const std::vector<void *> drives = children(controller, OSTREL_CLASS_LOGICAL_DRIVE);
        ASSERT_GE(drives.size(), 2u);
        // Giving the second drive a setting of its own takes it out of the controller's cache
        // group. The first drive keeps inheriting, so a command sent to it empties the
        // controller's entries as well.
        setEnabled(drives[1], true);
        const void *targets[] = {controller, drives[0], drives[1]};
        // Records the entry whose survival is tested, and also supplies the data that the write
        // sends back.
        const Answer recorded = bmic(controller, {});
        bmic(const_cast<void *>(targets[c.target]),
             {.opcode = 0x63, .direction = c.direction, .flags = c.flags, .payload = recorded.data});
        OstrelSim::clearRequestLog();
        bmic(controller, {});
        // One request means that the entry was gone and the read had to go to the library; none
        // means that it survived.
        EXPECT_EQ(controlRequests(), c.flushed ? 1u : 0u);
    }
}

TEST_F(CacheDispatchTest, ScsiReadsShareOneEntryWhateverTheAllocationLength)
{
    switchOn();
    void *controller = controllers().at(0);
    // Byte 4 of this INQUIRY command is the allocation length. It is 96 here and 36 in the second
    // call, and the cache has to disregard that difference to find the entry. The shorter read
    // then gets the first 36 bytes and command status 3.
    const Answer longer = scsi(controller, {.cdb = {0x12, 0, 0, 0, 96, 0}, .dataLength = 96});
    ASSERT_EQ(longer.status, 0u);
    OstrelSim::clearRequestLog();
    const Answer shorter = scsi(controller, {.cdb = {0x12, 0, 0, 0, 36, 0}, .dataLength = 36});
    EXPECT_EQ(controlRequests(), 0u);
    EXPECT_EQ(shorter.data, Bytes(longer.data.begin(), longer.data.begin() + 36));
    EXPECT_EQ(shorter.commandStatus, 3);

    // Setting byte 1 and the page code 0x80 asks for other data, so these bytes must take part in
    // the key even though the length does not.
    scsi(controller, {.cdb = {0x12, 1, 0x80, 0, 96, 0}, .dataLength = 96});
    EXPECT_EQ(controlRequests(), 1u) << "another page is another key";
}

TEST_F(CacheDispatchTest, ScsiDirectionsDecideWhetherTheCacheIsFlushed)
{
    struct Case {
        const char *name;
        uint32_t direction;
        bool flushed;
    };
    // The command sent is the same all-zero CDB in each row, so the direction alone decides. The
    // two controller directions leave the recorded inquiry in place.
    const Case cases[] = {
        {"data out", OSTREL_DIRECTION_OUT, true},
        {"no data", OSTREL_DIRECTION_NONE, true},
        {"controller data out", OSTREL_DIRECTION_CONTROLLER_OUT, false},
        {"controller no data", OSTREL_DIRECTION_CONTROLLER_NONE, false},
    };
    const ScsiCall inquiry{.cdb = {0x12, 0, 0, 0, 36, 0}, .dataLength = 36};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        options({kOff, kOff, kOff, kOff});
        switchOn();
        void *controller = controllers().at(0);
        scsi(controller, inquiry);
        scsi(controller, {.cdb = {0, 0, 0, 0, 0, 0}, .direction = c.direction});
        OstrelSim::clearRequestLog();
        scsi(controller, inquiry);
        EXPECT_EQ(controlRequests(), c.flushed ? 1u : 0u);
    }
}

TEST_F(CacheDispatchTest, PassThroughAndMalformedRecordsGoToTheLibraryUntouched)
{
    switchOn();
    void *controller = controllers().at(0);
    // Leaves a recorded entry for opcode 0x64 in the cache, so the short record below is tried
    // while its opcode is already known.
    bmic(controller, {});
    OstrelSim::clearRequestLog();

    OSTREL_BMIC_REQUEST record{};
    record.opcode = 0x64;
    // Too short for the BMIC record. The cache has to hand it on with this length, and the invalid
    // parameter status comes back to the caller.
    uint32_t shortLength = 10;
    EXPECT_EQ(
        CachedOstrelControlObject(controller, OSTREL_CONTROL_BMIC, OSTREL_DIRECTION_IN, 0, &record, &shortLength, 0, 0),
        OSTREL_STATUS_INVALID_PARAMETER);
    OSTREL_PASSTHRU_REQUEST passThrough{};
    uint32_t length = sizeof passThrough;
    CachedOstrelControlObject(controller, OSTREL_CONTROL_PASSTHRU, OSTREL_DIRECTION_IN, 0, &passThrough, &length, 0, 0);
    const std::vector<OstrelSim::LogEntry> sent = calls(OstrelSim::Function::ControlObject);
    ASSERT_EQ(sent.size(), 2u);
    // The log shows the length as the library received it: still 10, neither corrected nor refused
    // on the way. The second entry shows that the pass-through request went out as well.
    EXPECT_EQ(sent[0].length, 10u);
    EXPECT_EQ(sent[1].code, OSTREL_CONTROL_PASSTHRU);
}

} // namespace
} // namespace CacheTest
