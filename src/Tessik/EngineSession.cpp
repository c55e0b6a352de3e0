#include "src/Tessik/EngineSession.h"

#include "src/Tessik/EngineBringUp.h"
#include "src/Tessik/EngineState.h"
#include "src/Tessik/TessikFlash.h"

#include "foundation/Logging.h"

#include <unistd.h>

namespace {

TessikFlash *runningEngine()
{
    auto *current = dynamic_cast<TessikFlash *>(PellisComponent::registered());
    return current != nullptr && current->isFlashRunning() ? current : nullptr;
}

} // namespace

TessikFlash &startEngineSession()
{
    if (TessikFlash *running = runningEngine())
        return *running;
    // The earlier engine, deleted here, discards its unwritten report and points the logger at
    // standard output as it goes.
    TessikFlash *made = createEngine();
    engineState() = EngineState();
    util::Logging::instance()->setFileDescriptor(STDERR_FILENO);
    util::Logging::instance()->setDebug(false);
    return *made;
}

void endEngineSession()
{
    if (runningEngine() != nullptr)
        return;
    PellisComponent::destroy();
    engineState() = EngineState();
    closeEngineDebugLog();
}
