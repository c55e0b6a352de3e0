/*
 * Runs the flash workers against simulated processors and compares what was sent, what the result
 * says and which revision runs afterwards. A worker goes through three steps in a fixed order: its
 * call operator downloads the image, reset activates it, and rediscover searches for the processor
 * again. Each step depends on how the earlier ones ended, and all of them report through the one
 * result. Faults are set up between the steps to make a chosen one fail. The simulator's request
 * log and processor state serve as the evidence.
 */
#include "FlashScene.h"

#include "tests/support/DiscoveryScene.h"

#include "operations/common/SEPVocabulary.h"
#include "operations/flash/FlashVocabulary.h"

#include "core/Vocabulary.h"
#include "foundation/RecordingClock.h"
#include "foundation/Synchronization/ThreadHandle.h"
#include "schema/Vocabulary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace {

using namespace FlashScene;
using namespace std::chrono_literals;

constexpr uint8_t kWriteBuffer = 0x3B;
constexpr uint8_t kReportPhysicalLuns = 0xC3;
// A mode of WRITE BUFFER and not an opcode like the two above: it is compared with a transfer's
// mode, or with the second byte of the command.
constexpr uint8_t kActivate = 0x0F;
constexpr char uniqueIdOf5[] = "AC:SIMCTL001,S:5";

// The payload does not include the trailer, so a binary image comes out 24 bytes longer than
// asked: 576 gives 600.
std::vector<uint8_t> imageOf(const char *revision, OstrelSim::ImageFormat format, std::size_t payload = 4096)
{
    return OstrelSim::firmwareImage(revision, format, payload);
}

// Tells that an activation reached the processor, not that it succeeded; a refused one counts as
// well.
bool activationSent(const std::string &sep)
{
    for (const Transfer &transfer : transfersTo(sep)) {
        if (transfer.mode == kActivate)
            return true;
    }
    return false;
}

// The caller's sequence: the body (here in line), then, for a processor activated by a reset, the
// reset and the search after it.
Core::OperationReturn flashAndReset(
    SEPFlashThreadable &worker, const std::function<void()> &beforeReset = [] {},
    const std::function<void()> &beforeSearch = [] {})
{
    // The three steps are called whatever the outcome or the product. The worker itself has to
    // leave out a reset or search that does not apply, and the tests see from the log whether it
    // did.
    worker();
    beforeReset();
    worker.reset();
    beforeSearch();
    worker.rediscover();
    return worker.getResult();
}

