#pragma once

#include "module/TreeWatchSource.h"

// The device-information library's event source, registered under "EVENT_SOURCE_OSTREL_HUB": a
// thread per watched module root that refreshes only when the library calls back. The watches set
// the delay tolerance (ATTR_NAME_DELAY_TOLERANCE, milliseconds) that later threads register.
class EventSourceOstrelHub : public TreeWatchSource {
public:
    EventSourceOstrelHub();

protected:
    TreeWatchThread *MakeThread(RunningFlag running, Core::DevicePtr device,
                                EventSubscriptionsPtr subscriptions) override;
};
