// The record of paused controllers as a later run reads it: any text reads without trapping, no
// id it yields is empty, and the ids read come back whole from the text that the record writes.
#include "fuzz/FuzzSupport.h"
#include "src/Tessik/PausedControllerRecord.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
    const std::vector<std::string> ids =
        PausedControllerRecord::parse(std::string_view(reinterpret_cast<const char *>(data), size));
    for (const std::string &id : ids)
        fuzzsupport::require(!id.empty());
    fuzzsupport::require(PausedControllerRecord::parse(PausedControllerRecord::format(ids)) == ids);
    return 0;
}