TEST(SEPFlashWorkers, FlashProcessorsInParallelWhileTheCallerHoldsTheTreeAndFindThemAgainAtTheNewRevision)
{
    discoverProcessors(
        R"({"name": "ctl0/sep0", "number": 5, "productId": "Qev26", "firmwareRevision": "1.20", "port": "1E", "box": 3},
                          {"name": "ctl0/sep1", "number": 6, "productId": "Qev26", "firmwareRevision": "1.20", "port": "1E", "box": 4},
                          {"name": "ctl0/sep2", "number": 7, "productId": "KDQ450", "firmwareRevision": "1.20", "port": "2E", "box": 5})");
    const std::vector<uint8_t> text = imageOf("1.50", OstrelSim::ImageFormat::SRecord, 24 * 1024);
    const std::vector<uint8_t> binary = imageOf("1.50", OstrelSim::ImageFormat::Binary, 10000);
    // The first processor's queue is full twice; the pauses go through the clock.
    OstrelSim::Fault full;
    // Status 0x28 is TASK SET FULL. Two such answers make the worker pause twice before the
    // transfer goes through, which gives the two 50 ms sleeps expected below.
    full.scsiStatus = 0x28;
    full.times = 2;
    failPassThrough("ctl0/sep0", kWriteBuffer, full);
    Common::RecordingClock clock;

    // Declared outside the lambda because the threads work on these objects by reference, and the
    // results are read after the visit has ended.
    std::vector<std::unique_ptr<SEPFlashThreadable>> workers;
    workers.push_back(workerFor(processor(5), text));
    workers.push_back(workerFor(processor(6), text));
    workers.push_back(workerFor(processor(7), binary));
    // As the flash operation runs them: from its visit, holding the tree lock while it waits.
    const auto flashInParallel = [&workers] {
        std::vector<std::unique_ptr<Common::Synchronization::ThreadHandle>> threads;
        for (const auto &worker : workers) {
            threads.push_back(std::make_unique<Common::Synchronization::ThreadHandle>());
            // ASSERT_TRUE returns from the function around it, which is possible here only because
            // the lambda returns nothing.
            ASSERT_TRUE(threads.back()->start(*worker));
        }
        // All threads are joined before the first result is read, so no worker is still writing to
        // it.
        for (const auto &thread : threads)
            thread->join();
        for (const auto &worker : workers) {
            // Before the reset and the search the result holds the status alone; the unique id is
            // expected only in the comparison after the visit.
            EXPECT_EQ(attributesOf(worker->getResult()), (Attributes{{ATTR_NAME_STATUS, ATTR_VALUE_STATUS_SUCCESS}}));
            // Resets and searches run one after another on the visiting thread, unlike the
            // downloads.
            worker->reset();
            worker->rediscover();
        }
    };
    // The visit waits for the threads while the tree lock is held. A worker that needed this lock
    // on its own thread would never finish, and the join would wait forever.
    controller()->Perform(Common::shared_ptr<Core::DeviceOperation>(new RunOnController(flashInParallel)));

    const char *const names[] = {"ctl0/sep0", "ctl0/sep1", "ctl0/sep2"};
    for (std::size_t i = 0; i < workers.size(); ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(attributesOf(workers[i]->getResult()),
                  (Attributes{{ATTR_NAME_STATUS, ATTR_VALUE_STATUS_SUCCESS},
                              {ATTR_NAME_UNIQUE_ID, "AC:SIMCTL001,S:" + std::to_string(5 + i)}}));
        EXPECT_EQ(OstrelSim::sepState(names[i])->firmwareRevision, "1.50");
        for (const OstrelSim::LogEntry &entry : requestsTo(names[i], kWriteBuffer)) {
            // The second command byte holds the WRITE BUFFER mode. Activations are left out
            // because reset sends them from the caller's thread.
            if (entry.cdb[1] != kActivate) {
                EXPECT_NE(entry.thread, std::this_thread::get_id()) << "downloads run on the workers' threads";
            }
        }
    }
    EXPECT_EQ(clock.sleeps(), (std::vector<std::chrono::milliseconds>{50ms, 50ms}));
    EXPECT_EQ(requestsTo("ctl0", kReportPhysicalLuns).size(), 2 * workers.size())
        << "one search per processor: the list's length, then the list";
    // Discovers everything again, so that the revision is checked as a fresh tree shows it and not
    // only in the simulator's state.
    DiscoveryScene::reenumerate();
    for (int number : {5, 6, 7})
        EXPECT_EQ(DiscoveryScene::attribute(processor(number), ATTR_NAME_FIRMWARE_REVISION), "1.50");
}

TEST(SEPFlashWorkers, CutTheImageAsTheProductsDownloadModeWants)
{
    discoverProcessors(R"({"name": "append", "number": 1, "productId": "W960", "firmwareRevision": "1.20"},
                          {"name": "offsets", "number": 2, "productId": "QUARN EXP Card", "firmwareRevision": "1.20"},
                          {"name": "activate", "number": 3, "productId": "KDQ450", "firmwareRevision": "1.20"})");
    using Format = OstrelSim::ImageFormat;
    struct Case {
        const char *sep;
        int number;
        std::vector<uint8_t> image;
        // Expected in exactly this order. The append image of 5072 + 24 = 5096 bytes goes as 4096
        // and 1000, both at offset 0. The offsets image of 600 bytes is cut by its product's chunk
        // size of 256 into 256, 256 and 88, with the offset running on. The activated image of
        // 4106 bytes goes as 4096 and 10, followed by an empty transfer that starts the new
        // firmware.
        std::vector<Transfer> transfers;
        // Without an activation a mode-0x0E product keeps running its old firmware.
        const char *revision;
    };
    // Payloads sized for images of 4096 + 1000, 600 and 4096 + 10 bytes with the 24-byte trailer.
    const Case cases[] = {
        {"append", 1, imageOf("2.00", Format::Binary, 5072), {{7, 0, 4096}, {7, 0, 1000}}, "2.00"},
        {"offsets",
         2,
         imageOf("2.00", Format::Binary, 576),
         {{0x0E, 0, 256}, {0x0E, 256, 256}, {0x0E, 512, 88}},
         "1.20"},
        {"activate",
         3,
         imageOf("2.00", Format::Binary, 4082),
         {{0x0E, 0, 4096}, {0x0E, 4096, 10}, {0x0F, 0, 0}},
         "2.00"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sep);
        const std::unique_ptr<SEPFlashThreadable> worker = workerFor(processor(c.number), c.image);
        // Reset and search are called for all three products, so the exact list of transfers also
        // shows that the first two are sent no activation.
        EXPECT_TRUE(flashAndReset(*worker).IsSuccess());
        EXPECT_EQ(transfersTo(c.sep), c.transfers);
        EXPECT_EQ(OstrelSim::sepState(c.sep)->firmwareRevision, c.revision);
    }
}

