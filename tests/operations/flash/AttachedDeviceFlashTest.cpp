/*
 * Exercises the two operations that flash something attached to a controller, its cache module or
 * a drive's carrier, against the simulated controller ctl0. Some tests perform an operation and
 * then read the request log and the firmware revision the simulator holds. The others ask the
 * operation's filter whether it is offered, after setting the attributes the answer depends on.
 */
#include "tests/operations/flash/ControllerScene.h"
#include "tests/operations/flash/FlashScene.h"

#include "operations/flash/ControllerFlashVocabulary.h"
#include "operations/flash/RegisterFlashOperations.h"
#include "operations/flash/WriteFlashDrivePellisCarrier.h"
#include "operations/flash/WriteFlashFBWC.h"

#include "operations/common/ControllerVocabulary.h"

#include "core/AttributePublisher.h"
#include "core/Vocabulary.h"
#include "schema/PhysicalDrive.h"
#include "schema/Vocabulary.h"

#include <gtest/gtest.h>

namespace {

using namespace ControllerScene;

// Both operations send this opcode. The parameter tells the targets apart: 0 for the cache module,
// the drive's number and a 01 byte for a carrier.
constexpr uint8_t FLASH_ATTACHED_DEVICE = 0x6C;

// The length is that of the finished image: the generator is asked for 24 bytes less, and the
// first test finds all 100000 bytes in the request. A length below 24 would wrap around, as the
// type is unsigned.
std::vector<uint8_t> imageOf(std::size_t length, const char *revision)
{
    return OstrelSim::firmwareImage(revision, OstrelSim::ImageFormat::Binary, length - 24);
}

// Removed first, so that the new value takes the place of the old one. A null value leaves the
// attribute absent, which is how a table row says that it was never reported.
void setPrivate(const Core::DevicePtr &device, const char *name, const char *value)
{
    device->RemovePrivateAttribute(name);
    if (value != nullptr)
        Core::AttributePublisher::Publish(*device, Core::PrivateAttribute(name, Common::Any(value)));
}

// Folds the filter's answer into one text, so that a table can hold "available" beside the reasons
// for a refusal. The result is a string of its own and does not depend on the answer living on.
std::string reasonOf(const Core::FilterReturn &answer)
{
    return answer.IsAvailable() ? "available" : answer.GetAttribute(ATTR_NAME_UNAVAILABLE_REASON).c_str();
}

// GoogleTest builds this fixture anew for each test, so the attributes one test changes on its
// controller are not seen by the next.
class AttachedDeviceFlashTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        registerFlashOperations();
        // The keys begin with a comma because they are appended to those the controller already
        // has. Drives 5 and 300 lie on either side of 255, so one device number fits in a byte and
        // the other does not.
        controller_ = discoverController(R"(, "cacheModuleFirmware": "1.00",
            "physicalDrives": [{"number": 5, "carrierFirmware": "1.00"}, {"number": 300, "carrierFirmware": "1.00"}])");
    }

    Core::DevicePtr controller_;
    Core::DeviceOperationPtr cacheModule_{new Operations::WriteFlashFBWC()};
    Core::DeviceOperationPtr carrier_{new Operations::WriteFlashDrivePellisCarrier()};
};

