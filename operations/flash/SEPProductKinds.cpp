/*
 * Answers what kind of product an id names by looking up quirks kept with the shared product rows.
 */
#include "operations/flash/SEPProductKinds.h"

#include "operations/common/SEPProductRows.h"

bool isSEPEnclosureProduct(const Common::string &productId)
{
    return hasSEPProductQuirk(productId, SEPProductQuirk::kEnclosure);
}

bool isSEPBladeProduct(const Common::string &productId)
{
    return hasSEPProductQuirk(productId, SEPProductQuirk::kBlade);
}
