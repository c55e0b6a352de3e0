/*
 * Turns the product id a device reports into the one the tables are keyed by. A board-prefix match
 * is tried first and settled by the controller above the device; other ids are tried as evaluation
 * boards, and an id that matches neither comes back as reported.
 */
#include "operations/discovery/SEPProductId.h"

#include "operations/common/ControllerVocabulary.h"
#include "operations/common/SEPProductRows.h"

#include "core/Device.h"
#include "foundation/Synchronization/ProcessMutex.h"
#include "foundation/Synchronization/ScopedMutexLock.h"

namespace {

using Common::Synchronization::ProcessMutex;

ProcessMutex normalizeMutex;

// The nearest device at or above this one that carries a controller name; the root when none does.
Core::DevicePtr namedAncestor(Core::DevicePtr device)
{
    // HasParent is tested first, so the climb ends at the root, which may carry no controller
    // name.
    while (device->HasParent() && !device->HasAttribute(ATTR_NAME_CONTROLLER_NAME))
        device = device->GetParent();
    return device;
}

Common::string boardBehindController(const Core::DevicePtr &device, const SEPProductRow &board,
                                     const Common::string &id)
{
    if (!namedAncestor(device)->HasAttributeValue(ATTR_NAME_CONTROLLER_NAME, ATTR_VALUE_CONTROLLER_NAME_MORVANE))
        return id;
    return board.productId;
}

} // namespace

Common::string SEPProductId::normalize(const Core::DevicePtr &device)
{
    Common::Synchronization::ScopedMutexLock<ProcessMutex> lock(normalizeMutex);
    if (!device->HasAttribute(ATTR_NAME_PRODUCT_ID))
        return Common::string();
    const Common::string id = device->GetAttribute(ATTR_NAME_PRODUCT_ID);
    // A prefix match ends the search here, even when the controller test leaves the id unchanged.
    if (const SEPProductRow *board = findSEPProductByBoardPrefix(id))
        return boardBehindController(device, *board, id);
    const SEPProductRow *evaluated = findSEPProductByEvaluationBoard(id);
    return evaluated == nullptr ? id : Common::string(evaluated->productId);
}
