#include "platform/shell/ShellExecute.h"

#include "foundation/Utf.h"
#include "platform/files/WindowsPath.h"
#include "platform/kernel/ChildProcess.h"

#include <filesystem>
#include <sstream>

#include <unistd.h>

namespace shell {

namespace {

std::string native(std::u16string_view path)
{
    return files::nativePath(util::u16tou8(std::u16string(path), '?'));
}

std::vector<std::string> arguments(const std::string &program, std::u16string_view parameters)
{
    std::vector<std::string> list{program};
    std::istringstream words(util::u16tou8(std::u16string(parameters), '?'));
    for (std::string word; words >> word;)
        list.push_back(word);
    return list;
}

} // namespace

std::uintptr_t shellExecute(std::u16string_view verb, std::u16string_view file, std::u16string_view parameters,
                            std::u16string_view folder, int)
{
    const std::filesystem::path program = std::filesystem::absolute(native(file));
    std::error_code error;
    if (!std::filesystem::is_regular_file(program, error))
        return fileNotFound;
    if (verb != u"open" || access(program.c_str(), X_OK) != 0)
        return noAssociation;
    const std::string workingFolder = folder.empty() ? program.parent_path().string() : native(folder);
    return kernel::ChildProcess::start(arguments(program.string(), parameters), workingFolder) ? started
                                                                                               : noAssociation;
}

} // namespace shell
