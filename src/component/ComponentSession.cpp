/*
 * Holds the component behind the exports and keeps its life inside an engine session: made after
 * the session starts, deleted before the session ends.
 */
#include "src/component/ComponentSession.h"

#include "src/component/CComponent.h"
#include "src/Tessik/EngineSession.h"

#include "install/SystemFunctions.h"

namespace component {

namespace {

CComponent *theComponent = nullptr;

} // namespace

CComponent *attachedComponent()
{
    return theComponent;
}

void attachComponent(void *module)
{
    delete theComponent;
    // Cleared before the steps that may raise, so a failed attach leaves no dangling pointer.
    theComponent = nullptr;
    startEngineSession();
    theComponent = new CComponent;
    setModuleHandle(module);
    theComponent->Init();
}

void detachComponent(bool processEnds)
{
    delete theComponent;
    theComponent = nullptr;
    if (!processEnds)
        endEngineSession();
}

} // namespace component
