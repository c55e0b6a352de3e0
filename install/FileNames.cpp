/*
 * Checks names by their text alone, without touching the disk; isFolderBelow splits a path and
 * puts each part through isOneName.
 */
#include "install/FileNames.h"

#include "foundation/Utf.h"

namespace install {

bool isOneName(std::u16string_view name)
{
    if (name.empty() || name == u"." || name == u".." || !util::isWellFormedUtf16(name))
        return false;
    // The explicit length of 4 includes the null character, which would otherwise end the set
    // early.
    return name.find_first_of(std::u16string_view(u"\\/:\0", 4)) == std::u16string_view::npos;
}

bool isFolderBelow(std::u16string_view folder)
{
    if (folder.empty() || folder.front() == u'\\' || folder.front() == u'/')
        return false;
    while (!folder.empty()) {
        const std::size_t separator = folder.find_first_of(u"\\/");
        const std::u16string_view name = folder.substr(0, separator);
        if (!name.empty() && !isOneName(name))
            return false;
        // Without this break, npos + 1 would wrap to 0 and the loop would never end.
        if (separator == std::u16string_view::npos)
            break;
        folder.remove_prefix(separator + 1);
    }
    return true;
}

} // namespace install
