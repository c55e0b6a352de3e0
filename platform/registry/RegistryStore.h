#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Stands in for the system's registry: roots, keys, and values kept as a type and raw bytes. Key
// and value names compare without regard to case and keep the case they were created with. Each
// root lives in one file under the drive root, read at every call and written through at every
// change; volatile keys live in this process's memory only, as they last until the system
// restarts. Answers are the system's error codes. A root whose file cannot be read whole (past
// its bound, unreadable, no hive) reads as empty but is never written over: a change to it fails
// with RegistryIoFailed or RegistryCorrupt, and the file stays as it is.
namespace registry {

enum class Root : std::uint32_t { ClassesRoot, CurrentUser, LocalMachine, Users };

enum Error : std::uint32_t {
    Success = 0,
    FileNotFound = 2,
    AccessDenied = 5,
    BadNetPath = 53,
    InvalidParameter = 87,
    MoreData = 234,
    NoMoreItems = 259,
    RegistryCorrupt = 1015,
    RegistryIoFailed = 1016,
    ChildMustBeVolatile = 1021,
};

enum ValueType : std::uint32_t { None = 0, Sz = 1, ExpandSz = 2, Binary = 3, Dword = 4, MultiSz = 7 };

struct Value {
    std::uint32_t type = None;
    std::vector<std::uint8_t> data;
};

// Paths are backslash-separated below the root; leading and trailing backslashes are ignored.
std::uint32_t openKey(Root root, std::u16string_view path);
// Creates the key and every missing key above it. A key below a volatile key must be volatile too.
std::uint32_t createKey(Root root, std::u16string_view path, bool isVolatile);
std::uint32_t queryValue(Root root, std::u16string_view path, std::u16string_view name, Value &value);
std::uint32_t setValue(Root root, std::u16string_view path, std::u16string_view name, const Value &value);
std::uint32_t deleteValue(Root root, std::u16string_view path, std::u16string_view name);
// The index-th direct subkey, in the order of their lower-case names; NoMoreItems past the last.
std::uint32_t enumKey(Root root, std::u16string_view path, std::uint32_t index, std::u16string &name);
// Deletes a key without subkeys; one with subkeys is refused as AccessDenied, and so is a key
// whose access list refuses deletion until it is reset.
std::uint32_t deleteKey(Root root, std::u16string_view path);

// Connects to a machine's registry: only the local machine (the empty name) is reachable.
std::uint32_t connect(std::u16string_view machine);
// Replaces the key's access list with one that grants the caller full access. A key that a test
// protected refuses it as AccessDenied unless its protection lets the caller reset it.
std::uint32_t resetAccessList(Root root, std::u16string_view path);

// Deletes the key and every key below it, deepest first; stops at the first key refused.
std::uint32_t deleteTree(Root root, std::u16string_view path);

// Values of the common types, and their contents back: a string without its trailing
// terminators, read by its stored size; a DWORD only when the value is one.
Value stringValue(std::u16string_view text);
Value dwordValue(std::uint32_t number);
std::u16string stringOf(const Value &value);
std::optional<std::uint32_t> dwordOf(const Value &value);

// The bytes of a multi-string value: each string with its terminator, then an empty string.
std::vector<std::uint8_t> multiStringBytes(const std::vector<std::u16string> &strings);
// The strings of multi-string bytes, up to the empty string or the end of the bytes; a string cut
// by the end counts.
std::vector<std::u16string> multiStrings(const std::uint8_t *bytes, std::size_t size);

} // namespace registry
