/*
 * Turns an open request into a child process. The UTF-16 inputs are narrowed first, then the file,
 * the verb and the execute permission are checked, and the program is started last, so a refused
 * request starts nothing.
 */
#include "platform/shell/ShellExecute.h"

#include "foundation/Utf.h"
#include "platform/files/WindowsPath.h"
#include "platform/kernel/ChildProcess.h"

#include <filesystem>
#include <optional>
#include <sstream>

#include <unistd.h>

namespace shell {

namespace {

// None when the text is not well-formed: it names no file and no argument.
std::optional<std::string> native(std::u16string_view path)
{
    const std::optional<std::string> narrow = util::exactU16toU8(path);
    return narrow ? std::optional(files::nativePath(*narrow)) : std::nullopt;
}

// The program is the first entry. Words are split at whitespace alone, so the parameters "-a  -b"
// give the program, -a and -b, and empty parameters give the program by itself.
std::vector<std::string> arguments(const std::string &program, const std::string &parameters)
{
    std::vector<std::string> list{program};
    std::istringstream words(parameters);
    for (std::string word; words >> word;)
        list.push_back(word);
    return list;
}

} // namespace

std::uintptr_t shellExecute(std::u16string_view verb, std::u16string_view file, std::u16string_view parameters,
                            std::u16string_view folder, int)
{
    const std::optional<std::string> programName = native(file);
    // An empty folder means none was given and must stay apart from a malformed one, which refuses
    // the request.
    const std::optional<std::string> folderName = folder.empty() ? std::optional<std::string>("") : native(folder);
    const std::optional<std::string> words = util::exactU16toU8(parameters);
    if (!programName || !folderName || !words)
        return fileNotFound;
    const std::filesystem::path program = std::filesystem::absolute(*programName);
    std::error_code error;
    if (!std::filesystem::is_regular_file(program, error))
        return fileNotFound;
    // Tested after existence, so another verb on a missing file answers 2, not 31.
    if (verb != u"open" || access(program.c_str(), X_OK) != 0)
        return noAssociation;
    const std::string workingFolder = folder.empty() ? program.parent_path().string() : *folderName;
    return kernel::ChildProcess::start(arguments(program.string(), *words), workingFolder) ? started
                                                                                           : noAssociation;
}

} // namespace shell
