#include "platform/shell/ShellLink.h"

#include "foundation/Utf.h"
#include "platform/files/WindowsPath.h"

#include <fstream>

namespace shell {

bool saveShellLink(std::u16string_view path, const ShellLink &link)
{
    std::ofstream out(files::nativePath(util::u16tou8(std::u16string(path), '?')), std::ios::trunc);
    auto field = [&](const char *name, const std::u16string &value) {
        out << name << '=' << util::u16tou8(value, '?') << '\n';
    };
    field("Description", link.description);
    field("Target", link.target);
    field("Arguments", link.arguments);
    field("WorkingDirectory", link.workingFolder);
    return static_cast<bool>(out);
}

} // namespace shell
