/*
 * Ties the general tree-watching source to threads driven by library callbacks. The constructor
 * chooses the attribute that sets the limit and the mutex that threads share.
 */
#include "module/EventSourceOstrelHub.h"

#include "module/OstrelEventMutexes.h"
#include "module/OstrelEventThread.h"

#include "core/Vocabulary.h"

EventSourceOstrelHub::EventSourceOstrelHub()
    : TreeWatchSource(ATTR_NAME_DELAY_TOLERANCE, Schema::GetOstrelEventSourceMutex())
{
}

TreeWatchThread *EventSourceOstrelHub::MakeThread(RunningFlag running, Core::DevicePtr device,
                                                  EventSubscriptionsPtr subscriptions)
{
    // Limit and lock are the source's own shared objects, so its threads work with the same ones.
    return new OstrelEventThread(running, Limit(), device, subscriptions, Lock());
}
