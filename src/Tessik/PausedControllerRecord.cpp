#include "src/Tessik/PausedControllerRecord.h"

#include "src/Tessik/EngineFiles.h"

#include "foundation/HexText.h"
#include "foundation/StdText.h"
#include "platform/files/WholeFile.h"
#include "platform/files/WindowsPath.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <optional>

namespace PausedControllerRecord {
namespace {

constexpr char fileName[] = "PausedControllers.txt";
// A record names a few controllers; one far larger is not this engine's.
constexpr std::size_t largestRecord = 64 * 1024;

std::mutex guard;
// Empty until the session has chosen where its engine log goes.
std::optional<std::string> folderChosen;
std::mutex folderGuard;

bool escaped(unsigned char c)
{
    return c == '\\' || c < 0x20 || c == 0x7F;
}

// The byte that "\xHH" at the position stands for, when it is one.
std::optional<char> escapeAt(std::string_view line, std::size_t at)
{
    unsigned int value = 0;
    if (at + 3 >= line.size() || line[at] != '\\' || line[at + 1] != 'x' ||
        Common::parseHex32(Common::fromStdString(std::string(line.substr(at + 2, 2))), value) != 0)
        return std::nullopt;
    return static_cast<char>(value);
}

std::string decoded(std::string_view line)
{
    std::string id;
    for (std::size_t at = 0; at < line.size(); ++at) {
        const std::optional<char> byte = escapeAt(line, at);
        id += byte.value_or(line[at]);
        at += byte ? 3 : 0;
    }
    return id;
}

// Why the text cannot be written at the record's place; empty when it was.
std::string write(const std::vector<std::string> &uniqueIds)
{
    const EngineFolder folder = engineLogFolder();
    const EngineFile place = guardEngineFile(path(), folder.make);
    if (!place.place)
        return place.reason;
    if (uniqueIds.empty()) {
        if (files::removeGuarded(*place.place) || errno == ENOENT)
            return {};
        // Another user's record that this user may still replace: emptied instead.
    }
    if (!files::replaceWholeFile(path(), format(uniqueIds), folder.make))
        return std::strerror(errno);
    return {};
}

} // namespace

std::string path()
{
    std::lock_guard lock(folderGuard);
    return files::nativePath(folderChosen.value_or(engineLogFolder().windowsPath) + fileName);
}

void keepIn(const std::string &windowsFolder)
{
    std::lock_guard lock(folderGuard);
    folderChosen = windowsFolder;
}

Contents read()
{
    const std::string where = path();
    const files::FileText text = files::readWholeFile(where, largestRecord);
    if (text.tooLarge)
        return {{}, "it is larger than 64 KiB"};
    if (!text.read && !text.missing) {
        const std::string problem = files::unreadReason(text, where);
        const std::string prefix = where + ": ";
        return {{}, problem.compare(0, prefix.size(), prefix) == 0 ? problem.substr(prefix.size()) : problem};
    }
    return {parse(text.text), {}};
}

std::string add(const std::string &uniqueId)
{
    std::lock_guard lock(guard);
    Contents contents = read();
    if (!contents.problem.empty())
        return contents.problem;
    if (std::find(contents.uniqueIds.begin(), contents.uniqueIds.end(), uniqueId) != contents.uniqueIds.end())
        return {};
    contents.uniqueIds.push_back(uniqueId);
    return write(contents.uniqueIds);
}

std::string remove(const std::string &uniqueId)
{
    std::lock_guard lock(guard);
    Contents contents = read();
    if (!contents.problem.empty())
        return contents.problem;
    const auto named = std::remove(contents.uniqueIds.begin(), contents.uniqueIds.end(), uniqueId);
    if (named == contents.uniqueIds.end())
        return {};
    contents.uniqueIds.erase(named, contents.uniqueIds.end());
    return write(contents.uniqueIds);
}

std::vector<std::string> parse(std::string_view text)
{
    std::vector<std::string> uniqueIds;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        if (end != 0)
            uniqueIds.push_back(decoded(text.substr(0, end)));
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return uniqueIds;
}

std::string format(const std::vector<std::string> &uniqueIds)
{
    std::string text;
    for (const std::string &id : uniqueIds) {
        for (const char c : id) {
            if (escaped(static_cast<unsigned char>(c)))
                text += std::string("\\x") + Common::toHexString(c).c_str();
            else
                text += c;
        }
        text += '\n';
    }
    return text;
}

} // namespace PausedControllerRecord
