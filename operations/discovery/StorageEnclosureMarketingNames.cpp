/*
 * Looks up an enclosure's display name by the product id it reports, through a TextTable built
 * from constant rows. Several ids may share one display name, as the two Z7160 spellings do.
 */
#include "operations/discovery/StorageEnclosureMarketingNames.h"

#include "operations/discovery/TextTable.h"
#include "schema/Vocabulary.h"

#include <iterator>

namespace Operations {

namespace {

// The expander card's product id is in the enclosure processors' table too, under another name.
const TextTable::Row rows[] = {
    {"Qev14           ", "Tarvex Qev 14"},     {"Qev16           ", "Tarvex Qev 16"},
    {"Qev18           ", "Tarvex Qev 18"},     {"Qev22           ", "Tarvex Qev 22"},
    {"Qev26           ", "Tarvex Qev 26"},     {"KDQ450          ", "Tarvex KDQ 450"},
    {"716 SAS KR305B  ", "Tarvex Z7160"},      {"717 SAS KR306B  ", "Tarvex Z7170"},
    {"Z7160 SAS KR305B", "Tarvex Z7160"},      {"Z7170 SAS KR306B", "Tarvex Z7170"},
    {"Z71x0  Disk Enc.", "Tarvex Z7160/7170"}, {"QUARN EXP Card  ", "Quarn SAS Expander Card"},
};

// Adding or dropping a row must be matched here, or the build stops.
static_assert(std::size(rows) == 12);

} // namespace

Common::string storageEnclosureMarketingName(const Core::AttributeSource &enclosure)
{
    // Built on the first call and kept for the process, so later calls only search it.
    static TextTable storageEnclosureMarketingNames(rows);
    return storageEnclosureMarketingNames.textFor(enclosure, ATTR_NAME_PRODUCT_ID, "Storage Enclosure");
}

} // namespace Operations
