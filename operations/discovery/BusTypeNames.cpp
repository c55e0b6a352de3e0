/*
 * Translates a numeric bus-type code into its name through a lookup table that is filled once and
 * kept for later calls.
 */
#include "operations/discovery/BusTypeNames.h"

#include "operations/common/ControllerVocabulary.h"

#include "foundation/Map.h"

#include <iterator>

Common::string getBusTypeName(const unsigned int &code)
{
    static Common::map<unsigned int, Common::string> busTypeNameByCode;
    if (busTypeNameByCode.empty()) {
        // The position is the code, so index 2 gives the PCI name and reordering the list would
        // change the mapping.
        const char *const names[] = {ATTR_VALUE_BUS_TYPE_ISA, ATTR_VALUE_BUS_TYPE_EISA, ATTR_VALUE_BUS_TYPE_PCI,
                                     ATTR_VALUE_BUS_TYPE_SCSI, ATTR_VALUE_BUS_TYPE_FIBRE};
        for (unsigned int known = 0; known < std::size(names); ++known)
            busTypeNameByCode[known] = names[known];
    }
    return busTypeNameByCode[code];
}
