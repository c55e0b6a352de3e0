#pragma once

// What the tests of the watching event sources share: a quick clock for the watching threads'
// pauses, a consumer that records its events, and a fixture with the built-in fleet discovered
// under the root and watches of it. Header-only.

#include "bench/support/LibraryBringUp.h"

#include "module/DeviceFactory.h"

#include "core/Device.h"
#include "core/EventSubscriptionSet.h"
#include "core/Vocabulary.h"
#include "foundation/Clock.h"
#include "platform/ostrel/include/ostrel_sim.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace eventtest {

// Lets the watching threads' 100 ms pauses pass in a millisecond each, so that a wait for a poll
// interval or for a callback goes through the installed clock and still keeps the test short.
class QuickClock final : public Common::Clock {
public:
    QuickClock() : previous_(Common::Clock::install(this)) {}
    ~QuickClock() override { Common::Clock::install(previous_); }

    WallTime now() const override { return WallTime{} + std::chrono::milliseconds(elapsed_.load()); }
    SteadyTime steadyNow() const override { return SteadyTime{} + std::chrono::milliseconds(elapsed_.load()); }
    void sleep(std::chrono::milliseconds duration) override
    {
        elapsed_ += duration.count();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::chrono::milliseconds blockingTime(std::chrono::milliseconds) override { return {}; }

private:
    std::atomic<long long> elapsed_{0};
    Common::Clock *previous_;
};

using Event = std::map<std::string, std::string>;

// Keeps every event it is handed, and lets the test wait for one.
class Recorder : public Core::EventConsumer {
public:
    void OnEvent(const Core::AttributeSource &event) override
    {
        Event copy;
        for (Core::AttributeMap::const_iterator it = event.BeginAttributes(); it != event.EndAttributes(); ++it)
            copy[it->first.c_str()] = it->second.toString().c_str();
        std::lock_guard lock(mutex_);
        events_.push_back(copy);
        arrived_.notify_all();
    }

    // Waits (at most a few seconds, for a test that fails) until some event matches.
    bool WaitFor(const std::function<bool(const Event &)> &match)
    {
        std::unique_lock lock(mutex_);
        return arrived_.wait_for(lock, std::chrono::seconds(20),
                                 [&] { return std::any_of(events_.begin(), events_.end(), match); });
    }

    std::vector<Event> Events()
    {
        std::lock_guard lock(mutex_);
        return events_;
    }

private:
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<Event> events_;
};

inline std::function<bool(const Event &)> about(const char *qualifier, const char *uniqueId)
{
    return [=](const Event &event) {
        return event.count(ATTR_NAME_EVENT_QUALIFIER) && event.at(ATTR_NAME_EVENT_QUALIFIER) == qualifier &&
               event.count(ATTR_NAME_UNIQUE_ID) && event.at(ATTR_NAME_UNIQUE_ID) == uniqueId;
    };
}

inline std::size_t count(const std::vector<Event> &events, const std::function<bool(const Event &)> &match)
{
    return std::count_if(events.begin(), events.end(), match);
}

inline const char controller[] = "AC:SIMCTL0001";

class Watching : public ::testing::Test {
protected:
    void SetUp() override
    {
        OstrelSim::reset();
        bringUp();
        root = Core::DeviceFactory().GetRoot();
        root->Reenumerate(Core::Device::ReenumeratePredicate());
    }
    void TearDown() override { OstrelSim::reset(); }
    // The flash engine's bring-up, unless a fixture asks for another.
    virtual void bringUp() { bringUpLibrary(); }

    // A set that asks the source for a watch with the one attribute (none when the name is empty).
    static Common::shared_ptr<EventSubscriptionSet> subscribe(const char *source, const char *name, const char *value)
    {
        Core::AttributeMap attributes;
        if (name[0] != '\0')
            attributes.insert(Core::Attribute(name, Core::AttributeValue(value)));
        EventSubscriptionSet::Request request;
        request.insert(Common::pair<Common::string, Core::AttributeMap>(source, attributes));
        return Core::subscribeEvents(request);
    }

    Common::shared_ptr<EventSubscriptionSet> watch(const char *source, const char *name, const char *value,
                                                   const Common::shared_ptr<Recorder> &recorder)
    {
        Common::shared_ptr<EventSubscriptionSet> set = subscribe(source, name, value);
        set->Watch(root, recorder, Core::EventContextPtr());
        return set;
    }

    // Unplugs the local controller and plugs it in again, waiting for each to be reported.
    static void unplugAndReplug(Recorder &recorder)
    {
        ASSERT_TRUE(OstrelSim::setAttached("ctl0", false));
        ASSERT_TRUE(recorder.WaitFor(about(ATTR_VALUE_EVENT_QUALIFIER_DELETED_DEVICE, controller)));
        ASSERT_TRUE(OstrelSim::setAttached("ctl0", true));
        ASSERT_TRUE(recorder.WaitFor(about(ATTR_VALUE_EVENT_QUALIFIER_NEW_DEVICE, controller)));
    }

    static void expectOneRemovalAndOneAddition(const std::vector<Event> &events)
    {
        EXPECT_EQ(count(events, about(ATTR_VALUE_EVENT_QUALIFIER_DELETED_DEVICE, controller)), 1u);
        EXPECT_EQ(count(events, about(ATTR_VALUE_EVENT_QUALIFIER_NEW_DEVICE, controller)), 1u);
        // The whole subtree goes and comes with it: its processors too, each once.
        EXPECT_EQ(count(events, about(ATTR_VALUE_EVENT_QUALIFIER_DELETED_DEVICE, "AC:SIMCTL0001,S:256")), 1u);
        EXPECT_EQ(count(events, about(ATTR_VALUE_EVENT_QUALIFIER_NEW_DEVICE, "AC:SIMCTL0001,S:256")), 1u);
        const std::vector<Event>::const_iterator added =
            std::find_if(events.begin(), events.end(), about(ATTR_VALUE_EVENT_QUALIFIER_NEW_DEVICE, controller));
        ASSERT_NE(added, events.end());
        // A new device's event carries the device's own attributes and a local time stamp.
        EXPECT_EQ(added->at(ATTR_NAME_TYPE), ATTR_VALUE_TYPE_ARRAY_CONTROLLER);
        EXPECT_EQ(added->at("ATTR_NAME_CONTROLLER_SERIAL_NUMBER"), "SIMCTL0001");
        EXPECT_EQ(added->at(ATTR_NAME_EVENT_TIME_STAMP).size(), 19u);
    }

    QuickClock clock;
    Core::DevicePtr root;
};

} // namespace eventtest
