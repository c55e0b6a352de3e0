/*
 * Adds access rights to the path-based store calls. Opening or creating goes to the store first
 * and fills the Handle only on success, with the rights the caller asked for. Value calls test
 * those rights and then look the path up afresh, so a handle to a key deleted since gets the
 * store's error.
 */
#include "platform/registry/RegistryHandle.h"

namespace registry {

namespace {

// Every bit of right must be present: 0x20019 & 0x0002 is 0, so a ReadAccess handle is refused by
// setValue.
bool allows(const Handle &handle, std::uint32_t right)
{
    return (handle.access & right) == right;
}

} // namespace

std::uint32_t openHandle(Root root, std::u16string_view path, std::uint32_t access, Handle &handle)
{
    if (const std::uint32_t result = openKey(root, path); result != Success)
        return result;
    handle = Handle{root, std::u16string(path), access};
    return Success;
}

std::uint32_t createHandle(Root root, std::u16string_view path, bool isVolatile, std::uint32_t access, Handle &handle)
{
    if (const std::uint32_t result = createKey(root, path, isVolatile); result != Success)
        return result;
    handle = Handle{root, std::u16string(path), access};
    return Success;
}

std::uint32_t queryValue(const Handle &handle, std::u16string_view name, Value &value)
{
    return allows(handle, QueryValue) ? queryValue(handle.root, handle.path, name, value) : AccessDenied;
}

std::uint32_t setValue(const Handle &handle, std::u16string_view name, const Value &value)
{
    return allows(handle, SetValue) ? setValue(handle.root, handle.path, name, value) : AccessDenied;
}

std::uint32_t deleteValue(const Handle &handle, std::u16string_view name)
{
    return allows(handle, SetValue) ? deleteValue(handle.root, handle.path, name) : AccessDenied;
}

} // namespace registry
