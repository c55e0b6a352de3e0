/*
 * The NVRAM write and read operations run here against a simulated controller, "ctl0". A test
 * calls discover() first: it registers the operations, builds the scene from a JSON fragment and
 * leaves the found device in controller_, on which perform() and the filters then work. Outcomes
 * are judged from the returned attributes, from the log of BMIC requests and from the simulator's
 * own NVRAM, so a wrong request shows up even when the operation reports success.
 */
#include "tests/operations/flash/ControllerScene.h"
#include "tests/operations/flash/FlashScene.h"

#include "operations/flash/ControllerFlashVocabulary.h"
#include "operations/flash/ReadNVRAM.h"
#include "operations/flash/RegisterFlashOperations.h"
#include "operations/flash/WriteFlashNVRAM.h"

#include "operations/common/Vocabulary.h"

#include "core/AttributePublisher.h"
#include "core/Vocabulary.h"
#include "schema/Vocabulary.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace {

using namespace ControllerScene;

constexpr uint8_t NVRAM_PASS_THROUGH = 0x46;

// Enclosures with bays at the box indexes that name the controller's buses 0 and 1.
std::string enclosuresOnBuses(const std::string &bays0, const std::string &bays1)
{
    // The fragment opens with a comma because it follows other keys of a JSON object. The
    // arguments are pasted in unquoted, so they must be valid JSON values: "8" and "12" give
    // "bays": 8 for box 0 and "bays": 12 for box 1.
    return R"(, "enclosures": [{"boxIndex": 0, "bays": )" + bays0 + R"(}, {"boxIndex": 1, "bays": )" + bays1 + "}]";
}