TEST_F(AttachedDeviceFlashTest, TheCacheModuleTakesALargeImageInOneCommand)
{
    // More than 65535 bytes, so neither the data length nor the tag could carry the size in 16
    // bits.
    const std::vector<uint8_t> image = imageOf(100000, "2.00");
    const auto result = FlashScene::attributesOf(perform(controller_, cacheModule_, imageArguments(image)));

    EXPECT_EQ(result.at(ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);
    const auto requests = bmicRequestsTo("ctl0");
    ASSERT_EQ(requests.size(), 1u) << "no pause, no pieces";
    EXPECT_EQ(requests[0].opcode, FLASH_ATTACHED_DEVICE);
    EXPECT_EQ(requests[0].parameter, 0u);
    EXPECT_EQ(requests[0].dataLength, 100000u);
    EXPECT_EQ(requests[0].tag, 100000u);
    EXPECT_EQ(OstrelSim::controllerState("ctl0")->cacheModuleFirmware, "2.00");
}

TEST_F(AttachedDeviceFlashTest, AControllerWithoutACacheModuleRefusesTheFlash)
{
    // Replaces the controller of SetUp by one discovered without the cacheModuleFirmware key,
    // which is what makes the module absent.
    controller_ = discoverController();
    const std::vector<uint8_t> image = imageOf(1000, "2.00");
    const auto result = FlashScene::attributesOf(perform(controller_, cacheModule_, imageArguments(image)));
    EXPECT_NE(result.at(ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);
    EXPECT_EQ(result.at(ATTR_NAME_SCSI_ASC), "36");
}

TEST_F(AttachedDeviceFlashTest, TheCarrierIsNamedByTheDrivesDeviceNumberAcrossParameterAndFlagByte)
{
    struct Case {
        const char *number;
        uint32_t parameter;
        uint16_t flagByte;
        uint16_t drive;
    };
    // The number 300 is 0x12C: its low byte 0x2C becomes the top byte of the parameter, its high
    // byte 0x01 the high byte of bmicIndex. The number 5 has no high byte, so the parameter starts
    // with 0x05 and the flag byte is 0.
    const Case cases[] = {
        {"300", 0x2C010000, 0x01, 300},
        {"5", 0x05010000, 0x00, 5},
    };
    const std::vector<uint8_t> image = imageOf(5000, "1.10");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.number);
        // Without this the second row would find the first row's request as well and fail the
        // count of one.
        OstrelSim::clearRequestLog();
        const Core::DevicePtr drive = driveBelow(controller_, c.number);
        const auto result = FlashScene::attributesOf(perform(drive, carrier_, imageArguments(image)));
        EXPECT_EQ(result.at(ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);
        const auto requests = bmicRequestsTo("ctl0");
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].opcode, FLASH_ATTACHED_DEVICE);
        EXPECT_EQ(requests[0].parameter, c.parameter);
        EXPECT_EQ(requests[0].bmicIndex >> 8, c.flagByte);
        EXPECT_EQ(requests[0].tag, 5000u);
        // Looked up by drive number, so an image that reached the other carrier would not pass.
        // at() throws if the simulator knows no carrier for the drive.
        EXPECT_EQ(OstrelSim::controllerState("ctl0")->carrierFirmware.at(c.drive), "1.10");
    }
}

TEST_F(AttachedDeviceFlashTest, ADriveWithoutACarryingControllerFailsAndSendsNothing)
{
    // The parent is a bare physical drive, so the way up from this drive meets no controller that
    // could take the command. ctl0 still exists, and its empty log shows that it was not used
    // instead.
    const Core::DevicePtr lonely =
        driveBelow(Core::DevicePtr(new Schema::PhysicalDrive(OstrelDeviceRecord{}, 0, 0)), "5");
    const std::vector<uint8_t> image = imageOf(100, "1.10");
    const auto result = FlashScene::attributesOf(perform(lonely, carrier_, imageArguments(image)));
    EXPECT_EQ(result.at(ATTR_NAME_STATUS), ATTR_VALUE_STATUS_FAILURE);
    EXPECT_TRUE(bmicRequestsTo("ctl0").empty());
    EXPECT_EQ(reasonOf(carrier_->GetFilter()->Apply(lonely)), ATTR_VALUE_UNAVAILABLE_REASON_OPERATION_NOT_SUPPORTED);
}

