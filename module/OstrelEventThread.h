#pragma once

#include "module/TreeWatchThread.h"

#include <cstdint>

// Refreshes its copy only after the device-information library has called back. From its start to
// its end it is registered with the library for configuration and status changes (kinds 1 and 2),
// with the source's delay tolerance as it was at the start. Callbacks before a cycle are merged
// into that cycle; one that arrives while a refresh runs leads to one more, since the flag is
// cleared before the refresh reads the devices. The withdrawal at its end comes before the object
// can go, so the library holds its address only while it is alive.
class OstrelEventThread : public TreeWatchThread {
public:
    OstrelEventThread(RunningFlag running, SharedLimit delayTolerance, Core::DevicePtr device,
                      EventSubscriptionsPtr subscriptions,
                      Common::shared_ptr<Common::Synchronization::RecursiveProcessMutex> watchLock);

    // Marks a change; called on the library's thread.
    void Notify();

protected:
    void Begin() override;
    void Wait() override;
    void BeforeRefresh() override;
    void End() override;

private:
    SharedLimit delayTolerance_;
    std::atomic<bool> changed_;
};

// What the library calls: the fourth argument is the thread; the answer is 0.
std::uint32_t OstrelEventCallback(std::uint32_t kind, std::uint32_t event, std::uint32_t reserved, void *context);
