/*
 * Owns the devices, finds them by handle or name, and hands out handles for opened top-level
 * collections. The collections are kept apart from the device list, so they have no name entry and
 * are found only through opened(). Devices and opened handles have a mutex each, and no method
 * here holds both.
 */
#include "platform/ostrel/Fleet.h"
#include "platform/ostrel/include/ostrel.h"

#include <atomic>
#include <initializer_list>

namespace OstrelSim {
namespace {

void *nextHandle()
{
    // Well above 2^32, and never reused within the process.
    constexpr uint64_t base = 0x00007A1100000000;
    // The first handle is 0x7A1100000010 and each next one lies 0x10 higher.
    static std::atomic<uint64_t> sequence{1};
    return reinterpret_cast<void *>(base + 0x10 * sequence.fetch_add(1));
}

std::unique_ptr<Device> makeCollection(const char *name, std::initializer_list<uint32_t> classes)
{
    auto collection = std::make_unique<Device>(DeviceKind::Collection, std::string(name), nullptr);
    // Indexing alone creates an empty list, so the class is known to the collection before it has
    // a member.
    for (uint32_t childClass : classes)
        collection->children[childClass];
    return collection;
}

bool isEmpty(const Device &collection)
{
    for (const auto &[childClass, children] : collection.children) {
        for (const Device *child : children) {
            // A collection whose devices are all unreachable counts as empty, just like one
            // without devices.
            if (child->reachable())
                return false;
        }
    }
    return true;
}

} // namespace

Fleet::Fleet()
    : arrayControllers_(makeCollection(kArrayControllersName, {OSTREL_CLASS_MEMBER, OSTREL_CLASS_FAILED_CONTROLLER})),
      hostBusAdapters_(makeCollection(kHostBusAdaptersName, {OSTREL_CLASS_MEMBER})),
      otherControllers_(makeCollection(kOtherControllersName, {OSTREL_CLASS_OTHER_CONTROLLER}))
{
}

Device *Fleet::add(DeviceKind kind, const std::string &name, bool withHandle)
{
    std::unique_lock lock(devicesMutex_);
    if (byName_.contains(name))
        return nullptr;
    void *handle = withHandle ? nextHandle() : nullptr;
    auto &device = devices_.emplace_back(std::make_unique<Device>(kind, name, handle));
    if (withHandle)
        byHandle_.emplace(device->handle, device.get());
    // The key is a view into the device's own name. The device lives on the heap, so the view
    // survives growth of devices_, but the name must not change afterwards.
    byName_.emplace(device->name, device.get());
    return device.get();
}

Device *Fleet::byHandle(void *handle) const
{
    std::shared_lock lock(devicesMutex_);
    auto found = byHandle_.find(handle);
    return found == byHandle_.end() ? nullptr : found->second;
}

Device *Fleet::byName(std::string_view name) const
{
    std::shared_lock lock(devicesMutex_);
    auto found = byName_.find(name);
    return found == byName_.end() ? nullptr : found->second;
}

uint32_t Fleet::open(uint32_t objectClass, void *&handle)
{
    handle = nullptr;
    Device *collection = nullptr;
    switch (objectClass & ~OSTREL_CLASS_TOP_LEVEL_FLAG) {
    case OSTREL_CLASS_ARRAY_CONTROLLERS & ~OSTREL_CLASS_TOP_LEVEL_FLAG:
        collection = arrayControllers_.get();
        break;
    case OSTREL_CLASS_HOST_BUS_ADAPTERS & ~OSTREL_CLASS_TOP_LEVEL_FLAG:
        collection = hostBusAdapters_.get();
        break;
    case OSTREL_CLASS_OTHER_CONTROLLERS:
        collection = otherControllers_.get();
        break;
    default:
        return OSTREL_STATUS_NOT_SUPPORTED;
    }
    if (isEmpty(*collection))
        return OSTREL_STATUS_NO_MORE_OBJECTS;
    // Opening the same collection twice gives two handles, and each has to be closed on its own.
    handle = nextHandle();
    std::lock_guard lock(openMutex_);
    opened_.emplace(handle, collection);
    return OSTREL_STATUS_SUCCESS;
}

Device *Fleet::opened(void *handle) const
{
    std::lock_guard lock(openMutex_);
    auto found = opened_.find(handle);
    return found == opened_.end() ? nullptr : found->second;
}

bool Fleet::close(void *handle)
{
    std::lock_guard lock(openMutex_);
    // Only the handle is forgotten, the collection stays; closing it a second time returns false.
    return opened_.erase(handle) != 0;
}

} // namespace OstrelSim