std::vector<uint8_t> nvramImage()
{
    std::vector<uint8_t> image(256);
    // Steps of 3 modulo 256 reach all 256 byte values once (byte 0 is 1, byte 84 is 253, byte 85
    // wraps to 0), so a shifted, reordered or shortened transfer cannot compare equal.
    for (std::size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<uint8_t>(i * 3 + 1);
    return image;
}

std::vector<uint8_t> fileBytes(const std::string &path)
{
    std::ifstream file(path, std::ios::binary);
    // Stream-buffer iterators copy raw bytes without skipping whitespace. A file that cannot be
    // opened gives an empty vector.
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

class NVRAMTest : public ::testing::Test {
protected:
    void discover(const std::string &keys)
    {
        registerFlashOperations();
        controller_ = discoverController(keys);
        // The filters depend on the firmware family, so a supported one is published before a test
        // asks them anything.
        Core::AttributePublisher::Publish(
            *controller_, Core::PrivateAttribute(ATTR_NAME_CONTROLLER_FIRMWARE_FAMILY,
                                                 Common::Any(ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_KESTRIN)));
    }

    std::string outputPath() const { return testing::TempDir() + "nvram-" + std::to_string(getpid()) + ".bin"; }

    Core::DevicePtr controller_;
    Core::DeviceOperationPtr write_{new Operations::WriteFlashNVRAM()};
    Core::DeviceOperationPtr read_{new Operations::ReadNVRAM()};
};

TEST_F(NVRAMTest, AnImageWrittenToAnI2CIdReadsBackThroughAFile)
{
    discover(enclosuresOnBuses("8", "8"));
    const std::vector<uint8_t> image = nvramImage();
    Arguments arguments = imageArguments(image);
    arguments.push_back({ATTR_NAME_BMIC_I2C_ID, "4"});
    EXPECT_EQ(FlashScene::attributesOf(perform(controller_, write_, arguments)).at(ATTR_NAME_STATUS),
              ATTR_VALUE_STATUS_SUCCESS);
    // Looking into the simulator before reading back keeps a mistake shared by write and read from
    // cancelling itself out.
    EXPECT_EQ(OstrelSim::controllerState("ctl0")->nvram.at(4), image);

    const std::string path = outputPath();
    const auto read = FlashScene::attributesOf(
        perform(controller_, read_, {{ATTR_NAME_OUTPUT_FILE_NAME, path}, {ATTR_NAME_BMIC_I2C_ID, "4"}}));
    EXPECT_EQ(read.at(ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);
    EXPECT_EQ(fileBytes(path), image);
    std::remove(path.c_str());

    const auto requests = bmicRequestsTo("ctl0");
    // An ASSERT, since the loop below indexes two requests and must not run past a shorter log.
    ASSERT_EQ(requests.size(), 2u);
    struct Expected {
        uint32_t parameter;
        uint32_t tag;
    };
    // The write comes first, then the read. The top byte of the parameter is the I2C id, 4; the
    // next byte is 1 for the write and 0 for the read. The tag equals the 256 bytes transferred.
    const Expected expected[] = {{0x04010000, 256}, {0x04000000, 256}};
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(requests[i].opcode, NVRAM_PASS_THROUGH);
        EXPECT_EQ(requests[i].parameter, expected[i].parameter);
        EXPECT_EQ(requests[i].tag, expected[i].tag);
        EXPECT_EQ(requests[i].dataLength, 256u);
    }
}

TEST_F(NVRAMTest, AReadWhoseFileCannotBeWrittenFails)
{
    discover(enclosuresOnBuses("8", "8"));
    struct Case {
        const char *name;
        std::string path;
    };
    // The first path fails when the file is opened. On Linux, /dev/full opens normally and refuses
    // the data with "no space left", so an operation that checked only the opening would wrongly
    // report success.
    const Case cases[] = {
        {"a folder that does not exist", testing::TempDir() + "no-such-folder/nvram.bin"},
        {"a full device", "/dev/full"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto read = FlashScene::attributesOf(
            perform(controller_, read_, {{ATTR_NAME_OUTPUT_FILE_NAME, c.path}, {ATTR_NAME_BMIC_I2C_ID, "5"}}));
        EXPECT_EQ(read.at(ATTR_NAME_STATUS), ATTR_VALUE_STATUS_FAILURE);
    }
}

TEST_F(NVRAMTest, ArgumentsAreTestedInOrderAndAnI2CIdOutsideABytesRangeIsInvalid)
{
    discover(enclosuresOnBuses("8", "8"));
    const std::vector<uint8_t> image = nvramImage();
    const Arguments address = {imageArguments(image)[0]};
    struct Case {
        const char *name;
        Core::DeviceOperationPtr operation;
        Arguments arguments;
        const char *status;
        const char *argumentName;
    };
    // The first two cases lack two arguments each, and the id is the one named, so it is tested
    // before the buffer size and the output file. 300 is a number but exceeds 255, the largest
    // value of a byte; "four" is no number at all.
    const Case cases[] = {
        {"write without size or id", write_, address, ATTR_VALUE_STATUS_ARGUMENT_MISSING, ATTR_NAME_BMIC_I2C_ID},
        {"read without file or id", read_, {}, ATTR_VALUE_STATUS_ARGUMENT_MISSING, ATTR_NAME_BMIC_I2C_ID},
        {"read id 300",
         read_,
         {{ATTR_NAME_OUTPUT_FILE_NAME, outputPath()}, {ATTR_NAME_BMIC_I2C_ID, "300"}},
         ATTR_VALUE_STATUS_ARGUMENT_INVALID,
         ATTR_NAME_BMIC_I2C_ID},
        {"read id of letters",
         read_,
         {{ATTR_NAME_OUTPUT_FILE_NAME, outputPath()}, {ATTR_NAME_BMIC_I2C_ID, "four"}},
         ATTR_VALUE_STATUS_ARGUMENT_INVALID,
         ATTR_NAME_BMIC_I2C_ID},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = FlashScene::attributesOf(perform(controller_, c.operation, c.arguments));
        EXPECT_EQ(result.at(ATTR_NAME_STATUS), c.status);
        EXPECT_EQ(result.at(ATTR_NAME_ARGUMENT_NAME), c.argumentName);
        // The log is not cleared between cases, so a request sent by an earlier case would show
        // here too.
        EXPECT_TRUE(bmicRequestsTo("ctl0").empty());
    }
}

TEST_F(NVRAMTest, TheIdsOfferedAreThoseOfBusesWithBays)
{
    struct Case {
        const char *name;
        std::string keys;
        std::vector<std::string> ids;
        const char *reason;
    };
    const Case cases[] = {
        {"both buses", enclosuresOnBuses("8", "12"), {"4", "5"}, "available"},
        {"bus 0 without bays", enclosuresOnBuses("0", "12"), {"5"}, "available"},
        {"no enclosures", "", {}, ATTR_VALUE_UNAVAILABLE_REASON_NVRAM_NOT_FOUND},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Enclosures are part of the discovered scene, so each case needs a discovery of its own,
        // which replaces controller_.
        discover(c.keys);
        const Core::CapabilityPtr root = read_->GetCapability(controller_);
        std::vector<std::string> ids;
        std::size_t classes = 0;
        // The count advances in the loop header, so classes skipped by the continue are counted as
        // well. Bus 0 is offered as id 4 and bus 1 as id 5; without ids the root has no children
        // at all.
        for (auto it = root->BeginChildren(); it != root->EndChildren(); ++it, ++classes) {
            if ((*it)->GetAttribute(ATTR_NAME_ATTRIBUTE_NAME) != ATTR_NAME_BMIC_I2C_ID)
                continue;
            for (auto id = (*it)->BeginChildren(); id != (*it)->EndChildren(); ++id)
                ids.push_back((*id)->GetAttribute(ATTR_NAME_BMIC_I2C_ID).c_str());
        }
        EXPECT_EQ(ids, c.ids);
        EXPECT_EQ(classes, c.ids.empty() ? 0u : 2u);
        const Core::FilterReturn answer = write_->GetFilter()->Apply(controller_);
        EXPECT_EQ(answer.IsAvailable() ? "available"
                                       : std::string(answer.GetAttribute(ATTR_NAME_UNAVAILABLE_REASON).c_str()),
                  c.reason);
    }
}

TEST_F(NVRAMTest, OnlyKestrinControllersOfRecentFirmwareAreOffered)
{
    struct Case {
        const char *name;
        const char *family;
        const char *version; // null: not reported
        const char *reason;
    };
    // The first case fails on both family and version yet reports the family, which is therefore
    // tested first. The version limit lies between 0.01 and 0.02, and a controller that reports no
    // version is accepted.
    const Case cases[] = {
        {"another family", "ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_VANDREL", "0.01",
         ATTR_VALUE_UNAVAILABLE_REASON_OPERATION_NOT_SUPPORTED},
        {"version 0.01", ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_KESTRIN, "0.01",
         ATTR_VALUE_UNAVAILABLE_REASON_REQUIRE_CONTROLLER_FIRMWARE_UPGRADE},
        {"version 0.02", ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_KESTRIN, "0.02", "available"},
        {"version 1.50", ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_KESTRIN, "1.50", "available"},
        {"no version", ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_KESTRIN, nullptr, "available"},
    };
    discover(enclosuresOnBuses("8", "8"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Core::AttributePublisher::Publish(
            *controller_, Core::PrivateAttribute(ATTR_NAME_CONTROLLER_FIRMWARE_FAMILY, Common::Any(c.family)));
        // The controller is shared by all cases; without this removal the last one would still
        // carry version 1.50.
        controller_->RemoveAttribute(ATTR_NAME_FIRMWARE_VERSION);
        if (c.version != nullptr)
            Core::AttributePublisher::Publish(*controller_, Core::Attribute(ATTR_NAME_FIRMWARE_VERSION, c.version));
        for (const Core::DeviceOperationPtr &operation : {write_, read_}) {
            const Core::FilterReturn answer = operation->GetFilter()->Apply(controller_);
            EXPECT_EQ(answer.IsAvailable() ? "available"
                                           : std::string(answer.GetAttribute(ATTR_NAME_UNAVAILABLE_REASON).c_str()),
                      c.reason);
        }
    }
}

} // namespace
