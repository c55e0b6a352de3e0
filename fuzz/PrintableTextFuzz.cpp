// A device's text as a console or a log line shows it: whatever the bytes, the result is UTF-8 with
// no control character, and showing it again changes nothing.
#include "foundation/PrintableText.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

bool hasControl(const std::string &text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        const bool c1 = byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) < 0xA0;
        if (byte < 0x20 || byte == 0x7F || c1)
            return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
    const std::string shown = Common::printable(std::string_view(reinterpret_cast<const char *>(data), size));
    if (hasControl(shown) || Common::printable(shown) != shown)
        std::abort();
    return 0;
}
