#include "operations/discovery/SEPProductId.h"

#include "operations/common/ControllerVocabulary.h"

#include "core/Device.h"
#include "foundation/Synchronization/ProcessMutex.h"
#include "foundation/Synchronization/ScopedMutexLock.h"

namespace {

using Common::Synchronization::ProcessMutex;

const char internalBoard[] = "IE Internal TQB ";
const char externalBoard[] = "EE External TQB ";

ProcessMutex normalizeMutex;

bool beginsWith(const Common::string &id, const char *prefix)
{
    return id.substr(0, 3) == prefix;
}

// The nearest device at or above this one that carries a controller name; the root when none does.
Core::DevicePtr namedAncestor(Core::DevicePtr device)
{
    while (device->HasParent() && !device->HasAttribute(ATTR_NAME_CONTROLLER_NAME))
        device = device->GetParent();
    return device;
}

Common::string boardBehindController(const Core::DevicePtr &device, const Common::string &id)
{
    if (!namedAncestor(device)->HasAttributeValue(ATTR_NAME_CONTROLLER_NAME, ATTR_VALUE_CONTROLLER_NAME_MORVANE))
        return id;
    return beginsWith(id, "IE ") ? Common::string(internalBoard) : Common::string(externalBoard);
}

Common::string evaluationBoard(const Common::string &id)
{
    if (id == "615530 EvBd 255 " || id == "615330 EvBd 255 ")
        return internalBoard;
    if (id == "615470 EvBd 255 ")
        return externalBoard;
    return id;
}

} // namespace

Common::string SEPProductId::normalize(const Core::DevicePtr &device)
{
    Common::Synchronization::ScopedMutexLock<ProcessMutex> lock(normalizeMutex);
    if (!device->HasAttribute(ATTR_NAME_PRODUCT_ID))
        return Common::string();
    const Common::string id = device->GetAttribute(ATTR_NAME_PRODUCT_ID);
    if (beginsWith(id, "IE ") || beginsWith(id, "EE "))
        return boardBehindController(device, id);
    return evaluationBoard(id);
}
