/*
 * Opens, reads, writes and deletes Windows registry keys and values through the registry layer.
 * openWith is how a key comes to be held: it lets go of the former one, connects to the machine
 * and opens or creates the subkey. Value reads go through readRaw and writes through WriteValue,
 * and both close the key before they return. Tree deletion works by path instead of the held
 * handle, child by child, and may reset a key's access list to get through.
 */
#include "install/CRegistryKey.h"

#include <algorithm>
#include <cstring>

CRegistryKey::CRegistryKey(const char16_t *subkey) : CRegistryKey(registry::Root::LocalMachine, nullptr, subkey)
{
}

CRegistryKey::CRegistryKey(const char16_t *machine, const char16_t *subkey)
    : CRegistryKey(registry::Root::LocalMachine, machine, subkey)
{
}

CRegistryKey::CRegistryKey(registry::Root root, const char16_t *subkey) : CRegistryKey(root, nullptr, subkey)
{
}

CRegistryKey::CRegistryKey(registry::Root root, const char16_t *machine, const char16_t *subkey)
    : root_(root), machine_(machine), subkey_(subkey)
{
}

CRegistryKey::~CRegistryKey()
{
    Close();
}

int CRegistryKey::openWith(bool create, bool isVolatile, std::uint32_t access)
{
    // The former key goes first, so a failed open leaves none held. The calls below name no
    // machine, so connect must come before them.
    Close();
    if (subkey_.empty() || registry::connect(machine_) != registry::Success)
        return 0;
    connected_ = true;
    registry::Handle handle;
    const std::uint32_t result = create ? registry::createHandle(root_, subkey_, isVolatile, access, handle)
                                        : registry::openHandle(root_, subkey_, access, handle);
    if (result != registry::Success) {
        Close();
        return 0;
    }
    key_ = handle;
    return 1;
}

int CRegistryKey::Open()
{
    // Only this path uses the mask from SetAccess; both ways of creating ask for full access.
    return openWith(false, false, access_);
}

int CRegistryKey::Create()
{
    return openWith(true, false, allAccess);
}

int CRegistryKey::CreateVolatile()
{
    return openWith(true, true, allAccess);
}

void CRegistryKey::Close()
{
    key_.reset();
    connected_ = false;
}

int CRegistryKey::Exists()
{
    const int opened = Open();
    Close();
    return opened;
}

bool CRegistryKey::readRaw(const char16_t *name, registry::Value &value)
{
    if (Open() == 0)
        return false;
    const bool read = registry::queryValue(*key_, name != nullptr ? name : u"", value) == registry::Success;
    Close();
    return read;
}

int CRegistryKey::ReadDword(const char16_t *name, std::uint32_t *value)
{
    registry::Value stored;
    if (value == nullptr || !readRaw(name, stored))
        return 0;
    const std::optional<std::uint32_t> number = registry::dwordOf(stored);
    if (!number)
        return 0;
    *value = *number;
    return 1;
}

int CRegistryKey::ReadBinary(const char16_t *name, std::uint8_t *buffer, std::uint32_t *size)
{
    registry::Value stored;
    if (size == nullptr || !readRaw(name, stored) || stored.type != registry::Binary)
        return 0;
    // The type check needed a read of its own; ReadValue opens the key again and does the size
    // check and the copy.
    return ReadValue(name, buffer, size);
}

int CRegistryKey::ReadString(const char16_t *name, CStr &value)
{
    registry::Value stored;
    // The limit counts bytes: 260 are 130 UTF-16 units, so 129 characters and a terminator still
    // pass.
    if (!readRaw(name, stored) || stored.type != registry::Sz || stored.data.size() > stringLimit)
        return 0;
    value = CStr(registry::stringOf(stored));
    return 1;
}

int CRegistryKey::ReadValue(const char16_t *name, void *buffer, std::uint32_t *size)
{
    registry::Value stored;
    if (size == nullptr || !readRaw(name, stored))
        return 0;
    // The capacity is kept before size is overwritten. A 10-byte value and a 4-byte buffer give 0
    // with size 10; a null buffer reports the size the same way.
    const std::uint32_t capacity = *size;
    *size = static_cast<std::uint32_t>(stored.data.size());
    if (buffer == nullptr || stored.data.size() > capacity)
        return 0;
    std::copy(stored.data.begin(), stored.data.end(), static_cast<std::uint8_t *>(buffer));
    return 1;
}