TEST(SEPFlashWorkers, SendSRecordTextInBlocksOfWholeRecordsAtOffsetZero)
{
    discoverProcessors(R"({"name": "ctl0/sep0", "number": 5, "productId": "Qev26", "firmwareRevision": "1.20"})");
    // An S-record writes each byte as two hex digits, so this payload gives more than 49152
    // characters, enough for several blocks of 0x2C00 (11264).
    const std::vector<uint8_t> text = imageOf("1.50", OstrelSim::ImageFormat::SRecord, 24 * 1024);
    const std::unique_ptr<SEPFlashThreadable> worker = workerFor(processor(5), text);
    EXPECT_TRUE(flashAndReset(*worker).IsSuccess());

    std::vector<Transfer> transfers = transfersTo("ctl0/sep0");
    // At least two blocks and the activation, so that the check of block lengths below has a block
    // to look at.
    ASSERT_GE(transfers.size(), 3u);
    EXPECT_EQ(transfers.back(), (Transfer{kActivate, 0, 0}));
    // Takes the activation off, leaving only blocks of text for the checks that follow.
    transfers.pop_back();
    uint32_t sent = 0;
    for (const Transfer &block : transfers) {
        EXPECT_EQ(block.mode, 0x0E);
        EXPECT_EQ(block.offset, 0u);
        sent += block.length;
    }
    // Leaves out the last block, which holds the remaining records and may be shorter.
    for (std::size_t i = 0; i + 1 < transfers.size(); ++i)
        EXPECT_GE(transfers[i].length, 0x2C00u) << "a block closes once it holds 0x2C00 characters";
    // The lengths add up to the whole text, so no record was dropped or sent twice.
    EXPECT_EQ(sent, text.size());
    EXPECT_EQ(OstrelSim::sepState("ctl0/sep0")->firmwareRevision, "1.50");
}

// Status 2 is CHECK CONDITION. The information value travels in the sense data and turns up as the
// additional status of a flash error.
OstrelSim::Fault checkCondition(uint8_t key, uint8_t asc, uint32_t information = 0)
{
    OstrelSim::Fault fault;
    fault.scsiStatus = 2;
    fault.sense = {key, asc, 0, information};
    return fault;
}

