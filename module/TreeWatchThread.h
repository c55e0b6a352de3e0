#pragma once

#include "module/EventDelta.h"

#include "core/EventSubscription.h"

#include "foundation/List.h"
#include "foundation/SharedPtr.h"
#include "foundation/Synchronization/RecursiveProcessMutex.h"
#include "foundation/Synchronization/Threadable.h"

#include <atomic>
#include <cstdint>
#include <thread>

using EventSubscriptions = Common::list<EventSubscription>;
using EventSubscriptionsPtr = Common::shared_ptr<EventSubscriptions>;
using RunningFlag = Common::shared_ptr<std::atomic<bool>>;
// A limit that a source shares with its threads (poll interval, delay tolerance), in milliseconds.
using SharedLimit = Common::shared_ptr<std::atomic<std::uint32_t>>;

// The thread of one watched device: it keeps a private copy of the device's whole tree, and after
// each wait refreshes the copy of the device, compares it with its state before the refresh and
// hands every consumer its events. The live tree is never changed, and read only under its tree
// locks, when the copy is made. A cycle holds the source's watch lock and, inside it, the
// reenumeration mutex and the copy's tree lock. The thread ends when its running flag is cleared
// or the watched device leaves its tree.
class TreeWatchThread : public Common::Synchronization::Threadable, public EventDelta {
public:
    TreeWatchThread(RunningFlag running, Core::DevicePtr device, EventSubscriptionsPtr subscriptions,
                    Common::shared_ptr<Common::Synchronization::RecursiveProcessMutex> watchLock);

    void operator()() override;
    // Whether the caller is this watch's own thread (a consumer withdrawing from its OnEvent).
    bool RunsOnThisThread() const { return thread_.load() == std::this_thread::get_id(); }

protected:
    virtual void Begin() {}
    // Returns when the next cycle is due or the running flag is cleared; every pause goes through
    // the installed clock.
    virtual void Wait() = 0;
    // Runs under the watch lock right before the refresh reads the devices.
    virtual void BeforeRefresh() {}
    virtual void End() {}
    bool Running() const { return running_->load(); }

private:
    void SetUp();
    bool KeepPolling();
    void Cycle();

    RunningFlag running_;
    Core::DevicePtr device_;
    EventSubscriptionsPtr subscriptions_;
    Common::shared_ptr<Common::Synchronization::RecursiveProcessMutex> watchLock_;
    Core::DevicePtr copyRoot_;
    Core::DevicePtr snapshot_;
    // Whether the watched device is a module root; a root never leaves its tree.
    bool watchesRoot_ = false;
    std::atomic<std::thread::id> thread_;
};
