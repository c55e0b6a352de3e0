#pragma once

#include "module/TreeWatchThread.h"

#include "foundation/Synchronization/ThreadHandle.h"

#include <memory>

// One watched device of a tree-watching source: its thread, the thread's handle, the flag that
// keeps it running and the consumers, the last two shared with the thread.
struct EventSourceRecord {
    std::unique_ptr<TreeWatchThread> thread;
    std::unique_ptr<Common::Synchronization::ThreadHandle> handle;
    RunningFlag running;
    Core::DevicePtr device;
    EventSubscriptionsPtr subscriptions;
};
