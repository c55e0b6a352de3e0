/*
 * Firmware images are sent to simulated processors, and the tests check the exact conversation
 * that results. A test describes its processors in JSON to discoverForFlash(), injects faults if
 * it needs them, creates a RecordingClock and then calls perform(). Afterwards it compares the
 * returned status, the commandTrail() of commands in order, the waits the clock recorded and the
 * simulator's state. Faults are set after discovery and the clock exists before the operation
 * runs, so both apply to the flash itself.
 */
#include "FlashScene.h"

#include "tests/support/DiscoveryScene.h"

#include "operations/flash/FlashVocabulary.h"

#include "core/Vocabulary.h"
#include "foundation/RecordingClock.h"
#include "platform/kernel/Faults.h"
#include "schema/Vocabulary.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>

namespace {

using namespace FlashScene;
using namespace std::chrono_literals;
using Trail = std::vector<std::string>;

constexpr uint8_t kWriteBuffer = 0x3B;

std::vector<uint8_t> binaryImage(std::size_t payload)
{
    // The payload excludes the 24-byte trailer, so binaryImage(100) is an image of 124 bytes.
    return OstrelSim::firmwareImage("2.00", OstrelSim::ImageFormat::Binary, payload);
}

OstrelSim::Fault checkCondition(uint8_t key, uint8_t asc, uint32_t information = 0)
{
    OstrelSim::Fault fault;
    // SCSI status 2 is CHECK CONDITION, the status that tells the initiator to look at the sense
    // data set below.
    fault.scsiStatus = 2;
    fault.sense = {key, asc, 0, information};
    return fault;
}

// The second transfer of a download to the processor fails as given: a fault that only sets a
// good command status lets the first one through untouched.
void failSecondTransfer(const std::string &sep, OstrelSim::Fault fault)
{
    OstrelSim::Fault first;
    first.commandStatus = 0;
    first.match.device = sep;
    first.match.code = kWriteBuffer;
    // Injection order matters: the harmless fault must be used up by the first transfer so that
    // the real one meets the second. Matching on device and opcode keeps other commands, such as
    // the identify before the download, from using up either.
    OstrelSim::injectFault(first);
    fault.match.device = sep;
    fault.match.code = kWriteBuffer;
    OstrelSim::injectFault(fault);
}

TEST(WriteFlashSEPFirmware, FlashesOneProcessorInItsProductsDownloadMode)
{
    discoverForFlash(R"({"name": "activate", "number": 1, "productId": "KDQ450", "firmwareRevision": "1.20"},
                        {"name": "append", "number": 2, "productId": "W960", "firmwareRevision": "1.20"},
                        {"name": "offsets", "number": 3, "productId": "QUARN EXP Card", "firmwareRevision": "1.20"})");
    // A "wb" entry reads name, mode, offset, length, in decimal, so mode 14 is 0x0E. The 4106-byte
    // image goes as 4096 at offset 0 and 10 at offset 4096, then an empty mode 15 transfer
    // activates it. In mode 7 the offset stays 0 for both pieces. The 600-byte image is cut into
    // 256, 256 and 88.
    struct Case {
        const char *sep;
        int number;
        std::vector<uint8_t> image;
        Trail trail;
        std::vector<std::chrono::milliseconds> sleeps;
        const char *revision;
    };
    // Images of 4096 + 10, 4096 + 1000 and 600 bytes with the 24-byte trailer.
    const Case cases[] = {
        {"activate",
         1,
         binaryImage(4082),
         {"pause 1", "identify", "wb activate 14 0 4096", "wb activate 14 4096 10", "wb activate 15 0 0", "luns",
          "luns", "identify", "resume 1"},
         {135000ms},
         "2.00"},
        {"append",
         2,
         binaryImage(5072),
         {"pause 1", "wb append 7 0 4096", "wb append 7 0 1000", "resume 1"},
         {},
         "2.00"},
        // Without an activation a mode-0x0E product keeps running its old firmware.
        {"offsets",
         3,
         binaryImage(576),
         {"pause 1", "wb offsets 14 0 256", "wb offsets 14 256 256", "wb offsets 14 512 88", "resume 1"},
         {},
         "1.20"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sep);
        // All cases share one discovered scene, so the log is emptied to make the trail cover a
        // single flash.
        OstrelSim::clearRequestLog();
        Common::RecordingClock clock;
        const Core::OperationReturn result = perform(processor(c.number), flashOperation(), imageArguments(c.image));
        EXPECT_EQ(result.GetAttribute(ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);
        EXPECT_EQ(commandTrail(), c.trail);
        EXPECT_EQ(clock.sleeps(), c.sleeps);
        EXPECT_EQ(OstrelSim::sepState(c.sep)->firmwareRevision, c.revision);
    }
}

TEST(WriteFlashSEPFirmware, AProcessorThatRefusesTheImageMidwayIsStillResetButStaysPaused)
{
    discoverForFlash(R"({"name": "sep", "number": 1, "productId": "KDQ450", "firmwareRevision": "1.20"})");
    // The ASC 0x2C comes back below as decimal "44".
    failSecondTransfer("sep", checkCondition(5, 0x2C, 5));
    Common::RecordingClock clock;
    // With its trailer the image has 8216 bytes and would need a third transfer of 24. The refusal
    // of the second one stops the download, so that transfer is missing from the trail.
    const Core::OperationReturn result = perform(processor(1), flashOperation(), imageArguments(binaryImage(8192)));

    EXPECT_EQ(attributesOf(result)[ATTR_NAME_STATUS], ATTR_VALUE_STATUS_DEVICE_FLASH_ERROR);
    EXPECT_EQ(attributesOf(result)[ATTR_NAME_ADDITIONAL_STATUS], "5");
    EXPECT_EQ(attributesOf(result)[ATTR_NAME_SCSI_ASC], "44");
    EXPECT_EQ(commandTrail(), (Trail{"pause 1", "identify", "wb sep 14 0 4096", "wb sep 14 4096 4096", "wb sep 15 0 0",
                                     "luns", "luns", "identify"}))
        << "the processor judged the image, so it is reset and looked for; no resume after a failure";
    EXPECT_EQ(clock.sleeps(), (std::vector<std::chrono::milliseconds>{135000ms}));
    // The reset alone does not install anything: a partly received image leaves the old revision
    // running.
    EXPECT_EQ(OstrelSim::sepState("sep")->firmwareRevision, "1.20");
    EXPECT_TRUE(OstrelSim::controllerState("ctl0")->backgroundActivityPaused);
}

TEST(WriteFlashSEPFirmware, ALibraryErrorMidwayFailsTheFlashWithoutActivation)
{
    discoverForFlash(R"({"name": "sep", "number": 1, "productId": "KDQ450", "firmwareRevision": "1.20"})");
    OstrelSim::Fault libraryError;
    libraryError.libraryStatus = 0x80000004;
    // Unlike a check condition, this error carries no verdict of the processor on the image, so
    // the expected trail has no activation, no search for the processor and no 135-second wait. It
    // has no resume either.
    failSecondTransfer("sep", libraryError);
    Common::RecordingClock clock;
    const Core::OperationReturn result = perform(processor(1), flashOperation(), imageArguments(binaryImage(8192)));

    EXPECT_EQ(result.GetAttribute(ATTR_NAME_STATUS), "ATTR_VALUE_STATUS_COMMUNICATION_ERROR");
    EXPECT_EQ(commandTrail(), (Trail{"pause 1", "identify", "wb sep 14 0 4096", "wb sep 14 4096 4096"}));
    EXPECT_TRUE(clock.sleeps().empty());
    EXPECT_EQ(OstrelSim::sepState("sep")->activations, 0u);
}

// A processor whose download thread cannot start gets nothing: no download, no activation, no wait.
TEST(WriteFlashSEPFirmware, ADownloadWhoseThreadCannotStartSendsNothing)
{
    discoverForFlash(R"({"name": "sep", "number": 1, "productId": "KDQ450", "firmwareRevision": "1.20"})");
    Common::RecordingClock clock;
    // The fault hits the next thread creation, so it is set directly before the flash; set
    // earlier, another thread could use it up.
    kernel::failNext(kernel::Call::CreateThread, EAGAIN);
    const Core::OperationReturn result = perform(processor(1), flashOperation(), imageArguments(binaryImage(8192)));

    EXPECT_EQ(result.GetAttribute(ATTR_NAME_STATUS), ATTR_VALUE_STATUS_FAILURE);
    EXPECT_EQ(result.GetAttribute(ATTR_NAME_OPERATION_FAILURE_REASON),
              ATTR_VALUE_OPERATION_FAILURE_REASON_THREAD_NOT_STARTED);
    EXPECT_EQ(result.GetAttribute(ATTR_NAME_SYSTEM_ERROR), "cannot start a thread: Resource temporarily unavailable");
    // The pause and the identify come before the download thread is started, so they are still in
    // the trail.
    EXPECT_EQ(commandTrail(), (Trail{"pause 1", "identify"}));
    EXPECT_TRUE(clock.sleeps().empty());
    EXPECT_EQ(OstrelSim::sepState("sep")->activations, 0u);
    // Kernel faults are global to the process; one left unused would strike a later test.
    kernel::clearFaults();
}

TEST(WriteFlashSEPFirmware, RefusesAnImageItCannotNameOrCarryBeforeSendingAnything)
{
    discoverForFlash(R"({"name": "sep", "number": 1, "productId": "KDQ450", "firmwareRevision": "1.20"})");
    const std::vector<uint8_t> image = binaryImage(100);
    const std::string address = std::to_string(reinterpret_cast<uintptr_t>(image.data()));
    struct Case {
        const char *name;
        Arguments arguments;
        const char *status;
        const char *argument;
    };
    // With neither argument given, the size is the one named. 16777217 is one more than 2^24.
    // 4294967420 is 2^32 + 124, so cutting it to 32 bits would give 124, the image's true size,
    // and the mistake would pass unnoticed. An address followed by "x" catches a parser that stops
    // at the first character that is not a digit.
    const Case cases[] = {
        {"neither", {}, ATTR_VALUE_STATUS_ARGUMENT_MISSING, ATTR_NAME_BUFFER_SIZE},
        {"no address", {{ATTR_NAME_BUFFER_SIZE, "124"}}, ATTR_VALUE_STATUS_ARGUMENT_MISSING, ATTR_NAME_BUFFER_ADDRESS},
        {"size 0",
         {{ATTR_NAME_BUFFER_ADDRESS, address}, {ATTR_NAME_BUFFER_SIZE, "0"}},
         ATTR_VALUE_STATUS_ARGUMENT_INVALID,
         ATTR_NAME_BUFFER_SIZE},
        {"negative size",
         {{ATTR_NAME_BUFFER_ADDRESS, address}, {ATTR_NAME_BUFFER_SIZE, "-124"}},
         ATTR_VALUE_STATUS_ARGUMENT_INVALID,
         ATTR_NAME_BUFFER_SIZE},
        {"size past the 24-bit offsets",
         {{ATTR_NAME_BUFFER_ADDRESS, address}, {ATTR_NAME_BUFFER_SIZE, "16777217"}},
         ATTR_VALUE_STATUS_ARGUMENT_INVALID,
         ATTR_NAME_BUFFER_SIZE},
        {"size that wraps a 32-bit number",
         {{ATTR_NAME_BUFFER_ADDRESS, address}, {ATTR_NAME_BUFFER_SIZE, "4294967420"}},
         ATTR_VALUE_STATUS_ARGUMENT_INVALID,
         ATTR_NAME_BUFFER_SIZE},
        {"address 0",
         {{ATTR_NAME_BUFFER_ADDRESS, "0"}, {ATTR_NAME_BUFFER_SIZE, "124"}},
         ATTR_VALUE_STATUS_ARGUMENT_INVALID,
         ATTR_NAME_BUFFER_ADDRESS},
        {"address that is no number",
         {{ATTR_NAME_BUFFER_ADDRESS, address + "x"}, {ATTR_NAME_BUFFER_SIZE, "124"}},
         ATTR_VALUE_STATUS_ARGUMENT_INVALID,
         ATTR_NAME_BUFFER_ADDRESS},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OstrelSim::clearRequestLog();
        // The operation can be run on a processor or on its controller, and both must refuse
        // alike. The controller is also told the product, padded with spaces, so that the buffer
        // arguments are the ones at fault.
        for (const Core::DevicePtr &device : {processor(1), controller()}) {
            Arguments arguments = c.arguments;
            if (device == controller())
                arguments.push_back({ATTR_NAME_PRODUCT_ID, "KDQ450          "});
            const Core::OperationReturn result = perform(device, flashOperation(), arguments);
            EXPECT_EQ(result.GetAttribute(ATTR_NAME_STATUS), c.status);
            EXPECT_EQ(result.GetAttribute(ATTR_NAME_ARGUMENT_NAME), c.argument);
        }
        // Not even a pause is sent, because these faults can be seen without asking the processor
        // anything.
        EXPECT_EQ(commandTrail(), Trail{});
    }
}

TEST(WriteFlashSEPFirmware, KeepsHotPlugEventsOnAndSkipsTheResetWhenTold)
{
    discoverForFlash(R"({"name": "sep", "number": 1, "productId": "KDQ450", "firmwareRevision": "1.20"})");
    const std::vector<uint8_t> image = binaryImage(100);
    Arguments arguments = imageArguments(image);
    arguments.push_back({ATTR_NAME_DISABLE_HOTPLUG_EVENTS, ATTR_VALUE_DISABLE_HOTPLUG_EVENTS_FALSE});
    arguments.push_back({ATTR_NAME_RESET_SEP, "TRUE"});
    Common::RecordingClock clock;
    EXPECT_TRUE(perform(processor(1), flashOperation(), arguments).IsSuccess());
    // The number after pause and resume turns from 1 to 0 with the hot-plug argument. All 124
    // bytes fit into one transfer, and neither the mode 15 activation nor the search and wait that
    // follow it take place.
    EXPECT_EQ(commandTrail(), (Trail{"pause 0", "identify", "wb sep 14 0 124", "resume 0"}));
    EXPECT_TRUE(clock.sleeps().empty());
}

TEST(WriteFlashSEPFirmware, AProcessorOfAnUnknownProductIsPausedAndResumedOnly)
{
    discoverForFlash(R"({"name": "sep", "number": 1, "productId": "MYSTERY", "firmwareRevision": "1.20"})");
    const std::vector<uint8_t> image = binaryImage(100);
    EXPECT_TRUE(perform(processor(1), flashOperation(), imageArguments(image)).IsSuccess());
    // Without a known product there is no download, yet the operation reports success and still
    // resumes what it paused.
    EXPECT_EQ(commandTrail(), (Trail{"pause 1", "resume 1"}));
}

} // namespace

// Whether an image must be whole S-record text depends on the product's download mode, known once
// the processor is identified: a cut record or a wrong checksum is then the caller's argument
// fault, and no part of the image is sent or activated. Background activity stays paused, as after
// any failed flash, for the caller to resume.
TEST(WriteFlashSEPFirmware, RefusesAnSRecordImageThatIsNotWholeBeforeSendingAnything)
{
    discoverForFlash(R"({"name": "sep", "number": 1, "productId": "Qev26", "firmwareRevision": "2.10"})");
    const std::vector<uint8_t> text = OstrelSim::firmwareImage("2.14", OstrelSim::ImageFormat::SRecord, 2048);
    std::vector<uint8_t> wrongChecksum = text;
    // Whatever the middle character is, it is replaced by a different one, while the length stays
    // the same.
    wrongChecksum[wrongChecksum.size() / 2] = wrongChecksum[wrongChecksum.size() / 2] == '0' ? '1' : '0';
    const std::vector<uint8_t> cut(text.begin(), text.begin() + text.size() / 2 + 3);
    // The cast gives both list elements one pointer type; wrongChecksum is not const and cut is,
    // so the list's type could not be deduced otherwise.
    for (const std::vector<uint8_t> *image : {static_cast<const std::vector<uint8_t> *>(&wrongChecksum), &cut}) {
        SCOPED_TRACE(image == &cut ? "cut" : "wrong checksum");
        OstrelSim::clearRequestLog();
        const Core::OperationReturn result =
            perform(processor(1), flashOperation(),
                    {{ATTR_NAME_BUFFER_ADDRESS, std::to_string(reinterpret_cast<uintptr_t>(image->data()))},
                     {ATTR_NAME_BUFFER_SIZE, std::to_string(image->size())}});
        EXPECT_EQ(result.GetAttribute(ATTR_NAME_STATUS), ATTR_VALUE_STATUS_ARGUMENT_INVALID);
        EXPECT_EQ(result.GetAttribute(ATTR_NAME_ARGUMENT_NAME), ATTR_NAME_BUFFER_ADDRESS);
        // Here the pause and identify do appear, as the download mode that calls for the check is
        // not known before them.
        EXPECT_EQ(commandTrail(), (Trail{"pause 1", "identify"}));
        EXPECT_EQ(OstrelSim::sepState("sep")->firmwareRevision, "2.10");
        EXPECT_EQ(OstrelSim::sepState("sep")->activations, 0u);
    }
}
