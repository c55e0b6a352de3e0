#include "src/Tessik/EngineBringUp.h"
#include "src/Tessik/EngineBringUpReset.h"

#include "src/Tessik/DebugLogFile.h"
#include "src/Tessik/OperationAllowList.h"

#include "commands/RegisterPayloadStructures.h"
#include "core/OperationRegistration.h"
#include "foundation/DebugLog.h"
#include "foundation/Logging.h"
#include "module/ModuleInit.h"
#include "module/RegisterModuleOperations.h"
#include "module/RegisterWriteOperations.h"
#include "operations/discovery/RegisterPresentationOperations.h"
#include "operations/flash/RegisterFlashOperations.h"

#include <mutex>

namespace {

// Two threads may bring the engine up at once: the registration tables are filled by one at a
// time, and the allow list is attached once (a second attachment would offer every operation
// twice) until a test forgets it under the same lock.
std::mutex bringUpLock;
bool allowListAttached = false;

// Made and registered with a session's first bring-up and taken out at its end, so that nothing of
// it is left once the component is unloaded; null between sessions.
Common::shared_ptr<DebugLogFile> debugLog;

void startDebugLog()
{
    if (debugLog.get() == nullptr) {
        debugLog = Common::shared_ptr<DebugLogFile>(new DebugLogFile("kivalog.txt"));
        Common::DebugLog::addStream(debugLog);
        return;
    }
    debugLog->restart();
}

void attachAllowList()
{
    if (allowListAttached)
        return;
    for (const OperationAllowance &pair : operationAllowList())
        Core::attachOperation(pair.type, pair.operation);
    allowListAttached = true;
}

} // namespace

void closeEngineDebugLog()
{
    const std::lock_guard<std::mutex> lock(bringUpLock);
    if (debugLog.get() == nullptr)
        return;
    Common::DebugLog::removeStream(debugLog);
    debugLog = Common::shared_ptr<DebugLogFile>();
}

void ForgetEngineAttachmentForTests()
{
    const std::lock_guard<std::mutex> lock(bringUpLock);
    allowListAttached = false;
}

void registerEngineOperations()
{
    RegisterPayloadStructures(false);
    Core::moduleInit(false, false);
    Core::registerModuleOperations();
    Operations::RegisterWriteOperations();
    registerFlashOperations();
    Operations::registerPresentationOperations();
}

void bringUpEngineLibrary()
{
    const std::lock_guard<std::mutex> lock(bringUpLock);
    util::log("Calling module init functions");
    registerEngineOperations();
    startDebugLog();
    attachAllowList();
}
