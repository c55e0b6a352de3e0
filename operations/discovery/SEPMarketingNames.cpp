#include "operations/discovery/SEPMarketingNames.h"

#include "operations/discovery/TextTable.h"
#include "schema/Vocabulary.h"

#include <iterator>

namespace Operations {

namespace {

// The expander card's product id is in the enclosure table too, under another name.
const TextTable::Row rows[] = {
    {"QUARN 3G SAS SWH", "Quarn Tarvex 3Gb SAS Switch"},
    {"QUARN 6G SAS SWH", "Quarn Tarvex 6Gb SAS Switch"},
    {"Z9400           ", "Z9400"},
    {"QUARN EXP Card  ", "Quarn SAS Expander Card SEP"},
    {"615530 EvBd 255 ", "TQB Internal SEP"},
    {"615330 EvBd 255 ", "TQB Internal SEP"},
    {"615470 EvBd 255 ", "TQB External SEP"},
};

static_assert(std::size(rows) == 7);

} // namespace

Common::string sepMarketingName(const Core::AttributeSource &sep)
{
    static TextTable sepMarketingNames(rows);
    return sepMarketingNames.textFor(sep, ATTR_NAME_PRODUCT_ID, "SEP");
}

} // namespace Operations
