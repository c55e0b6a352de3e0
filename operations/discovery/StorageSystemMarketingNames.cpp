/*
 * Looks up a storage system's display name by its code name, not by a product id, so these keys
 * carry no blank padding. The keys come from the same constants that StorageSystemNames.cpp
 * assigns to product ids.
 */
#include "operations/discovery/StorageSystemMarketingNames.h"

#include "operations/common/ControllerVocabulary.h"
#include "operations/discovery/TextTable.h"

#include <iterator>

namespace Operations {

namespace {

const TextTable::Row rows[] = {
    {ATTR_VALUE_STORAGE_SYSTEM_NAME_NESK_ORRA, "Qev1275 CS"},
    {ATTR_VALUE_STORAGE_SYSTEM_NAME_HALQUIN, "Qev315 G2"},
    {ATTR_VALUE_STORAGE_SYSTEM_NAME_TAV_VESSA, "Qev14"},
    {ATTR_VALUE_STORAGE_SYSTEM_NAME_KALT_VIMO, "Qev1285i"},
    {ATTR_VALUE_STORAGE_SYSTEM_NAME_HARROW_SAS_LFF, "Qev2460s"},
    {ATTR_VALUE_STORAGE_SYSTEM_NAME_HARROW_SAS_SFF, "Qev2470s"},
    {ATTR_VALUE_STORAGE_SYSTEM_NAME_DOLVANE_CL, "Qev315"},
    {ATTR_VALUE_STORAGE_SYSTEM_NAME_DOLVANE_EL, "Qev1240"},
};

static_assert(std::size(rows) == 8);

} // namespace

Common::string storageSystemMarketingName(const Core::AttributeSource &system)
{
    // Filled once, on the first call; it is not const because TextTable lookups are non-const.
    static TextTable storageSystemMarketingNames(rows);
    return storageSystemMarketingNames.textFor(system, ATTR_NAME_STORAGE_SYSTEM_NAME, "Qev Array");
}

} // namespace Operations
