/*
 * Maps the product id a storage system reports to its code name. Constant rows are copied once
 * into a sorted map, which serves both the single lookup and the listing of names.
 */
#include "operations/discovery/StorageSystemNames.h"

#include "operations/common/ControllerVocabulary.h"

#include "foundation/Map.h"

namespace {

struct StorageSystemNameRow {
    const char *productId;
    const char *name;
};

// Several ids may lead to one name, but each id appears once. All 16 characters count: "RAID ARRAY
// 7300S" is DOLVANE_CL, while the same text ending in a blank is DOLVANE_EL.
const StorageSystemNameRow storageSystemNameRows[] = {
    {"QEV1275         ", ATTR_VALUE_STORAGE_SYSTEM_NAME_NESK_ORRA},
    {"QEV315-G2       ", ATTR_VALUE_STORAGE_SYSTEM_NAME_HALQUIN},
    {"U320/SATA TRAY 4", ATTR_VALUE_STORAGE_SYSTEM_NAME_TAV_VESSA},
    {"QEV335/345      ", ATTR_VALUE_STORAGE_SYSTEM_NAME_HARROW_SAS_LFF},
    {"QEV2410s        ", ATTR_VALUE_STORAGE_SYSTEM_NAME_HARROW_SAS_LFF},
    {"QEV335          ", ATTR_VALUE_STORAGE_SYSTEM_NAME_HARROW_SAS_LFF},
    {"QEV2460s        ", ATTR_VALUE_STORAGE_SYSTEM_NAME_HARROW_SAS_LFF},
    {"QEV345          ", ATTR_VALUE_STORAGE_SYSTEM_NAME_HARROW_SAS_SFF},
    {"QEV2470s        ", ATTR_VALUE_STORAGE_SYSTEM_NAME_HARROW_SAS_SFF},
    {"PELLIS ARRAY CL ", ATTR_VALUE_STORAGE_SYSTEM_NAME_DOLVANE_CL},
    {"RAID ARRAY 7300S", ATTR_VALUE_STORAGE_SYSTEM_NAME_DOLVANE_CL},
    {"ZQ CLUSTER 7300 ", ATTR_VALUE_STORAGE_SYSTEM_NAME_DOLVANE_CL},
    {"ZQ-C7300        ", ATTR_VALUE_STORAGE_SYSTEM_NAME_DOLVANE_CL},
    {"QEV1240         ", ATTR_VALUE_STORAGE_SYSTEM_NAME_DOLVANE_EL},
    {"RAID ARRAY 7300 ", ATTR_VALUE_STORAGE_SYSTEM_NAME_DOLVANE_EL},
    {"QEV CONTROLLER  ", ATTR_VALUE_STORAGE_SYSTEM_NAME_DOLVANE_EL},
};

const Common::map<Common::string, Common::string> &storageSystemNameByProductId()
{
    static Common::map<Common::string, Common::string> table;
    // Emptiness is the only sign that the table is unfilled, and the fill itself is unguarded, so
    // first calls must not overlap.
    if (table.empty()) {
        for (const StorageSystemNameRow &row : storageSystemNameRows)
            table.insert({row.productId, row.name});
    }
    return table;
}

} // namespace

Common::string getStorageSystemName(const Common::string &productId)
{
    const auto found = storageSystemNameByProductId().find(productId);
    return found == storageSystemNameByProductId().end() ? Common::string() : found->second;
}

// The order is that of the map's keys, not of the rows above. HARROW_SAS_LFF, for example, comes
// four times, once for each of its product ids.
std::vector<Common::string> storageSystemNamesInTableOrder()
{
    std::vector<Common::string> names;
    for (const auto &row : storageSystemNameByProductId())
        names.push_back(row.second);
    return names;
}
