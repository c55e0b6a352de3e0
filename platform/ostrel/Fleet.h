#pragma once

#include "platform/ostrel/ConcurrencyCounter.h"
#include "platform/ostrel/Device.h"

#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace OstrelSim {

// The machine the library models: its devices, the three top-level collections and the
// collections opened from them. A fleet is built whole by the loader and never changes shape
// afterwards (hot-plug only detaches and attaches devices it has); loading another fleet replaces
// it, so the handles of this one go stale. Handles are drawn from one process-wide sequence above
// 2^32, so a stale or truncated handle never names a device.
class Fleet {
public:
    Fleet();
    Fleet(const Fleet &) = delete;
    Fleet &operator=(const Fleet &) = delete;

    // Adds a device, with a handle unless it is no library object; null when the name is taken.
    Device *add(DeviceKind kind, const std::string &name, bool withHandle = true);
    Device *byHandle(void *handle) const;
    Device *byName(std::string_view name) const;

    Device &arrayControllers() { return *arrayControllers_; }
    Device &hostBusAdapters() { return *hostBusAdapters_; }
    Device &otherControllers() { return *otherControllers_; }

    // Opens the collection of a top-level class (with or without the top-level flag): a new handle,
    // null with OSTREL_STATUS_NO_MORE_OBJECTS when it holds nothing, or an error.
    uint32_t open(uint32_t objectClass, void *&handle);
    Device *opened(void *handle) const;
    bool close(void *handle);

    // Every device but the collections, in the order they were described or created; read only
    // while no configuration write runs (control calls, between requests).
    const std::vector<std::unique_ptr<Device>> &devices() const { return devices_; }

    std::optional<std::string> version; // the library's version text
    ConcurrencyCounter requests;
    ConcurrencyCounter downloads;

private:
    std::vector<std::unique_ptr<Device>> devices_;
    std::unordered_map<void *, Device *> byHandle_;
    std::unordered_map<std::string_view, Device *> byName_;
    std::unique_ptr<Device> arrayControllers_;
    std::unique_ptr<Device> hostBusAdapters_;
    std::unique_ptr<Device> otherControllers_;
    mutable std::shared_mutex devicesMutex_; // over the three members above
    mutable std::mutex openMutex_;
    std::unordered_map<void *, Device *> opened_;
};

} // namespace OstrelSim
