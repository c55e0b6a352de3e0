/*
 * Checks the controller firmware flash by the exact sequence of commands that it sends to a
 * simulated controller. A flash pauses background activity, releases the buffer, sends the image
 * in pieces of 16384 bytes, gives the flash command and resumes. The fixture discovers a
 * controller running 2.50 and performs the operation with the image's address and size as
 * arguments. Tests then compare the request log with the expected sequence and look at the
 * simulator's counters, flags and running revision. Others refuse single commands to see that the
 * controller is not left paused unnoticed, or check arguments, capability and filter without
 * flashing.
 */
#include "tests/operations/flash/ControllerScene.h"
#include "tests/operations/flash/FlashScene.h"

#include "operations/flash/ControllerFlashVocabulary.h"
#include "operations/flash/FlashVocabulary.h"
#include "operations/flash/RegisterFlashOperations.h"
#include "operations/flash/WriteFlashArrayControllerFirmware.h"
#include "operations/flash/WriteSoftResetArrayController.h"

#include "operations/common/ControllerVocabulary.h"
#include "operations/common/Vocabulary.h"

#include "core/AttributePublisher.h"
#include "core/Vocabulary.h"
#include "schema/Vocabulary.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

namespace {

using namespace ControllerScene;

// A complete flash sends PAUSE, FREE, one COLLECT per piece, FLASH and RESUME, in this order.
constexpr uint8_t PAUSE = 0x98;
constexpr uint8_t RESUME = 0x99;
constexpr uint8_t FREE = 0xD3;
constexpr uint8_t COLLECT = 0xD2;
constexpr uint8_t FLASH = 0xF7;

struct Request {
    uint8_t opcode;
    uint32_t parameter;
    uint32_t dataLength;
    // Compares all three fields, so an expected list pins down opcode, parameter and length of
    // each request as well as their order.
    bool operator==(const Request &) const = default;
};

std::vector<Request> requestsToController()
{
    std::vector<Request> requests;
    for (const OstrelSim::LogEntry &entry : bmicRequestsTo("ctl0"))
        requests.push_back({entry.opcode, entry.parameter, entry.dataLength});
    return requests;
}

// A controller image of the simulator's convention, of exactly the given length.
std::vector<uint8_t> imageOf(std::size_t length, const char *revision = "3.00")
{
    // The simulator adds 24 bytes to the length it is asked for, so 16385 asks for 16361. A length
    // below 24 would wrap around to a huge unsigned value.
    return OstrelSim::firmwareImage(revision, OstrelSim::ImageFormat::Binary, length - 24);
}

class WriteFlashArrayControllerFirmwareTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        registerFlashOperations();
        // The old revision differs from the 3.00 of the test images, so a test can see which of
        // the two is running.
        controller_ = discoverController(R"(, "firmwareRevision": "2.50")");
    }

    // Extra arguments follow those of the image, which lets a case add an option without repeating
    // address and size.
    Core::OperationReturn flash(const std::vector<uint8_t> &image, const Arguments &more = {})
    {
        Arguments arguments = imageArguments(image);
        arguments.insert(arguments.end(), more.begin(), more.end());
        return perform(controller_, operation_, arguments);
    }

    Core::DevicePtr controller_;
    // The same object serves every flash within a test, including those of a table's cases.
    Core::DeviceOperationPtr operation_{new Operations::WriteFlashArrayControllerFirmware()};
};

