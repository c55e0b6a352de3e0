/*
 * Decides whether an enclosure processor may be reset to activate its firmware. Evaluate runs the
 * shared flash prerequisites, and only a processor that passes them goes on to resetRefusal, which
 * returns the first reason found or null.
 */
#include "operations/flash/WriteResetSEPFilter.h"

#include "operations/flash/ControllerFirmwareMinimums.h"
#include "operations/flash/FlashPrerequisites.h"
#include "operations/flash/FlashVocabulary.h"
#include "operations/flash/SEPFlashTable.h"
#include "operations/flash/SEPMinimumRevisionTable.h"

#include "operations/discovery/SEPProductId.h"

#include "core/Vocabulary.h"
#include "schema/FindController.h"

namespace {

// A product qualifies only if it has a row in the flash table and that row's mode is activate; a
// missing row counts as a no.
bool activatedByReset(const Common::string &product)
{
    SEPFlashTable table;
    buildSEPFlashTable(table);
    SEPFlashTable::iterator row = table.find(product);
    return row != table.end() && row->second.getMode() == FlashProductInfo::kModeActivate;
}

const char *resetRefusal(const Core::DevicePtr &sep)
{
    const Core::DevicePtr root = Schema::FindController(sep);
    // A null root is not treated as a storage system, so the tests below decide.
    if (root.get() != nullptr && root->HasAttributeValue(ATTR_NAME_TYPE, ATTR_VALUE_TYPE_STORAGE_SYSTEM))
        return ATTR_VALUE_UNAVAILABLE_REASON_SEP_CANNOT_BE_RESET;
    SEPMinimumRevisionTable minimums;
    buildSEPMinimumRevisionTable(minimums);
    const Common::string product = SEPProductId::normalize(sep);
    // The product must be in both tables. The flash table is built only when the first lookup
    // succeeds, and the revision test below then deals with a listed product only.
    if (minimums.find(product) == minimums.end() || !activatedByReset(product))
        return ATTR_VALUE_UNAVAILABLE_REASON_SEP_CANNOT_BE_RESET;
    if (!meetsSEPMinimumRevision(minimums, product, *sep))
        return ATTR_VALUE_UNAVAILABLE_REASON_SEP_FIRMWARE_BELOW_MINIMUM_REVISION;
    if (!meetsControllerFirmwareMinimum(readControllerFirmwareFacts(sep)))
        return ATTR_VALUE_UNAVAILABLE_REASON_REQUIRE_CONTROLLER_FIRMWARE_UPGRADE;
    return nullptr;
}

} // namespace

Core::FilterReturn WriteResetSEPFilter::Evaluate(Core::DevicePtr device)
{
    Core::FilterReturn answer = evaluateFlashPrerequisites(device);
    if (!answer.IsAvailable() || !device->HasAttributeValue(ATTR_NAME_TYPE, ATTR_VALUE_TYPE_SEP))
        return answer;
    if (const char *reason = resetRefusal(device))
        answer.SetUnavailable(reason);
    return answer;
}
