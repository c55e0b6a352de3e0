#include "src/component/WideCopy.h"

#include "foundation/Utf.h"

#include <algorithm>
#include <stdexcept>

namespace component {

std::u16string wideText(std::string_view utf8)
{
    // The converter raises on a sequence that the text ends inside: it is cut off (at most three
    // bytes) and stands as one replacement.
    for (std::size_t cut = 0; cut <= std::min<std::size_t>(3, utf8.size()); ++cut) {
        try {
            std::u16string wide = util::u8tou16(std::string(utf8.substr(0, utf8.size() - cut)), u'\uFFFD');
            if (cut > 0)
                wide.push_back(u'\uFFFD');
            return wide;
        } catch (const std::exception &) {
        }
    }
    return u"\uFFFD";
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
