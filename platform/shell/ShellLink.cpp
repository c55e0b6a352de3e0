/*
 * Narrows a link's four fields and its path to UTF-8 and writes them as one text once every
 * conversion has succeeded, so a malformed value writes nothing at all.
 */
#include "platform/shell/ShellLink.h"

#include "foundation/Utf.h"
#include "platform/files/FileOperations.h"

#include <optional>

namespace shell {

// A link whose path or fields are not well-formed text is not saved.
bool saveShellLink(std::u16string_view path, const ShellLink &link)
{
    std::string text;
    bool wellFormed = true;
    auto field = [&](const char *name, const std::u16string &value) {
        const std::optional<std::string> narrow = util::exactU16toU8(value);
        // Once false it stays false: a later good field cannot hide an earlier malformed one.
        wellFormed = wellFormed && narrow;
        text.append(name).append("=").append(narrow.value_or("")).append("\n");
    };
    field("Description", link.description);
    field("Target", link.target);
    field("Arguments", link.arguments);
    field("WorkingDirectory", link.workingFolder);
    const std::optional<std::string> file = util::exactU16toU8(path);
    return wellFormed && file && files::writeTextFile(*file, text);
}

} // namespace shell
