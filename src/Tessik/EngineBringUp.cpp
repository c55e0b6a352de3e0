#include "src/Tessik/EngineBringUp.h"

#include "src/Tessik/DebugLogFile.h"
#include "src/Tessik/OperationAllowList.h"

#include "commands/RegisterPayloadStructures.h"
#include "core/DeviceOperationCreator.h"
#include "core/DeviceOperationRegistry.h"
#include "core/OperationRegistration.h"
#include "foundation/DebugLog.h"
#include "foundation/Logging.h"
#include "module/ModuleInit.h"
#include "module/RegisterModuleOperations.h"
#include "operations/flash/FlashVocabulary.h"
#include "operations/flash/WriteBackgroundActivity.h"
#include "operations/flash/WriteFlashSEPFirmware.h"
#include "operations/flash/WriteResetSEP.h"
#include "schema/ArrayController.h"
#include "schema/SEP.h"
#include "schema/Vocabulary.h"
#include "transport/SCSIStatus.h"

namespace {

template <class Type, class Operation>
void registerPair(const char *typeName)
{
    Core::registerTypeRegistry(typeName, DeviceOperationRegistry<Type>::GetOperationList());
    Core::registerOperationCreator(typeName, new DeviceOperationCreator<Operation>());
}

// The processor flash, its reset and the background-activity pause, with the flash error's status
// row (CHECK CONDITION, ILLEGAL REQUEST, ASC 0x2C, any ASCQ and command status).
void registerFlashOperations()
{
    using namespace Operations;
    registerPair<Schema::ArrayController, WriteFlashSEPFirmware>(ATTR_VALUE_TYPE_ARRAY_CONTROLLER);
    registerPair<Schema::ArrayController, WriteBackgroundActivity>(ATTR_VALUE_TYPE_ARRAY_CONTROLLER);
    registerPair<Schema::SEP, WriteFlashSEPFirmware>(ATTR_VALUE_TYPE_SEP);
    registerPair<Schema::SEP, WriteResetSEP>(ATTR_VALUE_TYPE_SEP);
    SCSIStatus::addStatusRow(0xFFFF, 0x02, 0x05, 0x2C, 0xFF, ATTR_VALUE_STATUS_DEVICE_FLASH_ERROR);
}

void startDebugLog()
{
    static DebugLogFile *file = [] {
        auto *made = new DebugLogFile("kivalog.txt");
        Common::DebugLog::addStream(Common::shared_ptr<Common::OutputStream>(made));
        return made;
    }();
    file->restart();
}

void attachAllowList()
{
    static const bool attached = [] {
        for (const OperationAllowance &pair : operationAllowList())
            Core::attachOperation(pair.type, pair.operation);
        return true;
    }();
    (void)attached;
}

} // namespace

void bringUpEngineLibrary()
{
    util::log("Calling module init functions");
    RegisterPayloadStructures(false);
    Core::moduleInit(false, false);
    Core::registerModuleOperations();
    registerFlashOperations();
    startDebugLog();
    attachAllowList();
}
