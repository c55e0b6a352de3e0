/*
 * Gives an adapter its display name from a table keyed by board id, with the adapter's own
 * description or a fixed text as the fallback. The table is built once, on the first call, from
 * rows that hold only the subsystem id, since the vendor id is the same for all of them.
 */
#include "operations/discovery/HostBusAdapterMarketingNames.h"

#include "operations/common/ControllerVocabulary.h"
#include "operations/discovery/TextTable.h"
#include "operations/discovery/boards/BoardIds.h"

#include "foundation/NumberText.h"

#include <cstdint>

namespace Operations {

namespace {

struct AdapterRow {
    uint16_t subsystemId;
    const char *name;
};

// Every row is a board of the maker's server line, so its key is that vendor id's board id.
const AdapterRow adapterRows[] = {
    {0x0041, "Quarn U540 Host Bus Adapter"},  {0x0042, "Quarn U541 Host Bus Adapter"},
    {0x0043, "Quarn U542 Host Bus Adapter"},  {0x0044, "Quarn U540i Host Bus Adapter"},
    {0x0046, "Quarn U530i Host Bus Adapter"},
};

TextTable tableByBoardId()
{
    TextTable table;
    // The key must be spelled as ATTR_NAME_SUBSYSTEM_ID is published, in decimal text, or the
    // lookup would miss the row.
    for (const AdapterRow &row : adapterRows)
        table.add(Common::toString(Boards::boardId(Boards::kServerLineVendorId, row.subsystemId)), row.name);
    return table;
}

} // namespace

Common::string getHostBusAdapterMarketingName(const Core::AttributeSource &adapter)
{
    static TextTable hostBusAdapterMarketingNames = tableByBoardId();
    // Worked out before the lookup, because textFor takes the fallback as an argument.
    const Common::string unlisted = adapter.HasAttribute(ATTR_NAME_CONTROLLER_DESCRIPTION)
                                        ? adapter.GetAttribute(ATTR_NAME_CONTROLLER_DESCRIPTION)
                                        : Common::string("Host Bus Adapter");
    return hostBusAdapterMarketingNames.textFor(adapter, ATTR_NAME_SUBSYSTEM_ID, unlisted);
}

} // namespace Operations
