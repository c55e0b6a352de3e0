#pragma once

#include "module/TreeWatchSource.h"

// The tree-delta event source, registered under "EVENT_SOURCE_KIVAMOD_TREE_DELTA": a poller per
// watched module root, at the shortest interval that the watches asked for in
// ATTR_NAME_POLL_INTERVAL_DELAY (milliseconds).
class EventSourceKivaModTreeDelta : public TreeWatchSource {
public:
    EventSourceKivaModTreeDelta();

    // The interval in milliseconds; 300001 until a watch has set it.
    std::uint32_t PollInterval() const { return *Limit(); }

protected:
    TreeWatchThread *MakeThread(RunningFlag running, Core::DevicePtr device,
                                EventSubscriptionsPtr subscriptions) override;
};
