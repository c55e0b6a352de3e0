#include "bench/support/LibraryBringUp.h"

#include "module/ModuleInit.h"
#include "module/ModuleOperationTable.h"
#include "module/RegisterModuleOperations.h"
#include "module/RegisterWriteOperations.h"

#include "commands/RegisterPayloadStructures.h"
#include "operations/flash/ControllerFlashVocabulary.h"
#include "operations/flash/RegisterFlashOperations.h"
#include "core/OperationRegistration.h"
#include "core/Vocabulary.h"
#include "operations/common/OperationVocabulary.h"
#include "operations/settings/Vocabulary.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Attachment {
    const char *type;
    const char *operation;
};

const Attachment allowList[] = {
    {ATTR_VALUE_TYPE_MOD_ROOT, OPERATION_DISCOVER_HOST_BUS_ADAPTERS},
    {ATTR_VALUE_TYPE_MOD_ROOT, OPERATION_DISCOVER_STORAGE_SYSTEMS},
    {ATTR_VALUE_TYPE_MOD_ROOT, OPERATION_DISCOVER_ARRAY_CONTROLLERS},
    {ATTR_VALUE_TYPE_MOD_ROOT, OPERATION_WRITE_ALLOWED_CONTROLLER_DISCOVERY},
    {ATTR_VALUE_TYPE_STORAGE_SYSTEM, OPERATION_DISCOVER_INITIATORS},
    {ATTR_VALUE_TYPE_STORAGE_SYSTEM, OPERATION_READ_STORAGE_SYSTEM_INFO},
    {ATTR_VALUE_TYPE_STORAGE_SYSTEM, OPERATION_DISCOVER_ARRAY_CONTROLLERS},
    {ATTR_VALUE_TYPE_STORAGE_SYSTEM, OPERATION_DISCOVER_STORAGE_ENCLOSURES},
    {ATTR_VALUE_TYPE_ARRAY_CONTROLLER, OPERATION_READ_ARRAY_CONTROLLER_INFO},
    {ATTR_VALUE_TYPE_ARRAY_CONTROLLER, OPERATION_DISCOVER_STORAGE_ENCLOSURES},
    {ATTR_VALUE_TYPE_ARRAY_CONTROLLER, OPERATION_DISCOVER_SEPS},
    {ATTR_VALUE_TYPE_ARRAY_CONTROLLER, OPERATION_WRITE_FLASH_ARRAY_CONTROLLER_FIRMWARE},
    {ATTR_VALUE_TYPE_ARRAY_CONTROLLER, OPERATION_WRITE_SET_BACKGROUND_ACTIVITY_STATE},
    {ATTR_VALUE_TYPE_ARRAY_CONTROLLER, OPERATION_WRITE_FLASH_SEP_FIRMWARE},
    {ATTR_VALUE_TYPE_ARRAY_CONTROLLER, OPERATION_WRITE_SOFT_RESET_ARRAY_CONTROLLER},
    {ATTR_VALUE_TYPE_STORAGE_ENCLOSURE, OPERATION_DISCOVER_SEPS},
    {ATTR_VALUE_TYPE_SEP, OPERATION_WRITE_FLASH_SEP_FIRMWARE},
    {ATTR_VALUE_TYPE_SEP, OPERATION_WRITE_RESET_SEP},
};

void attachAllowList()
{
    for (const Attachment &pair : allowList)
        Core::attachOperation(pair.type, pair.operation);
}

void registerEverything()
{
    RegisterPayloadStructures(false);
    Core::moduleInit(false, false);
    Core::registerModuleOperations();
    Operations::RegisterWriteOperations();
    registerFlashOperations();
}

using Pair = std::pair<std::string, std::string>;

// The module table's pairs in order, each once.
std::vector<Pair> moduleTablePairs()
{
    std::vector<Pair> pairs;
    for (const Core::OperationRow &row : Core::moduleOperationRows()) {
        std::unique_ptr<DeviceOperationCreatorBase> creator(row.newCreator());
        Core::DeviceOperationPtr operation = creator->Create();
        Pair pair{row.typeName, operation->GetName().c_str()};
        if (std::find(pairs.begin(), pairs.end(), pair) == pairs.end())
            pairs.push_back(pair);
    }
    return pairs;
}

} // namespace

void bringUpLibrary()
{
    registerEverything();
    static bool attached = false;
    if (attached)
        return;
    attachAllowList();
    attached = true;
}

void bringUpWholeLibrary()
{
    registerEverything();
    static bool attached = false;
    if (attached)
        return;
    std::vector<Pair> pairs = moduleTablePairs();
    for (const Pair &pair : pairs)
        Core::attachOperation(pair.first.c_str(), pair.second.c_str());
    for (const Attachment &pair : allowList) {
        if (std::find(pairs.begin(), pairs.end(), Pair{pair.type, pair.operation}) == pairs.end())
            Core::attachOperation(pair.type, pair.operation);
    }
    attached = true;
}
