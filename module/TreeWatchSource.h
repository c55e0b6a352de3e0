#pragma once

#include "module/EventSourceRecord.h"

#include "core/DeviceEventSource.h"

#include <list>

// What the two tree-watching event sources share: one record and one thread per watched module
// root, a limit that the first watch sets and later watches may only lower (it starts at the
// sentinel 300001, which no watch has set), and a watch lock that every call and every cycle holds.
// A watch withdrawn while a cycle runs never waits for a thread that waits for the lock: the thread
// is joined outside it, and a cycle that gets the lock after the stop does nothing.
class TreeWatchSource : public Core::DeviceEventSource {
public:
    static constexpr std::uint32_t LIMIT_NOT_SET = 300001;

    // Leaves running threads alone: they share what they use, and their objects are kept.
    ~TreeWatchSource() override;

    bool CanWatch(Core::DevicePtr device) override;
    // Raises a thread error, keeping no watch, when the watch's thread cannot start.
    void Watch(Core::AttributeMap &subscription, Core::DevicePtr device, Core::EventConsumerPtr consumer,
               Core::EventContextPtr context) override;
    void Unwatch(Core::DevicePtr device, Core::EventConsumerPtr consumer) override;

protected:
    TreeWatchSource(const char *limitName, Common::shared_ptr<Common::Synchronization::RecursiveProcessMutex> lock);

    virtual TreeWatchThread *MakeThread(RunningFlag running, Core::DevicePtr device,
                                        EventSubscriptionsPtr subscriptions) = 0;
    SharedLimit Limit() const { return limit_; }
    Common::shared_ptr<Common::Synchronization::RecursiveProcessMutex> Lock() const { return lock_; }

private:
    void ApplyLimit(Core::AttributeMap &subscription);
    // Stops the record's thread and frees it, or keeps it when the caller is that thread.
    static void Stop(EventSourceRecord &record);

    const char *limitName_;
    Common::shared_ptr<Common::Synchronization::RecursiveProcessMutex> lock_;
    SharedLimit limit_;
    std::list<EventSourceRecord> watches_;
};