int CRegistryKey::WriteDword(const char16_t *name, std::uint32_t value)
{
    return WriteValue(name, &value, registry::Dword);
}

namespace {

std::size_t unitsOf(const void *data)
{
    return std::char_traits<char16_t>::length(static_cast<const char16_t *>(data));
}

// Up to and with the empty string that ends the list.
std::size_t multiStringUnits(const void *data)
{
    const char16_t *units = static_cast<const char16_t *>(data);
    std::size_t count = 0;
    // Each pass steps over one string and its terminator. For "ab", "c" and the closing empty
    // string, count goes 0, 3, 5 and the answer is 6 units; an empty list gives 1.
    while (units[count] != u'\0')
        count += std::char_traits<char16_t>::length(units + count) + 1;
    return count + 1;
}

// The text "abc" as Sz gives (3 + 1) * 2 = 8 bytes. String data must be terminated, since size is
// not looked at for it.
std::uint32_t dataSize(const void *data, std::uint32_t type, std::uint32_t size)
{
    switch (type) {
    case registry::Sz:
    case registry::ExpandSz:
        return static_cast<std::uint32_t>((unitsOf(data) + 1) * 2);
    case registry::Dword:
        return 4;
    case registry::MultiSz:
        return static_cast<std::uint32_t>(multiStringUnits(data) * 2);
    default:
        return size;
    }
}

} // namespace

int CRegistryKey::WriteValue(const char16_t *name, const void *data, std::uint32_t type, std::uint32_t size)
{
    // The data is checked first, since Create could leave a new key behind for a write that cannot
    // happen.
    if (data == nullptr || Create() == 0)
        return 0;
    const auto *bytes = static_cast<const std::uint8_t *>(data);
    const registry::Value value{type, {bytes, bytes + dataSize(data, type, size)}};
    const bool written = registry::setValue(*key_, name != nullptr ? name : u"", value) == registry::Success;
    Close();
    return written ? 1 : 0;
}

int CRegistryKey::DeleteValue(const char16_t *name)
{
    if (Open() == 0)
        return 0;
    const bool deleted = registry::deleteValue(*key_, name != nullptr ? name : u"") == registry::Success;
    Close();
    return deleted ? 1 : 0;
}

int CRegistryKey::DeleteTree()
{
    return deleteTree(true);
}

// A subkey that stays undeletable ends the walk with 0, and an access list is reset at most once
// per key: the walk would otherwise take the same first subkey again, or reset and retry, for ever.
int CRegistryKey::deleteTree(bool mayResetAccess)
{
    // An empty subkey would stand for the root itself, so it is refused.
    if (subkey_.empty() || registry::connect(machine_) != registry::Success)
        return 0;
    const std::uint32_t opened = registry::openKey(root_, subkey_);
    if (opened != registry::Success)
        return opened == registry::FileNotFound ? 1 : 0;
    std::u16string child;
    // The index stays 0: deleting a child moves the next one to the front, and a rising index
    // would skip it.
    while (registry::enumKey(root_, subkey_, 0, child) == registry::Success) {
        const std::u16string childPath = subkey_ + u"\\" + child;
        CRegistryKey subkey(root_, machine_.c_str(), childPath.c_str());
        if (subkey.deleteTree(true) == 0)
            return 0;
    }
    const std::uint32_t result = registry::deleteKey(root_, subkey_);
    // Only a denied deletion leads to an access reset; on the retry, which passes false, a second
    // denial ends here with 0.
    if (result != registry::AccessDenied || !mayResetAccess)
        return result == registry::Success ? 1 : 0;
    if (ResetDacl(root_, subkey_.c_str()) == 0)
        return 0;
    return deleteTree(false);
}

int CRegistryKey::ResetDacl(registry::Root root, const char16_t *subkey)
{
    if (subkey == nullptr || registry::connect(machine_) != registry::Success)
        return 0;
    registry::Handle handle;
    // The handle is not used further; the open tests whether the key grants the rights to read and
    // change its access list.
    if (registry::openHandle(root, subkey, registry::ReadControl | registry::WriteDac, handle) != registry::Success)
        return 0;
    return registry::resetAccessList(root, subkey) == registry::Success ? 1 : 0;
}