TEST(SEPFlashWorkers, RecordEachFailureInTheirResult)
{
    const auto failWriteBuffer = [](const char *sep, const OstrelSim::Fault &fault) {
        // Returns an action to be run later, since the fault must be set only after the case's
        // fleet is loaded. It captures by copy, so the fault outlives this call.
        return [=] { failPassThrough(sep, kWriteBuffer, fault); };
    };
    const auto detach = [] { OstrelSim::setAttached("ctl0/sep0", false); };
    const auto nothing = [] {};
    OstrelSim::Fault libraryError;
    // Reported as a signed 32-bit number: 0x80000004 is 2147483652, and less 4294967296 that is
    // -2147483644.
    libraryError.libraryStatus = 0x80000004;
    // Numbers appear as decimal text, so the additional sense code 0x2C reads "44" here, and 0x24
    // reads "36" in the next map. That code is what makes one a flash error and the other a plain
    // failure.
    const Attributes flashError = {{ATTR_NAME_SCSI_COMMAND_STATUS, "1"},
                                   {ATTR_NAME_SCSI_STATUS, "2"},
                                   {ATTR_NAME_SCSI_SENSE_KEY, "5"},
                                   {ATTR_NAME_SCSI_ASC, "44"},
                                   {ATTR_NAME_SCSI_ASCQ, "0"},
                                   {ATTR_NAME_UNIQUE_ID, uniqueIdOf5},
                                   {ATTR_NAME_STATUS, ATTR_VALUE_STATUS_DEVICE_FLASH_ERROR}};
    const Attributes refused = {{ATTR_NAME_SCSI_COMMAND_STATUS, "1"},
                                {ATTR_NAME_SCSI_STATUS, "2"},
                                {ATTR_NAME_SCSI_SENSE_KEY, "5"},
                                {ATTR_NAME_SCSI_ASC, "36"},
                                {ATTR_NAME_SCSI_ASCQ, "0"},
                                {ATTR_NAME_UNIQUE_ID, uniqueIdOf5},
                                {ATTR_NAME_STATUS, ATTR_VALUE_STATUS_FAILURE}};
    // Takes the map by value, so the shared expectation stays unchanged while one entry is added
    // or replaced.
    const auto with = [](Attributes attributes, const char *name, const char *value) {
        attributes[name] = value;
        return attributes;
    };
    struct Case {
        const char *name;
        int number;
        // The hooks run before the download, between download and reset, and between reset and
        // search. The same WRITE BUFFER fault therefore hits the download when set in the first,
        // and the activation when set in the second.
        std::function<void()> beforeFlash, beforeReset, beforeSearch;
        // A processor that is not found again sets the top bit of the additional status. With the
        // sense information 5 that gives 0x80000005, or 2147483653; after a download without error
        // it gives 0x80000000, or 2147483648.
        Attributes result;
        // True also for a flash error, after which the reset is still sent, and for the reset that
        // is refused. Any other failed download ends the sequence before it.
        bool activated;
        bool searched;
        // The new revision shows only where both download and activation went through, even if the
        // processor is detached afterwards.
        const char *revision;
    };
    const Case cases[] = {
        {"device flash error, found again", 5, failWriteBuffer("ctl0/sep0", checkCondition(5, 0x2C, 5)), nothing,
         nothing, with(flashError, ATTR_NAME_ADDITIONAL_STATUS, "5"), true, true, "1.20"},
        {"device flash error, not found again", 5, failWriteBuffer("ctl0/sep0", checkCondition(5, 0x2C, 5)), nothing,
         detach, with(flashError, ATTR_NAME_ADDITIONAL_STATUS, "2147483653"), true, true, "1.20"},
        {"other failure of the download", 5, failWriteBuffer("ctl0/sep0", checkCondition(5, 0x24)), nothing, nothing,
         refused, false, false, "1.20"},
        {"library error",
         5,
         failWriteBuffer("ctl0/sep0", libraryError),
         nothing,
         nothing,
         {{ATTR_NAME_LOW_LEVEL_STATUS, "-2147483644"},
          {ATTR_NAME_UNIQUE_ID, uniqueIdOf5},
          {ATTR_NAME_STATUS, "ATTR_VALUE_STATUS_COMMUNICATION_ERROR"}},
         false,
         false,
         "1.20"},
        {"failed reset", 5, nothing, failWriteBuffer("ctl0/sep0", checkCondition(5, 0x24)), nothing, refused, true,
         false, "1.20"},
        {"not found after the reset",
         5,
         nothing,
         nothing,
         detach,
         {{ATTR_NAME_ADDITIONAL_STATUS, "2147483648"},
          {ATTR_NAME_UNIQUE_ID, uniqueIdOf5},
          {ATTR_NAME_STATUS, ATTR_VALUE_STATUS_DEVICE_FLASH_ERROR}},
         true,
         true,
         "1.50"},
        {"failed mode-7 download", 6, failWriteBuffer("ctl0/sep1", checkCondition(5, 0x24)), nothing, nothing,
         with(refused, ATTR_NAME_UNIQUE_ID, "AC:SIMCTL001,S:6"), false, false, "1.20"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each case with both processors at 1.20; the checks below count on the log holding
        // only the requests of this case.
        discoverProcessors(R"({"name": "ctl0/sep0", "number": 5, "productId": "Qev26", "firmwareRevision": "1.20"},
                              {"name": "ctl0/sep1", "number": 6, "productId": "W960", "firmwareRevision": "1.20"})");
        const std::string name = c.number == 5 ? "ctl0/sep0" : "ctl0/sep1";
        // The two products take different formats: number 5 gets S-record text, number 6 a binary
        // image.
        const std::vector<uint8_t> image =
            imageOf("1.50", c.number == 5 ? OstrelSim::ImageFormat::SRecord : OstrelSim::ImageFormat::Binary);
        const std::unique_ptr<SEPFlashThreadable> worker = workerFor(processor(c.number), image);
        c.beforeFlash();
        EXPECT_EQ(attributesOf(flashAndReset(*worker, c.beforeReset, c.beforeSearch)), c.result);
        EXPECT_EQ(activationSent(name), c.activated);
        // A search shows in the log as a request for the list of physical units, sent to the
        // controller and not to the processor.
        EXPECT_EQ(!requestsTo("ctl0", kReportPhysicalLuns).empty(), c.searched);
        EXPECT_EQ(OstrelSim::sepState(name)->firmwareRevision, c.revision);
    }
}

} // namespace

