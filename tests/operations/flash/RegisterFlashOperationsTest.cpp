/*
 * Checks what registering the flash operations leaves behind in two shared places: the operation
 * list of each schema type, and the table that turns a SCSI status and its sense data into a
 * status name. The first test attaches operations by name and compares what a type's list gained.
 * The second makes the simulated controller refuse a command and reads the status that comes back
 * from the performed operation. Both places outlive a single call, so the tests register
 * repeatedly and look at differences.
 */
#include "tests/operations/flash/ControllerScene.h"
#include "tests/operations/flash/FlashScene.h"

#include "operations/flash/ControllerFlashVocabulary.h"
#include "operations/flash/FlashVocabulary.h"
#include "operations/flash/RegisterFlashOperations.h"
#include "operations/flash/WriteToggleActiveRomImage.h"

#include "core/DeviceOperationRegistry.h"
#include "core/OperationRegistration.h"
#include "core/Vocabulary.h"
#include "schema/ArrayController.h"
#include "schema/PhysicalDrive.h"
#include "schema/SEP.h"
#include "schema/StorageSystem.h"
#include "transport/SCSIStatus.h"

#include <gtest/gtest.h>

namespace {

using namespace ControllerScene;

template <class Type>
std::vector<std::string> operationsOf()
{
    std::vector<std::string> names;
    for (const Core::DeviceOperationPtr &operation : *DeviceOperationRegistry<Type>::GetOperationList())
        names.push_back(operation->GetName().c_str());
    return names;
}

// Attaches the operation to the type and gives the names the type's list gained.
template <class Type>
std::vector<std::string> attach(const char *type, const char *operation)
{
    // The length before attaching marks where new entries start, so operations attached earlier do
    // not count. This relies on the list growing at its end: with three names before and four
    // after, only the fourth is returned.
    const std::size_t before = operationsOf<Type>().size();
    Core::attachOperation(type, operation);
    std::vector<std::string> names = operationsOf<Type>();
    return {names.begin() + static_cast<std::ptrdiff_t>(before), names.end()};
}

using Added = std::vector<std::string>;

TEST(RegisterFlashOperations, EachOperationAttachesToItsTypesOnlyAndOnceAfterASecondRegistration)
{
    // Registered twice before anything is attached, so an operation kept twice would show as two
    // names where Added{name} holds one.
    registerFlashOperations();
    registerFlashOperations();
    const char *controllerOperations[] = {
        OPERATION_WRITE_FLASH_ARRAY_CONTROLLER_FIRMWARE,
        OPERATION_WRITE_FLASH_NVRAM,
        OPERATION_READ_NVRAM,
        OPERATION_WRITE_FLASH_FBWC,
        OPERATION_WRITE_TOGGLE_ACTIVE_ROM_IMAGE,
        OPERATION_WRITE_SOFT_RESET_ARRAY_CONTROLLER,
        OPERATION_WRITE_SET_BACKGROUND_ACTIVITY_STATE,
    };
    for (const char *name : controllerOperations) {
        SCOPED_TRACE(name);
        EXPECT_EQ(attach<Schema::ArrayController>(ATTR_VALUE_TYPE_ARRAY_CONTROLLER, name), Added{name});
        // Attaching to a type the operation does not support must leave that type's list as it
        // was, hence the empty expectation.
        EXPECT_EQ(attach<Schema::SEP>(ATTR_VALUE_TYPE_SEP, name), Added{});
        EXPECT_EQ(attach<Schema::PhysicalDrive>(ATTR_VALUE_TYPE_PHYSICAL_DRIVE, name), Added{});
    }
    // The processor flash is the one operation here that two types accept; the reset and the
    // carrier flash below each go to a single type.
    const char *sepFlash = OPERATION_WRITE_FLASH_SEP_FIRMWARE;
    EXPECT_EQ(attach<Schema::ArrayController>(ATTR_VALUE_TYPE_ARRAY_CONTROLLER, sepFlash), Added{sepFlash});
    EXPECT_EQ(attach<Schema::SEP>(ATTR_VALUE_TYPE_SEP, sepFlash), Added{sepFlash});
    EXPECT_EQ(attach<Schema::StorageSystem>(ATTR_VALUE_TYPE_STORAGE_SYSTEM, sepFlash), Added{});
    const char *sepReset = OPERATION_WRITE_RESET_SEP;
    EXPECT_EQ(attach<Schema::SEP>(ATTR_VALUE_TYPE_SEP, sepReset), Added{sepReset});
    EXPECT_EQ(attach<Schema::ArrayController>(ATTR_VALUE_TYPE_ARRAY_CONTROLLER, sepReset), Added{});
    const char *carrier = OPERATION_WRITE_FLASH_DRIVE_PELLIS_CARRIER;
    EXPECT_EQ(attach<Schema::PhysicalDrive>(ATTR_VALUE_TYPE_PHYSICAL_DRIVE, carrier), Added{carrier});
    EXPECT_EQ(attach<Schema::ArrayController>(ATTR_VALUE_TYPE_ARRAY_CONTROLLER, carrier), Added{});
    EXPECT_EQ(attach<Schema::StorageSystem>(ATTR_VALUE_TYPE_STORAGE_SYSTEM, carrier), Added{});
}

TEST(RegisterFlashOperations, ACommandRefusedWithAsc2CIsAFlashErrorWhateverItsQualifierAndCommandStatus)
{
    registerFlashOperations();
    const Core::DevicePtr controller = discoverController();
    const Core::DeviceOperationPtr toggle(new Operations::WriteToggleActiveRomImage());
    struct Case {
        const char *name;
        uint8_t asc;
        uint8_t ascq;
        uint16_t commandStatus;
        const char *status;
    };
    const Case cases[] = {
        {"ascq 0", 0x2C, 0x00, 1, ATTR_VALUE_STATUS_DEVICE_FLASH_ERROR},
        {"ascq 0x7F", 0x2C, 0x7F, 1, ATTR_VALUE_STATUS_DEVICE_FLASH_ERROR},
        {"command status 0x10", 0x2C, 0x01, 0x10, ATTR_VALUE_STATUS_DEVICE_FLASH_ERROR},
        {"another asc", 0x20, 0x00, 1, ATTR_VALUE_STATUS_FAILURE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Status 2 is CHECK CONDITION and sense key 5 ILLEGAL REQUEST. Both stay fixed, so only
        // the additional sense code separates the flash error from the plain failure in the last
        // case.
        OstrelSim::Fault fault;
        fault.match.device = "ctl0";
        fault.match.code = 0xFC;
        fault.scsiStatus = 2;
        fault.sense = {5, c.asc, c.ascq};
        fault.commandStatus = c.commandStatus;
        OstrelSim::injectFault(fault);
        EXPECT_EQ(FlashScene::attributesOf(perform(controller, toggle, {})).at(ATTR_NAME_STATUS), c.status);
    }

    // The row is replaced, never doubled: renamed once, it takes its name back from one more
    // registration.
    SCSIStatus::addStatusRow(0xFFFF, 2, 5, 0x2C, 0xFF, "ATTR_VALUE_STATUS_RENAMED");
    // The row just renamed has 0xFFFF and 0xFF in the places of the command status and the
    // qualifier, the two values the cases above vary without changing the answer.
    refuseOnce(0xFC, 0);
    EXPECT_EQ(FlashScene::attributesOf(perform(controller, toggle, {})).at(ATTR_NAME_STATUS),
              "ATTR_VALUE_STATUS_RENAMED");
    // Must come after the renamed row was seen in effect; otherwise the last expectation would
    // hold even if registering again changed nothing.
    registerFlashOperations();
    refuseOnce(0xFC, 0);
    EXPECT_EQ(FlashScene::attributesOf(perform(controller, toggle, {})).at(ATTR_NAME_STATUS),
              ATTR_VALUE_STATUS_DEVICE_FLASH_ERROR);
}

} // namespace
