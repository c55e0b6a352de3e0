// The record of paused controllers as a later run reads it: any text reads without trapping; a
// damaged one names nothing; otherwise no id it yields is empty or named twice, and the ids read
// come back whole, and undamaged, from the text that the record writes. The same bytes as a name in
// the log folder: one taken for a record's save begins with that record's name and ".saving-".
#include "fuzz/FuzzSupport.h"
#include "src/Tessik/PausedControllerRecord.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <set>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
    const std::string name(reinterpret_cast<const char *>(data), size);
    if (const std::optional<std::string> record = PausedControllerRecord::saveOfARecord(name))
        fuzzsupport::require(!record->empty() && name.starts_with(*record + ".saving-"));
    const PausedControllerRecord::Parsed parsed = PausedControllerRecord::parse(name);
    if (parsed.damaged) {
        fuzzsupport::require(parsed.uniqueIds.empty());
        return 0;
    }
    for (const std::string &id : parsed.uniqueIds)
        fuzzsupport::require(!id.empty());
    fuzzsupport::require(std::set<std::string>(parsed.uniqueIds.begin(), parsed.uniqueIds.end()).size() ==
                         parsed.uniqueIds.size());
    const PausedControllerRecord::Parsed again =
        PausedControllerRecord::parse(PausedControllerRecord::format(parsed.uniqueIds));
    fuzzsupport::require(!again.damaged && again.uniqueIds == parsed.uniqueIds);
    return 0;
}
