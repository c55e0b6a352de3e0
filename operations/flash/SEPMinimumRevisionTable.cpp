/*
 * Loads each product's minimum firmware revision from the shared rows and compares a processor's
 * reported revision with it.
 */
#include "operations/flash/SEPMinimumRevisionTable.h"

#include "operations/common/SEPProductRows.h"

#include "foundation/NumberText.h"
#include "schema/Vocabulary.h"

void buildSEPMinimumRevisionTable(SEPMinimumRevisionTable &table)
{
    for (const SEPProductRow &row : sepProductRows())
        table.insert(SEPMinimumRevisionTable::value_type(Common::string(row.productId), row.minimumRevision));
}

bool meetsSEPMinimumRevision(SEPMinimumRevisionTable &table, const Common::string &productId, const Core::Device &sep)
{
    SEPMinimumRevisionTable::iterator entry = table.find(productId);
    if (entry == table.end())
        return false;
    const float minimum = entry->second;
    // A minimum of 0 passes without reading the revision. Both sides are single precision: 1.2f
    // lies slightly above 1.2 in double, so comparing in double would refuse a processor at
    // exactly 1.2.
    return minimum == 0.0f || Common::toFloat(sep.GetAttribute(ATTR_NAME_FIRMWARE_REVISION)) >= minimum;
}
