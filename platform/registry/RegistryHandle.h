#pragma once

#include "platform/registry/RegistryStore.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace registry {

// Access rights of an open key, with the system's values.
enum Access : std::uint32_t {
    QueryValue = 0x0001,
    SetValue = 0x0002,
    CreateSubKey = 0x0004,
    EnumerateSubKeys = 0x0008,
    DeleteKey = 0x10000,
    ReadControl = 0x20000,
    WriteDac = 0x40000,
    ReadAccess = 0x20019,
    AllAccess = 0xF003F,
};

// An open key: the system checks each value call against the rights the key was opened with, so
// a key opened read-only refuses writes as AccessDenied.
struct Handle {
    Root root = Root::LocalMachine;
    std::u16string path;
    std::uint32_t access = 0;
};

std::uint32_t openHandle(Root root, std::u16string_view path, std::uint32_t access, Handle &handle);
std::uint32_t createHandle(Root root, std::u16string_view path, bool isVolatile, std::uint32_t access, Handle &handle);
std::uint32_t queryValue(const Handle &handle, std::u16string_view name, Value &value);
std::uint32_t setValue(const Handle &handle, std::u16string_view name, const Value &value);
std::uint32_t deleteValue(const Handle &handle, std::u16string_view name);

} // namespace registry
