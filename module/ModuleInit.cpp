#include "module/ModuleInit.h"

#include "module/EventSourceKivaModTreeDelta.h"

#include "core/EventSourceTable.h"
#include "core/ModuleSwitches.h"
#include "core/Vocabulary.h"

namespace Core {

void moduleInit(const bool &debugXml, const bool &operationTiming)
{
    setModuleSwitches(debugXml, operationTiming);
    registerEventSource(EVENT_SOURCE_KIVAMOD_TREE_DELTA, new EventSourceCreator<EventSourceKivaModTreeDelta>());
}

} // namespace Core
