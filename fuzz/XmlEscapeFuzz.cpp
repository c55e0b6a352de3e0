// A device's text escaped for a report: whatever the bytes, the result is UTF-8 of characters that
// XML can carry, with no markup left, so escaping it again changes only its ampersands.
#include "foundation/XmlEscape.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
    const std::string escaped = Common::xmlEscaped(std::string_view(reinterpret_cast<const char *>(data), size));
    if (escaped.find_first_of("<>\"'") != std::string::npos)
        std::abort();
    std::string ampersands;
    for (const char c : escaped)
        ampersands += c == '&' ? std::string("&amp;") : std::string(1, c);
    if (Common::xmlEscaped(std::string_view(escaped)) != ampersands)
        std::abort();
    return 0;
}
