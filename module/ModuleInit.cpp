#include "module/ModuleInit.h"

#include "module/EventSourceKivaModTreeDelta.h"

#include "core/EventSourceTable.h"
#include "core/ModuleSwitches.h"
#include "core/Vocabulary.h"
#include "operations/discovery/SchemaHooks.h"
#include "operations/settings/BootControllerAnswer.h"

namespace Core {

void moduleInit(const bool &debugXml, const bool &operationTiming)
{
    setModuleSwitches(debugXml, operationTiming);
    registerEventSource(EVENT_SOURCE_KIVAMOD_TREE_DELTA, new EventSourceCreator<EventSourceKivaModTreeDelta>());
    // The schema consults discovery services it may not depend on; they are installed here, before
    // anything is discovered.
    Operations::InstallSchemaHooks();
    Operations::InstallBootControllerAnswer();
}

} // namespace Core
