#include "src/component/WideCopy.h"

#include "foundation/Utf.h"

#include <algorithm>
#include <exception>

namespace component {

namespace {

// The bytes of a sequence that the text ends inside: a lead byte among the last three whose
// sequence needs more bytes than follow it. The converter raises (and logs) on such a tail.
std::size_t cutOffTail(std::string_view utf8)
{
    for (std::size_t back = 1; back <= std::min<std::size_t>(3, utf8.size()); ++back) {
        const auto byte = static_cast<unsigned char>(utf8[utf8.size() - back]);
        if ((byte & 0xC0) == 0x80)
            continue;
        const std::size_t needed = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        return needed > back ? back : 0;
    }
    return 0;
}

} // namespace

std::u16string wideText(std::string_view utf8)
{
    const std::size_t cut = cutOffTail(utf8);
    try {
        std::u16string wide = util::u8tou16(std::string(utf8.substr(0, utf8.size() - cut)), u'\uFFFD');
        if (cut > 0)
            wide.push_back(u'\uFFFD');
        return wide;
    } catch (const std::exception &) {
        return u"\uFFFD";
    }
}

bool copyTerminated(char16_t *buffer, std::ptrdiff_t length, std::u16string_view text)
{
    if (buffer == nullptr || length <= 0)
        return false;
    const std::size_t copied = std::min(text.size(), static_cast<std::size_t>(length - 1));
    std::copy_n(text.data(), copied, buffer);
    buffer[copied] = u'\0';
    return true;
}

} // namespace component
