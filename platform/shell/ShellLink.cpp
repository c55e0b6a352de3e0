#include "platform/shell/ShellLink.h"

#include "foundation/Utf.h"
#include "platform/files/FileOperations.h"

namespace shell {

bool saveShellLink(std::u16string_view path, const ShellLink &link)
{
    std::string text;
    auto field = [&](const char *name, const std::u16string &value) {
        text.append(name).append("=").append(util::u16tou8(value, '?')).append("\n");
    };
    field("Description", link.description);
    field("Target", link.target);
    field("Arguments", link.arguments);
    field("WorkingDirectory", link.workingFolder);
    return files::writeTextFile(util::u16tou8(std::u16string(path), '?'), text);
}

} // namespace shell
