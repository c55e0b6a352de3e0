/*
 * Keeps moves and deletions that wait for a restart in one registry value and carries them out
 * when the restart is simulated. Scheduling reads the whole list, appends a source and a target,
 * and writes everything back. The restart walks the same list pair by pair and then deletes the
 * value. No copy is kept here between calls, so the reading and writing sides must agree on the
 * string layout and the path prefixes.
 */
#include "platform/files/pending/PendingFileOperations.h"
#include "platform/files/pending/PendingFilesControl.h"

#include "foundation/Utf.h"
#include "platform/faults/StandInCall.h"
#include "platform/files/FileOperations.h"
#include "platform/files/FileQueries.h"
#include "platform/files/FilesControl.h"
#include "platform/registry/RegistryControl.h"
#include "platform/registry/RegistryStore.h"

#include <optional>

namespace files {

namespace {

constexpr registry::Root machine = registry::Root::LocalMachine;
constexpr std::u16string_view sessionManager = u"System\\CurrentControlSet\\Control\\Session Manager";
constexpr std::u16string_view valueName = u"PendingFileRenameOperations";
constexpr std::u16string_view objectPrefix = u"\\??\\";

// Every string of the value, empty ones included: a deletion's target is empty.
std::vector<std::u16string> entries()
{
    registry::Value value;
    std::vector<std::u16string> strings;
    // A missing value, or one of another type, reads as an empty list, so scheduling then starts a
    // new one.
    if (registry::queryValue(machine, sessionManager, valueName, value) != registry::Success ||
        value.type != registry::MultiSz)
        return strings;
    std::u16string current;
    for (std::size_t i = 0; i + 1 < value.data.size(); i += 2) {
        // Units are stored low byte first: 5C 00 becomes 0x005C, a backslash.
        const char16_t unit = static_cast<char16_t>(value.data[i] | (value.data[i + 1] << 8));
        if (unit != u'\0') {
            current.push_back(unit);
            continue;
        }
        strings.push_back(current);
        current.clear();
    }
    // The list's closing zero reads as one more empty string. A single deletion gives source,
    // empty target and that extra one; dropping the third leaves whole pairs, while an even count
    // is left alone.
    if (strings.size() % 2 == 1)
        strings.pop_back();
    return strings;
}

// None when the entry is not well-formed text: it names no file to move or delete.
std::optional<std::string> pathOf(std::u16string_view entry)
{
    if (entry.starts_with(u"!"))
        entry.remove_prefix(1);
    if (entry.starts_with(objectPrefix))
        entry.remove_prefix(objectPrefix.size());
    return util::exactU16toU8(entry);
}

} // namespace

std::uint32_t moveFileAtRestart(std::string_view source, std::string_view target, bool replaceExisting)
{
    const faults::StandInCall call("pending.schedule", source);
    if (call.fault())
        return *call.fault();
    // The new pair goes at the end, because the restart works through the list in order and a
    // later operation may depend on an earlier one.
    std::vector<std::u16string> list = entries();
    auto [from, to] = pendingEntry(source, target, replaceExisting);
    list.push_back(std::move(from));
    list.push_back(std::move(to));
    if (const std::uint32_t created = registry::createKey(machine, sessionManager, false); created != registry::Success)
        return created;
    // Written string by string: the empty targets of deletions stay in the list.
    std::vector<std::uint8_t> bytes;
    for (const std::u16string &entry : list) {
        const std::vector<std::uint8_t> one = registry::multiStringBytes({entry});
        // Each string's bytes end with the list's own closing zero unit; its two bytes are cut off
        // here and added once after the loop.
        bytes.insert(bytes.end(), one.begin(), one.end() - 2);
    }
    bytes.insert(bytes.end(), {0, 0});
    return registry::setValue(machine, sessionManager, valueName, registry::Value{registry::MultiSz, bytes});
}

std::pair<std::u16string, std::u16string> pendingEntry(std::string_view source, std::string_view target,
                                                       bool replaceExisting)
{
    const std::u16string prefix(objectPrefix);
    const std::u16string from = prefix + util::u8tou16(std::string(source), u'\uFFFD');
    // A deletion ignores replaceExisting: a lone "!" would make the target non-empty and turn the
    // deletion into a move.
    if (target.empty())
        return {from, std::u16string()};
    return {from, (replaceExisting ? u"!" : u"") + prefix + util::u8tou16(std::string(target), u'\uFFFD')};
}

std::vector<std::pair<std::u16string, std::u16string>> pendingFileOperations()
{
    const std::vector<std::u16string> strings = entries();
    std::vector<std::pair<std::u16string, std::u16string>> pairs;
    for (std::size_t i = 0; i + 1 < strings.size(); i += 2)
        pairs.emplace_back(strings[i], strings[i + 1]);
    return pairs;
}

namespace control {

std::uint32_t restart()
{
    std::uint32_t failed = 0;
    clearInUse();
    for (const auto &[source, target] : pendingFileOperations()) {
        const std::optional<std::string> from = pathOf(source);
        const std::optional<std::string> to = pathOf(target);
        if (!from || !to) {
            ++failed;
            continue;
        }
        if (target.empty()) {
            failed += deleteFile(*from) == FileSuccess ? 0 : 1;
            continue;
        }
        // A rename whose source is gone fails as an entry of its own and leaves the target as it is:
        // the same rename scheduled twice must not delete what the first one put in place.
        if (!isExistingFile(*from)) {
            ++failed;
            continue;
        }
        // The old target is removed only once the source is known to exist. A failure here isn't
        // counted by itself; the result of the move decides.
        if (target.starts_with(u"!"))
            deleteFile(*to);
        failed += moveFile(*from, *to) == FileSuccess ? 0 : 1;
    }
    // The whole value goes, failed operations included, so nothing is retried at the next restart.
    registry::deleteValue(machine, sessionManager, valueName);
    registry::control::forgetVolatileKeys();
    return failed;
}

} // namespace control

} // namespace files
