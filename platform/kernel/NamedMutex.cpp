/*
 * Maps names to mutexes through weak pointers, so the handles keep a mutex alive and the registry
 * does not. Both calls hold registryGuard from look-up to return, so two threads that create one
 * name get the same mutex.
 */
#include "platform/kernel/NamedMutex.h"

#include "platform/kernel/Faults.h"
#include "platform/kernel/LastError.h"

#include <cerrno>
#include <map>
#include <mutex>

namespace kernel {
namespace {
std::mutex registryGuard;
std::map<std::string, std::weak_ptr<KernelMutex>> registry;

// The caller holds registryGuard. An entry whose last handle is gone is erased here and its name
// is free again.
MutexHandle findLocked(const std::string &name)
{
    const auto entry = registry.find(name);
    if (entry == registry.end())
        return nullptr;
    auto mutex = entry->second.lock();
    if (!mutex)
        registry.erase(entry);
    return mutex;
}
} // namespace

MutexHandle createNamedMutex(const std::string &name, bool initialOwner)
{
    std::lock_guard lock(registryGuard);
    if (auto existing = findLocked(name)) {
        setLastError(EEXIST);
        return existing;
    }
    auto mutex = createMutex(initialOwner);
    if (!mutex)
        return nullptr;
    registry[name] = mutex;
    // Clears an earlier EEXIST, so that the caller can tell a new mutex from an opened one.
    setLastError(0);
    return mutex;
}

MutexHandle openNamedMutex(const std::string &name)
{
    std::lock_guard lock(registryGuard);
    auto mutex = findLocked(name);
    if (!mutex)
        setLastError(ENOENT);
    return mutex;
}

} // namespace kernel