TEST_F(AttachedDeviceFlashTest, TheCacheModuleFlashIsOfferedOnCorvelControllersWithTheCacheInstalled)
{
    struct Case {
        const char *name;
        const char *family;
        const char *supported;
        const char *installed;
        const char *reason;
    };
    // The rows show which check wins. In the first both cache flags are true and the family alone
    // refuses; in the second the family fits and the missing support flag gives the reason; in the
    // third only the installed flag is left to object.
    const Case cases[] = {
        {"another family", "ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_KESTRIN", ATTR_VALUE_CORVEL_CACHE_SUPPORTED_TRUE,
         ATTR_VALUE_CORVEL_CACHE_INSTALLED_TRUE, ATTR_VALUE_UNAVAILABLE_REASON_OPERATION_NOT_SUPPORTED},
        {"flags missing", ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_CORVEL, nullptr, nullptr,
         ATTR_VALUE_UNAVAILABLE_REASON_WRITE_CACHE_NOT_SUPPORTED},
        {"not installed", ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_CORVEL, ATTR_VALUE_CORVEL_CACHE_SUPPORTED_TRUE,
         ATTR_VALUE_CORVEL_CACHE_INSTALLED_FALSE, ATTR_VALUE_UNAVAILABLE_REASON_WRITE_CACHE_NOT_INSTALLED},
        {"installed", ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_CORVEL, ATTR_VALUE_CORVEL_CACHE_SUPPORTED_TRUE,
         ATTR_VALUE_CORVEL_CACHE_INSTALLED_TRUE, "available"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // All three are written in each row because the rows share one controller; a value left
        // from the row before could decide the answer.
        setPrivate(controller_, ATTR_NAME_CONTROLLER_FIRMWARE_FAMILY, c.family);
        setPrivate(controller_, ATTR_NAME_CORVEL_CACHE_SUPPORTED, c.supported);
        setPrivate(controller_, ATTR_NAME_CORVEL_CACHE_INSTALLED, c.installed);
        EXPECT_EQ(reasonOf(cacheModule_->GetFilter()->Apply(controller_)), c.reason);
    }
}

TEST_F(AttachedDeviceFlashTest, TheCarrierFlashIsOfferedForAuthenticatedCarriersBehindCorvelControllers)
{
    struct Case {
        const char *name;
        const char *family;
        const char *carrier; // null: not reported
        const char *reason;
    };
    // The family is read from the controller and the authentication status from the drive. Only
    // the exact OK value passes: the "not applicable" value also ends in OK and is refused, and a
    // status that was not reported counts as not OK.
    const Case cases[] = {
        {"another family", "ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_KESTRIN", ATTR_VALUE_CARRIER_AUTHENTICATION_STATUS_OK,
         ATTR_VALUE_UNAVAILABLE_REASON_OPERATION_NOT_SUPPORTED},
        {"failed", ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_CORVEL, "ATTR_VALUE_CARRIER_AUTHENTICATION_STATUS_FAIL",
         ATTR_VALUE_UNAVAILABLE_REASON_CARRIER_AUTHENTICATION_STATUS_NOT_OK},
        {"not applicable", ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_CORVEL,
         "ATTR_VALUE_CARRIER_AUTHENTICATION_STATUS_NOT_APPLICABLE_OK",
         ATTR_VALUE_UNAVAILABLE_REASON_CARRIER_AUTHENTICATION_STATUS_NOT_OK},
        {"not reported", ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_CORVEL, nullptr,
         ATTR_VALUE_UNAVAILABLE_REASON_CARRIER_AUTHENTICATION_STATUS_NOT_OK},
        {"authenticated", ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_CORVEL, ATTR_VALUE_CARRIER_AUTHENTICATION_STATUS_OK,
         "available"},
    };
    const Core::DevicePtr drive = driveBelow(controller_, "5");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        setPrivate(controller_, ATTR_NAME_CONTROLLER_FIRMWARE_FAMILY, c.family);
        // Removed even when the row publishes nothing, so that "not reported" does not see the
        // status of the row before it.
        drive->RemoveAttribute(ATTR_NAME_CARRIER_AUTHENTICATION_STATUS);
        if (c.carrier != nullptr)
            Core::AttributePublisher::Publish(*drive,
                                              Core::Attribute(ATTR_NAME_CARRIER_AUTHENTICATION_STATUS, c.carrier));
        EXPECT_EQ(reasonOf(carrier_->GetFilter()->Apply(drive)), c.reason);
    }
}

} // namespace