// An image that cannot be sent whole is the caller's fault: nothing reaches the processor, it is
// neither activated nor reset, and the result names the argument at fault.
TEST(SEPFlashWorkers, RefuseAnImageThatIsNotWholeBeforeSendingAnything)
{
    const std::vector<uint8_t> text = imageOf("1.50", OstrelSim::ImageFormat::SRecord, 2048);
    // One data digit changed in the second record, so its checksum no longer matches.
    std::vector<uint8_t> wrongChecksum = text;
    // Starts one past the first record's own S. Hex digits contain no S, so the next one found
    // opens the second record.
    const auto secondRecord = std::find(wrongChecksum.begin() + 1, wrongChecksum.end(), 'S');
    ASSERT_NE(secondRecord, wrongChecksum.end());
    // Type, count and even the longest address, eight digits, fill characters 0 to 11, so
    // character 12 is a data digit. The swap always changes it and keeps it a hex digit, which
    // leaves the checksum as the only thing wrong.
    secondRecord[12] = secondRecord[12] == '0' ? '1' : '0';
    struct Case {
        const char *name;
        std::vector<uint8_t> image;
        const char *argument;
    };
    // An empty image is blamed on the size argument; one with damaged content is blamed on the
    // address.
    const Case cases[] = {
        {"empty image", {}, ATTR_NAME_BUFFER_SIZE},
        {"S-record text cut inside a record", std::vector<uint8_t>(text.begin(), text.begin() + text.size() / 2 + 3),
         ATTR_NAME_BUFFER_ADDRESS},
        {"record with a wrong checksum", wrongChecksum, ATTR_NAME_BUFFER_ADDRESS},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        discoverProcessors(R"({"name": "ctl0/sep0", "number": 5, "productId": "Qev26", "firmwareRevision": "1.20"})");
        const std::unique_ptr<SEPFlashThreadable> worker = workerFor(processor(5), c.image);
        (*worker)();
        const Attributes result = attributesOf(worker->getResult());
        EXPECT_EQ(result.at(ATTR_NAME_STATUS), ATTR_VALUE_STATUS_ARGUMENT_INVALID);
        EXPECT_EQ(result.at(ATTR_NAME_ARGUMENT_NAME), c.argument);
        // The damage lies behind a good first record, yet not even that may have been sent: the
        // whole image has to be checked before the first transfer.
        EXPECT_TRUE(transfersTo("ctl0/sep0").empty());
        EXPECT_EQ(OstrelSim::sepState("ctl0/sep0")->firmwareRevision, "1.20");
        EXPECT_EQ(OstrelSim::sepState("ctl0/sep0")->activations, 0u);
    }
}
