/*
 * Ties the flash and maintenance operations to the device types they run on, and adds one row to
 * the SCSI status table. Each pair goes through registerPair, which records the type's operation
 * list and then a creator for the operation, both under the type's name. The status row turns one
 * particular sense answer into the device flash error, the status that the reset decision after a
 * processor flash looks for.
 */
#include "operations/flash/RegisterFlashOperations.h"

#include "operations/flash/FlashVocabulary.h"
#include "operations/flash/ReadNVRAM.h"
#include "operations/flash/WriteBackgroundActivity.h"
#include "operations/flash/WriteFlashArrayControllerFirmware.h"
#include "operations/flash/WriteFlashDrivePellisCarrier.h"
#include "operations/flash/WriteFlashFBWC.h"
#include "operations/flash/WriteFlashNVRAM.h"
#include "operations/flash/WriteFlashSEPFirmware.h"
#include "operations/flash/WriteResetSEP.h"
#include "operations/flash/WriteSoftResetArrayController.h"
#include "operations/flash/WriteToggleActiveRomImage.h"

#include "core/DeviceOperationRegistry.h"
#include "core/OperationRegistration.h"
#include "core/Vocabulary.h"
#include "schema/ArrayController.h"
#include "schema/PhysicalDrive.h"
#include "schema/SEP.h"
#include "transport/SCSIStatus.h"

namespace {

// This and ANY are the wildcards of the status row: the fields given them match whatever the
// device reports.
constexpr uint16_t ANY_COMMAND_STATUS = 0xFFFF;
constexpr uint8_t ANY = 0xFF;
// The SCSI status byte saying that sense data is available; the sense key and the additional sense
// code below narrow it down.
constexpr uint8_t CHECK_CONDITION = 0x02;
constexpr uint8_t ILLEGAL_REQUEST = 0x05;
constexpr uint8_t FLASH_ERROR_ASC = 0x2C;

// Type picks the operation list and typeName the name it is recorded under. The compiler cannot
// check that the two agree, so each call must pair them correctly.
template <class Type, class Operation>
void registerPair(const char *typeName)
{
    Core::registerTypeRegistry(typeName, DeviceOperationRegistry<Type>::GetOperationList());
    Core::registerOperationCreator(typeName, new DeviceOperationCreator<Operation>());
}

} // namespace

void registerFlashOperations()
{
    using namespace Operations;
    using Schema::ArrayController;
    registerPair<ArrayController, WriteFlashArrayControllerFirmware>(ATTR_VALUE_TYPE_ARRAY_CONTROLLER);
    registerPair<ArrayController, WriteFlashNVRAM>(ATTR_VALUE_TYPE_ARRAY_CONTROLLER);
    registerPair<ArrayController, ReadNVRAM>(ATTR_VALUE_TYPE_ARRAY_CONTROLLER);
    registerPair<ArrayController, WriteFlashFBWC>(ATTR_VALUE_TYPE_ARRAY_CONTROLLER);
    registerPair<ArrayController, WriteFlashSEPFirmware>(ATTR_VALUE_TYPE_ARRAY_CONTROLLER);
    registerPair<ArrayController, WriteToggleActiveRomImage>(ATTR_VALUE_TYPE_ARRAY_CONTROLLER);
    registerPair<ArrayController, WriteSoftResetArrayController>(ATTR_VALUE_TYPE_ARRAY_CONTROLLER);
    registerPair<ArrayController, WriteBackgroundActivity>(ATTR_VALUE_TYPE_ARRAY_CONTROLLER);
    // The same operation is registered for controllers above and for a single processor here; its
    // argument description differs between the two.
    registerPair<Schema::SEP, WriteFlashSEPFirmware>(ATTR_VALUE_TYPE_SEP);
    registerPair<Schema::SEP, WriteResetSEP>(ATTR_VALUE_TYPE_SEP);
    registerPair<Schema::PhysicalDrive, WriteFlashDrivePellisCarrier>(ATTR_VALUE_TYPE_PHYSICAL_DRIVE);
    // The fields run from command status through SCSI status, sense key and ASC to ASCQ. An answer
    // of 0x02, 0x05, 0x2C matches whatever its ASCQ.
    SCSIStatus::addStatusRow(ANY_COMMAND_STATUS, CHECK_CONDITION, ILLEGAL_REQUEST, FLASH_ERROR_ASC, ANY,
                             ATTR_VALUE_STATUS_DEVICE_FLASH_ERROR);
}
