#include "operations/flash/SEPProductKinds.h"

bool isSEPEnclosureProduct(const Common::string &productId)
{
    return productId == "KDQ450          " || productId == "Z9400           ";
}

bool isSEPBladeProduct(const Common::string &productId)
{
    return productId == "QUARN 3G SAS PTM" || productId == "QUARN 3G SAS SWH" || productId == "QUARN 6G SAS SWH";
}
