#pragma once

#include "install/CStr.h"
#include "platform/registry/RegistryHandle.h"

#include <cstdint>
#include <optional>

// One registry key by root, machine and subkey path. Each value operation opens the key (writes
// create it), makes one registry call and closes the key again, so an object holds no key between
// calls. Answers are 1 and 0; nothing is raised.
class CRegistryKey {
public:
    static constexpr std::uint32_t allAccess = registry::AllAccess;
    static constexpr std::uint32_t readAccess = registry::ReadAccess;
    // The longest string value ReadString takes, in bytes with its terminator.
    static constexpr std::uint32_t stringLimit = 260;

    explicit CRegistryKey(const char16_t *subkey);
    CRegistryKey(const char16_t *machine, const char16_t *subkey);
    CRegistryKey(registry::Root root, const char16_t *subkey);
    CRegistryKey(registry::Root root, const char16_t *machine, const char16_t *subkey);
    virtual ~CRegistryKey();
    CRegistryKey(const CRegistryKey &) = delete;
    CRegistryKey &operator=(const CRegistryKey &) = delete;

    void SetAccess(std::uint32_t mask) { access_ = mask; }
    int Open();
    int Create();
    int CreateVolatile();
    void Close();
    int Exists();

    // The output is written only when the value exists with the expected type.
    int ReadDword(const char16_t *name, std::uint32_t *value);
    // size: the buffer's size in, the value's size out; 0 when the value does not fit.
    int ReadBinary(const char16_t *name, std::uint8_t *buffer, std::uint32_t *size);
    // Read by the size the value is stored with, not by a terminator; trailing terminators dropped.
    int ReadString(const char16_t *name, CStr &value);
    int ReadValue(const char16_t *name, void *buffer, std::uint32_t *size);
    int WriteDword(const char16_t *name, std::uint32_t value);
    // Strings are sized by their terminator, DWORD as 4 bytes and multi-strings up to their empty
    // string; every other type writes the size given.
    int WriteValue(const char16_t *name, const void *data, std::uint32_t type, std::uint32_t size = 0);
    int DeleteValue(const char16_t *name);
    // 1 when the key and every key below it are gone, or were never there.
    int DeleteTree();
    // Grants the caller full access to the key on this object's machine, where the key allows it.
    int ResetDacl(registry::Root root, const char16_t *subkey);

    const registry::Handle *GetKeyHandle() const { return key_ ? &*key_ : nullptr; }
    const CStr &GetSubKey() const { return subkey_; }

private:
    int openWith(bool create, bool isVolatile, std::uint32_t access);
    int deleteTree(bool mayResetAccess);
    bool readRaw(const char16_t *name, registry::Value &value);

    registry::Root root_ = registry::Root::LocalMachine;
    std::optional<registry::Handle> key_;
    bool connected_ = false;
    CStr machine_;
    CStr subkey_;
    std::uint32_t access_ = allAccess;
};
