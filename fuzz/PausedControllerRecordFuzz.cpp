// The record of paused controllers as a later run reads it: any text reads without trapping; a
// damaged one names nothing; otherwise no id it yields is empty or named twice, and the ids read
// come back whole, and undamaged, from the text that the record writes.
#include "fuzz/FuzzSupport.h"
#include "src/Tessik/PausedControllerRecord.h"

#include <cstddef>
#include <cstdint>
#include <set>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
    const PausedControllerRecord::Parsed parsed =
        PausedControllerRecord::parse(std::string_view(reinterpret_cast<const char *>(data), size));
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