TEST_F(WriteFlashArrayControllerFirmwareTest, AnImageOfTwoPiecesGoesOutBetweenPauseAndResumeAndRunsAfterASoftReset)
{
    // One byte more than a full piece: the second piece carries a single byte, which shows that
    // the last length is the remainder and is not padded.
    const std::vector<uint8_t> image = imageOf(16385);
    const auto result = FlashScene::attributesOf(flash(image));

    EXPECT_EQ(result.at(ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);
    // For counts below 256 the piece parameter reads as count, then number: 0x0201 is piece 1 of 2
    // and 0x0202 piece 2 of 2. Numbers start at 1.
    const std::vector<Request> expected = {
        {PAUSE, 0, 0}, {FREE, 0, 0}, {COLLECT, 0x0201, 16384}, {COLLECT, 0x0202, 1}, {FLASH, 0, 0}, {RESUME, 0, 0},
    };
    EXPECT_EQ(requestsToController(), expected);
    auto state = OstrelSim::controllerState("ctl0");
    EXPECT_FALSE(state->backgroundActivityPaused);
    EXPECT_EQ(state->firmwareFlashes, 1u);
    EXPECT_EQ(state->firmwareRevision, "2.50") << "the new image runs from the next reset";

    // Flashing alone leaves 2.50 running, so the reset is a separate operation that the caller has
    // to perform.
    perform(controller_, Core::DeviceOperationPtr(new Operations::WriteSoftResetArrayController()), {});
    EXPECT_EQ(OstrelSim::controllerState("ctl0")->firmwareRevision, "3.00");
}

// The piece parameter as the controller reads it: count high, number high, count low, number low.
uint32_t pieceParameter(uint32_t count, uint32_t number)
{
    // Count and number are 16 bits each with their bytes interleaved. For 300 pieces (0x012C),
    // number 256 (0x0100) gives 0x01012C00. Below 256 both high bytes are zero and the value
    // shrinks to count and number, as in 0x0403.
    return (count >> 8) << 24 | (number >> 8) << 16 | (count & 0xFF) << 8 | (number & 0xFF);
}

TEST_F(WriteFlashArrayControllerFirmwareTest, PiecesPast255CarryTheirHighBytes)
{
    const std::vector<uint8_t> image = imageOf(300 * 16384);
    EXPECT_EQ(FlashScene::attributesOf(flash(image)).at(ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);
    std::vector<uint32_t> parameters;
    for (const Request &request : requestsToController())
        if (request.opcode == COLLECT)
            parameters.push_back(request.parameter);
    ASSERT_EQ(parameters.size(), 300u);
    // The index is one less than the piece number: entry 0 is piece 1, entry 255 is piece 256,
    // where the number's high byte first becomes 1, and entry 299 is the last piece.
    EXPECT_EQ(parameters[0], 0x01002C01u);
    EXPECT_EQ(parameters[255], 0x01012C00u);
    EXPECT_EQ(parameters[299], 0x01012C2Cu);
    EXPECT_EQ(OstrelSim::controllerState("ctl0")->firmwareFlashes, 1u);
}

// Pages mapped for reading and never written: the largest image costs no memory. A page before
// it is closed to every access, so a piece read from before the image faults at once.
class MappedImage {
public:
    // Maps one page more than the image needs. If the mapping fails, data_ stays null, and the
    // test checks that before using the image.
    explicit MappedImage(std::size_t size) : size_(size)
    {
        const long page = sysconf(_SC_PAGESIZE);
        mapping_ = mmap(nullptr, size + page, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (mapping_ == MAP_FAILED)
            return;
        mprotect(mapping_, page, PROT_NONE);
        // The image begins right after the closed page, so data_ is not the address to unmap;
        // mapping_ keeps that one.
        data_ = static_cast<const uint8_t *>(mapping_) + page;
    }
    ~MappedImage()
    {
        // Releases the closed page together with the image, so the length has to be the same sum
        // as in the constructor.
        if (mapping_ != MAP_FAILED)
            munmap(mapping_, size_ + sysconf(_SC_PAGESIZE));
    }
    // A copy would unmap the same range a second time.
    MappedImage(const MappedImage &) = delete;
    MappedImage &operator=(const MappedImage &) = delete;

    const uint8_t *data() const { return data_; }
    // Address and size are passed as decimal text, the form in which the operation takes them. The
    // object has to outlive the flash that reads from it.
    Arguments arguments() const
    {
        return {{ATTR_NAME_BUFFER_ADDRESS, std::to_string(reinterpret_cast<uintptr_t>(data_))},
                {ATTR_NAME_BUFFER_SIZE, std::to_string(size_)}};
    }

private:
    std::size_t size_;
    void *mapping_ = MAP_FAILED;
    const uint8_t *data_ = nullptr;
};

TEST_F(WriteFlashArrayControllerFirmwareTest, TheLargestImageGoesOutAsEveryPieceOnceInOrder)
{
    // The highest count that fits the parameter's 16 bits. It makes an image of 65535 * 16384 =
    // 1073725440 bytes, one byte less than the size that the argument test expects to be refused.
    constexpr uint32_t kPieces = 0xFFFF;
    const MappedImage image(std::size_t{kPieces} * 16384);
    ASSERT_NE(image.data(), nullptr);
    // The controller takes the pieces and the flash without keeping a gigabyte: the log checks them.
    OstrelSim::scriptReply({.match = {.device = "ctl0", .code = COLLECT}, .times = OstrelSim::kAlways});
    OstrelSim::scriptReply({.match = {.device = "ctl0", .code = FLASH}, .times = OstrelSim::kAlways});

    const auto result = FlashScene::attributesOf(perform(controller_, operation_, image.arguments()));

    EXPECT_EQ(result.at(ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);
    const std::vector<Request> requests = requestsToController();
    // Done after the log is copied and before the first assertion, since a failing ASSERT returns
    // at once and would leave the scripted replies in place.
    OstrelSim::clearScripts();
    // The four others are PAUSE, FREE, FLASH and RESUME.
    ASSERT_EQ(requests.size(), kPieces + 4u);
    EXPECT_EQ(requests.front(), (Request{PAUSE, 0, 0}));
    EXPECT_EQ(requests.back(), (Request{RESUME, 0, 0}));
    EXPECT_EQ(requests[requests.size() - 2], (Request{FLASH, 0, 0}));
    // PAUSE and FREE take entries 0 and 1, so piece 1 is entry 2 and piece 65535 is entry 65536,
    // just before FLASH. ASSERT stops at the first wrong piece instead of reporting thousands.
    for (uint32_t number = 1; number <= kPieces; ++number)
        ASSERT_EQ(requests[number + 1], (Request{COLLECT, pieceParameter(kPieces, number), 16384})) << number;
}

TEST_F(WriteFlashArrayControllerFirmwareTest, TheOptionArgumentChoosesTheFlashCommandsParameter)
{
    struct Case {
        const char *name;
        Arguments option;
        // Only the ENABLE text sets it to 2. An unknown text is not refused but counts as not
        // enabled.
        uint32_t parameter;
    };
    const Case cases[] = {
        {"no option", {}, 0},
        {"enabled", {{ATTR_NAME_VUXO, ATTR_VALUE_VUXO_ENABLE}}, 2},
        {"disabled", {{ATTR_NAME_VUXO, ATTR_VALUE_VUXO_DISABLE}}, 0},
        {"another text", {{ATTR_NAME_VUXO, "ATTR_VALUE_VUXO_ON"}}, 0},
    };
    const std::vector<uint8_t> image = imageOf(100);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OstrelSim::clearRequestLog();
        EXPECT_EQ(FlashScene::attributesOf(flash(image, c.option)).at(ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);
        // The cases share one controller and one operation, so the 0 expected after the enabled
        // case also shows that the option did not carry over.
        EXPECT_EQ(OstrelSim::controllerState("ctl0")->lastFlashParameter, c.parameter);
    }
}

TEST_F(WriteFlashArrayControllerFirmwareTest, ARefusedPieceStopsTheChainWithTheFlashErrorAndResumesTheController)
{
    const std::vector<uint8_t> image = imageOf(4 * 16384);
    // Refuses piece 3 of 4, so two pieces have gone through and one would still follow.
    refuseOnce(COLLECT, 0x0403, 0x07);

    const auto result = FlashScene::attributesOf(flash(image));

    EXPECT_EQ(result.at(ATTR_NAME_STATUS), ATTR_VALUE_STATUS_DEVICE_FLASH_ERROR);
    // The refused command's own sense detail, the 0x07 given above, reaches the caller beside the
    // general flash error.
    EXPECT_EQ(result.at(ATTR_NAME_SCSI_ASCQ), "7");
    const std::vector<Request> expected = {
        {PAUSE, 0, 0},          {FREE, 0, 0}, {COLLECT, 0x0401, 16384}, {COLLECT, 0x0402, 16384},
        {COLLECT, 0x0403, 16384}, {RESUME, 0, 0},
    };
    EXPECT_EQ(requestsToController(), expected) << "no fourth piece, no flash, then the resume";
    auto state = OstrelSim::controllerState("ctl0");
    EXPECT_FALSE(state->backgroundActivityPaused);
    EXPECT_EQ(state->firmwareFlashes, 0u);
}

TEST_F(WriteFlashArrayControllerFirmwareTest, AnImageTheControllerRejectsIsAFlashErrorAndTheControllerResumes)
{
    std::vector<uint8_t> image = imageOf(20000);
    // The pieces are still accepted one by one; the damage shows only at the FLASH command, so the
    // expected log ends with FLASH and RESUME.
    image[100] ^= 0xFF; // the trailer's sum no longer matches

    const auto result = FlashScene::attributesOf(flash(image));

    EXPECT_EQ(result.at(ATTR_NAME_STATUS), ATTR_VALUE_STATUS_DEVICE_FLASH_ERROR);
    const std::vector<Request> requests = requestsToController();
    // Guards the index below, which would wrap around for a log of fewer than two entries.
    ASSERT_GE(requests.size(), 2u);
    EXPECT_EQ(requests[requests.size() - 2].opcode, FLASH);
    EXPECT_EQ(requests.back().opcode, RESUME);
    EXPECT_FALSE(OstrelSim::controllerState("ctl0")->backgroundActivityPaused);
}

// A refusal of each request the flash sends: whatever the flash answers, the controller's background
// activity runs again afterwards, or the answer names the resume that the controller refused; a
// refused pause is named, and nothing is flashed unpaused. The pause is refused after the
// controller carried it out, as a failing command status does not show it undone: only the flash's
// resume leaves the controller running.
TEST_F(WriteFlashArrayControllerFirmwareTest, EveryRefusalEndsResumedOrNamesTheRefusedResume)
{
    struct Case {
        const char *name;
        uint8_t opcode;
        uint32_t parameter;
        const char *status;
        // Whether background activity runs again at the end. It is false just for the refused
        // resume.
        bool resumed;
        const char *reason;
        // How many images the controller took. A refused resume comes after the flash, so it
        // counts 1 although the status is an error.
        uint32_t flashes;
        uint32_t pauses = 1;
    };
    const char *notPaused = ATTR_VALUE_OPERATION_FAILURE_REASON_BACKGROUND_ACTIVITY_NOT_PAUSED;
    const char *notResumed = ATTR_VALUE_OPERATION_FAILURE_REASON_BACKGROUND_ACTIVITY_NOT_RESUMED;
    // Two rows stand out: a refused FREE does not stop the flash, which still succeeds, and a
    // refused PAUSE ends as a plain failure instead of a flash error because no flash was tried.
    const Case cases[] = {
        {"the pause", PAUSE, 0, ATTR_VALUE_STATUS_FAILURE, true, notPaused, 0},
        {"the buffer's release", FREE, 0, ATTR_VALUE_STATUS_SUCCESS, true, "", 1},
        {"the first piece", COLLECT, 0x0201, ATTR_VALUE_STATUS_DEVICE_FLASH_ERROR, true, "", 0},
        {"the last piece", COLLECT, 0x0202, ATTR_VALUE_STATUS_DEVICE_FLASH_ERROR, true, "", 0},
        {"the flash", FLASH, 0, ATTR_VALUE_STATUS_DEVICE_FLASH_ERROR, true, "", 0},
        {"the resume", RESUME, 0, ATTR_VALUE_STATUS_DEVICE_FLASH_ERROR, false, notResumed, 1},
    };
    const std::vector<uint8_t> image = imageOf(2 * 16384);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A newly discovered controller for each case, so that the pause and flash counters
        // compared below start again from zero.
        controller_ = discoverController(R"(, "firmwareRevision": "2.50")");
        if (c.opcode == PAUSE)
            refuseOnceAfterTaking(c.opcode, c.parameter);
        else
            refuseOnce(c.opcode, c.parameter, 0x07);

        const auto result = FlashScene::attributesOf(flash(image));

        EXPECT_EQ(result.at(ATTR_NAME_STATUS), c.status);
        EXPECT_EQ(OstrelSim::controllerState("ctl0")->pauses, c.pauses) << "the controller took the pause";
        // The resume is refused only once, so a controller that is still paused here shows that
        // the flash did not send a second one.
        EXPECT_EQ(OstrelSim::controllerState("ctl0")->backgroundActivityPaused, !c.resumed);
        EXPECT_EQ(OstrelSim::controllerState("ctl0")->firmwareFlashes, c.flashes);
        // Looked up with find() because most cases carry no reason, and at() would throw for them;
        // a missing reason then compares as the empty text.
        const auto reason = result.find(ATTR_NAME_OPERATION_FAILURE_REASON);
        EXPECT_EQ(reason == result.end() ? "" : reason->second, c.reason);
    }
}

TEST_F(WriteFlashArrayControllerFirmwareTest, ImageArgumentsAreCheckedBeforeAnythingIsSent)
{
    const std::vector<uint8_t> image = imageOf(100);
    // A real address, so that a case with a bad size fails because of the size and not because of
    // the address.
    const std::string address = std::to_string(reinterpret_cast<uintptr_t>(image.data()));
    struct Case {
        const char *name;
        Arguments arguments;
        const char *status;
        const char *argumentName;
    };
    // With both missing, the size is the one reported. The limit case is 65535 * 16384 + 1 =
    // 1073725441 bytes, which would need a piece number beyond 16 bits. The address
    // 18446744073709551616 is 2 to the power of 64, one more than 64 bits can hold.
    const Case cases[] = {
        {"both missing", {}, ATTR_VALUE_STATUS_ARGUMENT_MISSING, ATTR_NAME_BUFFER_SIZE},
        {"size missing",
         {{ATTR_NAME_BUFFER_ADDRESS, address}},
         ATTR_VALUE_STATUS_ARGUMENT_MISSING,
         ATTR_NAME_BUFFER_SIZE},
        {"address missing",
         {{ATTR_NAME_BUFFER_SIZE, "100"}},
         ATTR_VALUE_STATUS_ARGUMENT_MISSING,
         ATTR_NAME_BUFFER_ADDRESS},
        {"size 0",
         {{ATTR_NAME_BUFFER_ADDRESS, address}, {ATTR_NAME_BUFFER_SIZE, "0"}},
         ATTR_VALUE_STATUS_ARGUMENT_INVALID,
         ATTR_NAME_BUFFER_SIZE},
        {"negative size",
         {{ATTR_NAME_BUFFER_ADDRESS, address}, {ATTR_NAME_BUFFER_SIZE, "-1"}},
         ATTR_VALUE_STATUS_ARGUMENT_INVALID,
         ATTR_NAME_BUFFER_SIZE},
        {"size without digits",
         {{ATTR_NAME_BUFFER_ADDRESS, address}, {ATTR_NAME_BUFFER_SIZE, "ten"}},
         ATTR_VALUE_STATUS_ARGUMENT_INVALID,
         ATTR_NAME_BUFFER_SIZE},
        {"65,536 pieces",
         {{ATTR_NAME_BUFFER_ADDRESS, address}, {ATTR_NAME_BUFFER_SIZE, "1073725441"}},
         ATTR_VALUE_STATUS_ARGUMENT_INVALID,
         ATTR_NAME_BUFFER_SIZE},
        {"address 0",
         {{ATTR_NAME_BUFFER_ADDRESS, "0"}, {ATTR_NAME_BUFFER_SIZE, "100"}},
         ATTR_VALUE_STATUS_ARGUMENT_INVALID,
         ATTR_NAME_BUFFER_ADDRESS},
        {"address past 64 bits",
         {{ATTR_NAME_BUFFER_ADDRESS, "18446744073709551616"}, {ATTR_NAME_BUFFER_SIZE, "100"}},
         ATTR_VALUE_STATUS_ARGUMENT_INVALID,
         ATTR_NAME_BUFFER_ADDRESS},
        {"address with a tail",
         {{ATTR_NAME_BUFFER_ADDRESS, address + "x"}, {ATTR_NAME_BUFFER_SIZE, "100"}},
         ATTR_VALUE_STATUS_ARGUMENT_INVALID,
         ATTR_NAME_BUFFER_ADDRESS},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = FlashScene::attributesOf(perform(controller_, operation_, c.arguments));
        EXPECT_EQ(result.at(ATTR_NAME_STATUS), c.status);
        EXPECT_EQ(result.at(ATTR_NAME_ARGUMENT_NAME), c.argumentName);
        // Not even a pause may go out, since a refused argument would otherwise disturb a
        // controller that is never flashed.
        EXPECT_TRUE(requestsToController().empty());
    }
}

TEST_F(WriteFlashArrayControllerFirmwareTest, TheOptionIsDescribedOnlyForAControllerThatSupportsIt)
{
    struct Case {
        const char *name;
        const char *controllerName;
        const char *vuxoSupported;
        // How many arguments the capability describes: the firmware file is there in each case,
        // and the option joins it only when both the controller's name and its flag fit.
        std::size_t classes;
    };
    const Case cases[] = {
        {"other controller", "ATTR_VALUE_CONTROLLER_NAME_KOLVISH", ATTR_VALUE_IS_VUXO_SUPPORTED_TRUE, 1},
        {"without the flag", ATTR_VALUE_CONTROLLER_NAME_MORVANE, nullptr, 1},
        {"flag false", ATTR_VALUE_CONTROLLER_NAME_MORVANE, ATTR_VALUE_IS_VUXO_SUPPORTED_FALSE, 1},
        {"supported", ATTR_VALUE_CONTROLLER_NAME_MORVANE, ATTR_VALUE_IS_VUXO_SUPPORTED_TRUE, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Core::AttributePublisher::Publish(*controller_, Core::Attribute(ATTR_NAME_CONTROLLER_NAME, c.controllerName));
        // The controller is shared by the cases, so the flag of the case before has to go;
        // otherwise the one without a flag would still see TRUE.
        controller_->RemovePrivateAttribute(ATTR_NAME_IS_VUXO_SUPPORTED);
        if (c.vuxoSupported != nullptr)
            Core::AttributePublisher::Publish(
                *controller_, Core::PrivateAttribute(ATTR_NAME_IS_VUXO_SUPPORTED, Common::Any(c.vuxoSupported)));
        const Core::CapabilityPtr root = operation_->GetCapability(controller_);
        std::vector<std::string> names;
        for (auto it = root->BeginChildren(); it != root->EndChildren(); ++it)
            names.push_back((*it)->GetAttribute(ATTR_NAME_ATTRIBUTE_NAME).c_str());
        // Has to stop on a wrong count, because the lines below index the names.
        ASSERT_EQ(names.size(), c.classes);
        EXPECT_EQ(names[0], ATTR_NAME_FIRMWARE_FILE_NAME);
        if (c.classes == 2) {
            EXPECT_EQ(names[1], ATTR_NAME_VUXO);
        }
    }
}

TEST_F(WriteFlashArrayControllerFirmwareTest, AControllerReportedMissingIsNotOffered)
{
    struct Case {
        const char *state;
        bool available;
    };
    // A state that reports some other problem, such as the cache's, does not withhold the flash;
    // only a controller that is not present does.
    const Case cases[] = {
        {nullptr, true},
        {ATTR_VALUE_CONTROLLER_STATE_CACHE_PROBLEM, true},
        {ATTR_VALUE_CONTROLLER_STATE_CONTROLLER_NOT_PRESENT, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.state == nullptr ? "no state" : c.state);
        // Without this the state published for the case before would remain when a case publishes
        // none.
        controller_->RemoveAttribute(ATTR_NAME_CONTROLLER_STATE);
        if (c.state != nullptr)
            Core::AttributePublisher::Publish(*controller_, Core::Attribute(ATTR_NAME_CONTROLLER_STATE, c.state));
        const Core::FilterReturn answer = operation_->GetFilter()->Apply(controller_);
        EXPECT_EQ(answer.IsAvailable(), c.available);
        if (!c.available) {
            // The reason given is the general unknown one, so a caller cannot learn from it that
            // the controller is absent.
            EXPECT_EQ(std::string(answer.GetAttribute(ATTR_NAME_UNAVAILABLE_REASON).c_str()),
                      ATTR_VALUE_UNAVAILABLE_REASON_UNKNOWN);
        }
    }
}

} // namespace
