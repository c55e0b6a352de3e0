/*
 * Maps a bus-type code to its name through a static table filled on the first call.
 */
#include "operations/discovery/HbaBusTypeNames.h"

#include "operations/common/ControllerVocabulary.h"

#include "foundation/Map.h"

Common::string hbaBusTypeName(unsigned int code)
{
    static Common::map<unsigned int, Common::string> hbaBusTypeNames;
    if (hbaBusTypeNames.empty()) {
        hbaBusTypeNames[0] = ATTR_VALUE_BUS_TYPE_ISA;
        hbaBusTypeNames[1] = ATTR_VALUE_BUS_TYPE_EISA;
        hbaBusTypeNames[2] = ATTR_VALUE_BUS_TYPE_PCI;
    }
    // Indexing inserts an empty text for an unknown code, so code 7 returns an empty name.
    return hbaBusTypeNames[code];
}
