/*
 * Serves key and value calls from two maps per root: one parsed from the root's JSON file at each
 * call, one of volatile keys kept in memory. A call trims and lower-cases its path, then gives
 * withRoot a lambda, which runs under the lock, finds its key through locate or subkeys and sets
 * changed when persistent keys need saving. The mutex is not recursive, so such a lambda must not
 * call a public function that locks; deleteTree therefore runs outside the lock, as a series of
 * separately locked steps. The value conversions at the end share no state.
 */
#include "platform/registry/RegistryControl.h"
#include "platform/registry/RegistryStore.h"

#include "foundation/Utf.h"
#include "foundation/WideText.h"
#include "platform/faults/StandInCall.h"
#include "platform/files/WholeFile.h"
#include "platform/files/WindowsPath.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <set>

namespace registry {

namespace {

using nlohmann::json;

struct StoredValue {
    std::u16string name;
    Value value;
};

struct Key {
    // Spelled as at creation. Look-ups use the map's lower-case key instead, and subkeys cuts the
    // name it reports out of this path.
    std::u16string path;
    std::map<std::u16string, StoredValue> values; // by lower-case name
};

using Hive = std::map<std::u16string, Key>; // by lower-case path

const char *rootName(Root root)
{
    switch (root) {
    case Root::ClassesRoot:
        return "HKEY_CLASSES_ROOT";
    case Root::CurrentUser:
        return "HKEY_CURRENT_USER";
    case Root::LocalMachine:
        return "HKEY_LOCAL_MACHINE";
    case Root::Users:
        return "HKEY_USERS";
    }
    return "HKEY_UNKNOWN";
}

std::filesystem::path hiveFile(Root root)
{
    return std::filesystem::path(files::driveRoot()) / "registry" / (std::string(rootName(root)) + ".json");
}

// A key or value name that is not well-formed UTF-16 has no form in the file: none.
std::optional<std::string> narrow(const std::u16string &text)
{
    return util::exactU16toU8(text);
}

std::u16string widen(const std::string &text)
{
    return util::u8tou16(text, u'\uFFFD');
}

std::u16string trimmed(std::u16string_view path)
{
    while (!path.empty() && path.front() == u'\\')
        path.remove_prefix(1);
    while (!path.empty() && path.back() == u'\\')
        path.remove_suffix(1);
    return std::u16string(path);
}

// A hive file is read of at most this much; a larger one counts as unreadable.
constexpr std::size_t largestHive = std::size_t(64) << 20;

// A root's persistent keys as its file holds them, and what kept them from being read.
struct StoredHive {
    Hive hive;
    std::uint32_t error = Success;
};

// A missing field or a wrong type throws json::exception, which readHive turns into
// RegistryCorrupt, so one bad entry rejects the whole hive. The lower-case map keys are rebuilt
// from the stored spelling; of two entries that differ only in case, the later replaces the
// earlier.
Hive parseHive(const json &document)
{
    Hive hive;
    for (const json &entry : document.at("keys")) {
        Key key{widen(entry.at("path").get<std::string>()), {}};
        for (const json &stored : entry.at("values")) {
            StoredValue value{
                widen(stored.at("name").get<std::string>()),
                {stored.at("type").get<std::uint32_t>(), stored.at("data").get<std::vector<std::uint8_t>>()}};
            key.values[util::lowerWide(value.name)] = value;
        }
        hive[util::lowerWide(key.path)] = key;
    }
    return hive;
}

// A missing or empty file is an empty root.
StoredHive readHive(Root root)
{
    const files::FileText file = files::readWholeFile(hiveFile(root).string(), largestHive);
    if (file.missing || (file.read && file.text.empty()))
        return {};
    if (!file.read)
        return {{}, RegistryIoFailed};
    // With exceptions switched off, a syntax error yields a discarded value, which is no object
    // and so ends as RegistryCorrupt below.
    const json document = json::parse(file.text, nullptr, false);
    if (!document.is_object() || !document.contains("keys") || !document["keys"].is_array())
        return {{}, RegistryCorrupt};
    try {
        return {parseHive(document), Success};
    } catch (const json::exception &) {
        return {{}, RegistryCorrupt};
    }
}

// A change that gave a key or a value a name that is not well-formed text fails whole, and the file
// stays as it was.
std::uint32_t writeHive(Root root, const Hive &hive)
{
    json keys = json::array();
    // Only the original spellings are written, since parseHive derives the lower-case keys again.
    for (const auto &[lower, key] : hive) {
        json values = json::array();
        for (const auto &[lowerName, stored] : key.values) {
            const std::optional<std::string> name = narrow(stored.name);
            if (!name)
                return InvalidParameter;
            // The data bytes become a JSON array of numbers, the form parseHive reads back.
            values.push_back({{"name", *name}, {"type", stored.value.type}, {"data", stored.value.data}});
        }
        const std::optional<std::string> path = narrow(key.path);
        if (!path)
            return InvalidParameter;
        keys.push_back({{"path", *path}, {"values", values}});
    }
    return files::replaceWholeFile(hiveFile(root).string(), json{{"keys", keys}}.dump(1) + '\n',
                                   files::MakeFolders::Yes)
               ? Success
               : AccessDenied;
}

// The volatile keys of every root, and the lock that orders every call.
struct Memory {
    std::mutex mutex;
    std::map<Root, Hive> volatileKeys;
    // Protected keys by root and lower-case path: whether the caller may reset their access list.
    std::map<std::pair<Root, std::u16string>, bool> protectedKeys;
    // Counts successful resetAccessList calls, including those on keys that had no protection.
    std::uint32_t accessListResets = 0;
};

// Built at first use and shared by the whole process. Callers hold its mutex while they touch the
// other members.
Memory &memory()
{
    static Memory instance;
    return instance;
}

// Where a key lives, if anywhere: its hive (persistent or volatile) and whether it is volatile.
struct Located {
    Hive *hive = nullptr;
    Key *key = nullptr;
    bool isVolatile = false;
};

// Expects a path already trimmed and lower-cased. The persistent hive is searched first, so it
// wins if both hold the path. The pointers lead into the maps passed in, and for the persistent
// one that is withRoot's local copy, so they must not outlive the work call.
Located locate(Hive &persistent, Hive &volatileKeys, const std::u16string &lower)
{
    if (auto found = persistent.find(lower); found != persistent.end())
        return {&persistent, &found->second, false};
    if (auto found = volatileKeys.find(lower); found != volatileKeys.end())
        return {&volatileKeys, &found->second, true};
    return {};
}

// A\B\C gives A\B, and A gives an empty path, which ends the climb in createKey.
std::u16string parentOf(const std::u16string &path)
{
    const std::size_t slash = path.rfind(u'\\');
    return slash == std::u16string::npos ? std::u16string() : path.substr(0, slash);
}

// Runs work over the root's persistent keys (read from its file) and its volatile keys, under
// the lock; writes the file back when work says it changed it, unless the file was not read whole.
template <typename Work>
std::uint32_t withRoot(Root root, Work work)
{
    std::lock_guard lock(memory().mutex);
    // The hive is a private copy of the file. When work fails or the write is refused, its changes
    // to persistent keys vanish with the copy; changes to volatile keys act on the shared map at
    // once.
    StoredHive stored = readHive(root);
    bool changed = false;
    const std::uint32_t result = work(stored.hive, memory().volatileKeys[root], changed);
    if (result != Success || !changed)
        return result;
    // After a failed read the hive is empty, and writing it would wipe the file's keys, so the
    // read error is returned instead. Calls that only read, or that change only volatile keys,
    // have already returned above.
    return stored.error != Success ? stored.error : writeHive(root, stored.hive);
}

} // namespace

std::uint32_t openKey(Root root, std::u16string_view path)
{
    const std::u16string lower = util::lowerWide(trimmed(path));
    return withRoot(root, [&](Hive &persistent, Hive &volatileKeys, bool &) {
        // The empty path is the root, which has no entry in either map and always opens.
        return lower.empty() || locate(persistent, volatileKeys, lower).key != nullptr ? Success : FileNotFound;
    });
}

std::uint32_t createKey(Root root, std::u16string_view path, bool isVolatile)
{
    // A fault carried by the call is returned before the lock is taken or the hive is read, so
    // nothing has changed by then. The other changing calls begin the same way.
    const faults::StandInCall call("registry.createKey", path);
    if (call.fault())
        return *call.fault();
    const std::u16string full = trimmed(path);
    return withRoot(root, [&](Hive &persistent, Hive &volatileKeys, bool &changed) -> std::uint32_t {
        std::vector<std::u16string> missing;
        std::u16string current = full;
        bool parentVolatile = false;
        // Climbs until a key exists, collecting the missing ones deepest first. For A\B\C with
        // only A present, missing becomes A\B\C, A\B and the loop stops at A. If no ancestor
        // exists, parentVolatile stays false.
        while (!current.empty()) {
            const Located found = locate(persistent, volatileKeys, util::lowerWide(current));
            if (found.key != nullptr) {
                parentVolatile = found.isVolatile;
                break;
            }
            missing.push_back(current);
            current = parentOf(current);
        }
        // Checked before anything is inserted, so a refusal leaves no half-made path. An existing
        // key passes whatever isVolatile says, and keeps its values and its hive.
        if (!missing.empty() && parentVolatile && !isVolatile)
            return ChildMustBeVolatile;
        // All missing levels go into the same hive, so a volatile key below a persistent one
        // brings volatile parents with it.
        Hive &target = isVolatile ? volatileKeys : persistent;
        for (const std::u16string &key : missing)
            target[util::lowerWide(key)] = Key{key, {}};
        changed = !missing.empty() && !isVolatile;
        return Success;
    });
}

std::uint32_t queryValue(Root root, std::u16string_view path, std::u16string_view name, Value &value)
{
    const std::u16string lower = util::lowerWide(trimmed(path));
    return withRoot(root, [&](Hive &persistent, Hive &volatileKeys, bool &) -> std::uint32_t {
        const Located found = locate(persistent, volatileKeys, lower);
        if (found.key == nullptr)
            return FileNotFound;
        // A missing key and a missing value give the same FileNotFound, and the caller's value is
        // left untouched in both cases.
        const auto stored = found.key->values.find(util::lowerWide(name));
        if (stored == found.key->values.end())
            return FileNotFound;
        value = stored->second.value;
        return Success;
    });
}

std::uint32_t setValue(Root root, std::u16string_view path, std::u16string_view name, const Value &value)
{
    const faults::StandInCall call("registry.setValue", path);
    if (call.fault())
        return *call.fault();
    const std::u16string lower = util::lowerWide(trimmed(path));
    return withRoot(root, [&](Hive &persistent, Hive &volatileKeys, bool &changed) -> std::uint32_t {
        const Located found = locate(persistent, volatileKeys, lower);
        if (found.key == nullptr)
            return FileNotFound;
        found.key->values[util::lowerWide(name)] = StoredValue{std::u16string(name), value};
        // A volatile key was updated in place in shared memory, so only a persistent one calls for
        // a write.
        changed = !found.isVolatile;
        return Success;
    });
}

std::uint32_t deleteValue(Root root, std::u16string_view path, std::u16string_view name)
{
    const faults::StandInCall call("registry.deleteValue", path);
    if (call.fault())
        return *call.fault();
    const std::u16string lower = util::lowerWide(trimmed(path));
    return withRoot(root, [&](Hive &persistent, Hive &volatileKeys, bool &changed) -> std::uint32_t {
        const Located found = locate(persistent, volatileKeys, lower);
        // erase returns how many entries it removed; 0 means the name was absent, and the file is
        // not rewritten.
        if (found.key == nullptr || found.key->values.erase(util::lowerWide(name)) == 0)
            return FileNotFound;
        changed = !found.isVolatile;
        return Success;
    });
}

namespace {

// The direct subkeys' names below a lower-case path, in lower-case order.
std::vector<std::u16string> subkeys(const Hive &persistent, const Hive &volatileKeys, const std::u16string &lower)
{
    // The trailing backslash keeps siblings apart: below "a" the prefix is "a\", which "ab" does
    // not match. For the root the prefix is empty, so keys without a backslash match.
    const std::u16string prefix = lower.empty() ? lower : lower + u"\\";
    std::map<std::u16string, std::u16string> names;
    // A match must be longer than the prefix and hold no further backslash: below "a", "a\b"
    // counts and "a\b\c" does not. Both hives merge into one sorted map, where emplace keeps the
    // persistent spelling of a name found in both. Cutting key.path at the prefix length relies on
    // lower-casing keeping a path's length.
    for (const Hive *hive : {&persistent, &volatileKeys})
        for (const auto &[keyLower, key] : *hive)
            if (keyLower.size() > prefix.size() && keyLower.compare(0, prefix.size(), prefix) == 0 &&
                keyLower.find(u'\\', prefix.size()) == std::u16string::npos)
                names.emplace(keyLower, key.path.substr(prefix.size()));
    std::vector<std::u16string> result;
    for (const auto &[keyLower, name] : names)
        result.push_back(name);
    return result;
}

} // namespace

std::uint32_t enumKey(Root root, std::u16string_view path, std::uint32_t index, std::u16string &name)
{
    const std::u16string lower = util::lowerWide(trimmed(path));
    return withRoot(root, [&](Hive &persistent, Hive &volatileKeys, bool &) -> std::uint32_t {
        if (!lower.empty() && locate(persistent, volatileKeys, lower).key == nullptr)
            return FileNotFound;
        // The list is built anew at each call, so an index is only steady while no subkey is added
        // or removed between calls.
        const std::vector<std::u16string> names = subkeys(persistent, volatileKeys, lower);
        if (index >= names.size())
            return NoMoreItems;
        name = names[index];
        return Success;
    });
}

std::uint32_t deleteKey(Root root, std::u16string_view path)
{
    const faults::StandInCall call("registry.deleteKey", path);
    if (call.fault())
        return *call.fault();
    const std::u16string lower = util::lowerWide(trimmed(path));
    return withRoot(root, [&](Hive &persistent, Hive &volatileKeys, bool &changed) -> std::uint32_t {
        const Located found = locate(persistent, volatileKeys, lower);
        if (lower.empty() || found.key == nullptr)
            return FileNotFound;
        // Subkeys in either hive block the deletion, so a persistent key with a volatile child is
        // refused. A protection entry blocks it too, whether or not it is resettable.
        if (!subkeys(persistent, volatileKeys, lower).empty() || memory().protectedKeys.contains({root, lower}))
            return AccessDenied;
        found.hive->erase(lower);
        changed = !found.isVolatile;
        return Success;
    });
}

std::uint32_t deleteTree(Root root, std::u16string_view path)
{
    const faults::StandInCall call("registry.deleteTree", path);
    if (call.fault())
        return *call.fault();
    const std::u16string key = trimmed(path);
    std::u16string child;
    // Asks for index 0 each time, because deleting a child moves the next one into its place. Each
    // level makes its own locked calls and its own fault check, so a failure partway leaves the
    // keys deleted so far deleted.
    while (enumKey(root, key, 0, child) == Success)
        if (const std::uint32_t result = deleteTree(root, key + u"\\" + child); result != Success)
            return result;
    return deleteKey(root, key);
}

std::uint32_t connect(std::u16string_view machine)
{
    return machine.empty() ? Success : BadNetPath;
}

std::uint32_t resetAccessList(Root root, std::u16string_view path)
{
    const faults::StandInCall call("registry.resetAccessList", path);
    if (call.fault())
        return *call.fault();
    const std::u16string lower = util::lowerWide(trimmed(path));
    return withRoot(root, [&](Hive &persistent, Hive &volatileKeys, bool &) -> std::uint32_t {
        if (lower.empty() || locate(persistent, volatileKeys, lower).key == nullptr)
            return FileNotFound;
        const auto protection = memory().protectedKeys.find({root, lower});
        if (protection != memory().protectedKeys.end() && !protection->second)
            return AccessDenied;
        // Dropping the entry is what lets a later deleteKey succeed on this key.
        if (protection != memory().protectedKeys.end())
            memory().protectedKeys.erase(protection);
        ++memory().accessListResets;
        return Success;
    });
}

// Writes each UTF-16 unit low byte first and adds a two-byte terminator: "A" becomes 41 00 00 00,
// and an empty text still gives two bytes.
Value stringValue(std::u16string_view text)
{
    Value value{Sz, {}};
    for (char16_t unit : text) {
        value.data.push_back(static_cast<std::uint8_t>(unit & 0xFF));
        value.data.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
    value.data.insert(value.data.end(), {0, 0});
    return value;
}

// Least significant byte first: 0x0102 becomes 02 01 00 00.
Value dwordValue(std::uint32_t number)
{
    Value value{Dword, {}};
    for (int shift = 0; shift < 32; shift += 8)
        value.data.push_back(static_cast<std::uint8_t>(number >> shift));
    return value;
}

// Does not look at the type. Halving the size drops an odd last byte, so 5 bytes give 2 units, and
// empty data gives an empty string.
std::u16string stringOf(const Value &value)
{
    std::u16string text(value.data.size() / 2, u'\0');
    for (std::size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<char16_t>(value.data[2 * i] | (value.data[2 * i + 1] << 8));
    while (!text.empty() && text.back() == u'\0')
        text.pop_back();
    return text;
}

std::optional<std::uint32_t> dwordOf(const Value &value)
{
    if (value.type != Dword || value.data.size() != 4)
        return std::nullopt;
    std::uint32_t number = 0;
    // Goes from the highest byte down, undoing dwordValue: 02 01 00 00 gives 0x0102.
    for (int i = 3; i >= 0; --i)
        number = (number << 8) | value.data[i];
    return number;
}

// {"a", "b"} becomes the units a 0 b 0 0, ten bytes in all; an empty list gives the final
// terminator alone. An empty string among the others would end the list early when multiStrings
// reads it.
std::vector<std::uint8_t> multiStringBytes(const std::vector<std::u16string> &strings)
{
    std::vector<std::uint8_t> bytes;
    auto appendUnit = [&](char16_t unit) {
        bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
    };
    for (const std::u16string &text : strings) {
        for (char16_t unit : text)
            appendUnit(unit);
        appendUnit(u'\0');
    }
    appendUnit(u'\0');
    return bytes;
}

std::vector<std::u16string> multiStrings(const std::uint8_t *bytes, std::size_t size)
{
    std::vector<std::u16string> strings;
    std::u16string current;
    // Testing i + 1 keeps the pair inside the bytes: an odd last byte is ignored, and with size 0
    // the pointer is never read.
    for (std::size_t i = 0; i + 1 < size; i += 2) {
        const char16_t unit = static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
        if (unit != u'\0') {
            current.push_back(unit);
            continue;
        }
        if (current.empty())
            return strings;
        strings.push_back(current);
        current.clear();
    }
    if (!current.empty())
        strings.push_back(current);
    return strings;
}

namespace control {

// Clears volatile keys of all roots, as a restart would; the hive files and the protections stay.
void forgetVolatileKeys()
{
    std::lock_guard lock(memory().mutex);
    memory().volatileKeys.clear();
}

void protectKey(Root root, std::u16string_view path, bool resettable)
{
    std::lock_guard lock(memory().mutex);
    // Stored in the same trimmed, lower-case form that deleteKey and resetAccessList look up. The
    // key need not exist yet, and a second call replaces the resettable flag.
    memory().protectedKeys[{root, util::lowerWide(trimmed(path))}] = resettable;
}

void forgetProtections()
{
    std::lock_guard lock(memory().mutex);
    memory().protectedKeys.clear();
    memory().accessListResets = 0;
}

std::uint32_t accessListResets()
{
    std::lock_guard lock(memory().mutex);
    return memory().accessListResets;
}

} // namespace control

} // namespace registry
