/*
 * Loads the flash scheme of each product from the shared rows and decides from it whether a
 * finished flash is followed by a reset. The decision looks at the product's mode first, then at
 * the outcome, then at the kind of failure.
 */
#include "operations/flash/SEPFlashTable.h"

#include "operations/flash/FlashVocabulary.h"
#include "operations/common/SEPProductRows.h"

#include "core/Vocabulary.h"

namespace {

bool isFlashError(const Core::AttributeSource &result)
{
    return result.HasAttributeValue(ATTR_NAME_STATUS, ATTR_VALUE_STATUS_DEVICE_FLASH_ERROR);
}

// A flash of several processors lists its failures; the reset goes ahead only when each of them
// is the device flash error.
bool onlyFlashErrors(const Core::OperationReturn &result)
{
    for (const Core::OperationReturn &item :
         result.GetAttributeValue(ATTR_NAME_OPERATION_RETURN_LIST).asOperationReturnList()) {
        if (!isFlashError(item))
            return false;
    }
    return true;
}

} // namespace

void buildSEPFlashTable(SEPFlashTable &table)
{
    for (const SEPProductRow &row : sepProductRows()) {
        table.insert(SEPFlashTable::value_type(
            Common::string(row.productId),
            FlashProductInfo(row.mode, row.chunkSize, row.resetWaitMs, row.resetAfterFlashError, row.sortBeforeFlash)));
    }
}

bool isSEPResetAllowed(SEPFlashTable &table, const Common::string &productId, const Core::OperationReturn &result)
{
    // Uses find, since indexing would insert an entry for an unknown product.
    SEPFlashTable::iterator entry = table.find(productId);
    if (entry == table.end() || entry->second.getMode() != FlashProductInfo::kModeActivate)
        return false;
    if (result.IsSuccess())
        return true;
    if (entry->second.getResetAfterFlashError() == 0)
        return false;
    // Without a list, the result describes a single flash and its own status is judged; with one,
    // each listed failure is.
    if (!result.HasAttribute(ATTR_NAME_OPERATION_RETURN_LIST))
        return isFlashError(result);
    return onlyFlashErrors(result);
}
