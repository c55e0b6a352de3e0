#pragma once

#include "module/TreeWatchThread.h"

// Refreshes its copy at the source's poll interval, read at the start of each wait; the wait
// counts whole seconds of wall-clock time in steps of 100 ms, and an interval of 0 does not wait.
class EventPollerThread : public TreeWatchThread {
public:
    EventPollerThread(RunningFlag running, SharedLimit interval, Core::DevicePtr device,
                      EventSubscriptionsPtr subscriptions,
                      Common::shared_ptr<Common::Synchronization::RecursiveProcessMutex> watchLock)
        : TreeWatchThread(running, device, subscriptions, watchLock), interval_(interval)
    {
    }

protected:
    void Wait() override;

private:
    SharedLimit interval_;
};
