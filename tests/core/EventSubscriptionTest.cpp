/*
 * Checks how event sources are registered by name, created on demand, shared between subscription
 * sets and released again. A registered creator sits in a table row; subscribeEvents looks up the
 * requested names, creates the source for its first user and counts further users in the row. A
 * set passes Watch on to its sources, and releasing the sets ends the watching and finally the
 * source. TestSource writes its life and its calls into one global journal, so a test that reads
 * the journal clears it first.
 */
#include "StubDevices.h"

#include "core/DeviceEventSource.h"
#include "core/EventSourceCreator.h"
#include "core/EventSourceTable.h"
#include "core/EventSubscriptionSet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Core::DevicePtr;

// Watches composites only, and writes down what it is asked.
std::vector<std::string> journal;

class TestSource : public Core::DeviceEventSource {
public:
    TestSource() { journal.push_back("made"); }
    ~TestSource() override { journal.push_back("destroyed"); }
    bool CanWatch(DevicePtr device) override { return device->GetAttribute(ATTR_NAME_TYPE) == Stub::TYPE_COMPOSITE; }
    void Watch(Core::AttributeMap &subscription, DevicePtr device, Core::EventConsumerPtr,
               Core::EventContextPtr) override
    {
        // The subscription has to contain the poll interval, since the result of find is used
        // without a check; request puts it in.
        journal.push_back("watch " + std::string(device->GetAttribute(Stub::ATTR_NAME_KEY).c_str()) + " every " +
                          subscription.find("ATTR_NAME_POLL_INTERVAL_DELAY")->second.toString().c_str());
    }
    void Unwatch(DevicePtr device, Core::EventConsumerPtr) override
    {
        journal.push_back("unwatch " + std::string(device->GetAttribute(Stub::ATTR_NAME_KEY).c_str()));
    }
};

class Consumer : public Core::EventConsumer {
public:
    void OnEvent(const Core::AttributeSource &) override {}
};

// Maps a source name to the settings for that source, which reach its Watch as the subscription.
EventSubscriptionSet::Request request(const char *source)
{
    Core::AttributeMap subscription;
    subscription.insert(Core::Attribute("ATTR_NAME_POLL_INTERVAL_DELAY", "5000"));
    EventSubscriptionSet::Request wanted;
    wanted.insert(Common::pair<Common::string, Core::AttributeMap>(source, subscription));
    return wanted;
}

// Gives null for a name the table does not know, so a test can check for absence as well as for
// presence.
Core::EventSourceRow *row(const char *name)
{
    Core::EventSourceRow *found = nullptr;
    return Core::findEventSource(name, found) ? found : nullptr;
}

TEST(EventSubscription, SetsShareOneInstanceOfASource)
{
    journal.clear();
    Core::registerEventSource("EVENT_SOURCE_TEST", new EventSourceCreator<TestSource>());
    ASSERT_TRUE(row("EVENT_SOURCE_TEST") != nullptr);
    // Registering stores the creator alone; no source exists until somebody subscribes.
    EXPECT_TRUE(row("EVENT_SOURCE_TEST")->instance == nullptr);

    Common::shared_ptr<EventSubscriptionSet> first = Core::subscribeEvents(request("EVENT_SOURCE_TEST"));
    Common::shared_ptr<EventSubscriptionSet> second = Core::subscribeEvents(request("EVENT_SOURCE_TEST"));
    EXPECT_EQ(row("EVENT_SOURCE_TEST")->users, 2);

    DevicePtr watched = Stub::Composite::make("a");
    DevicePtr leaf = Stub::Leaf::make("b");
    Core::EventConsumerPtr consumer(new Consumer());
    EXPECT_TRUE(first->CanWatch(watched));
    EXPECT_FALSE(first->CanWatch(leaf));
    first->Watch(watched, consumer, Core::EventContextPtr());
    // The set must hold back devices its source cannot watch: the journal below has no line for b.
    first->Watch(leaf, consumer, Core::EventContextPtr());

    first = Common::shared_ptr<EventSubscriptionSet>();
    EXPECT_EQ(row("EVENT_SOURCE_TEST")->users, 1);
    second = Common::shared_ptr<EventSubscriptionSet>();
    EXPECT_TRUE(row("EVENT_SOURCE_TEST")->instance == nullptr);
    // Two sets led to a single "made", and nobody called Unwatch by hand: releasing the sets
    // produced it, before the source was destroyed.
    EXPECT_EQ(journal, (std::vector<std::string>{"made", "watch a every 5000", "unwatch a", "destroyed"}));
}

TEST(EventSubscription, UnknownSourcesAreSkipped)
{
    journal.clear();
    // An unknown name still yields a usable set, one that watches nothing, so callers need no
    // special case.
    Common::shared_ptr<EventSubscriptionSet> set = Core::subscribeEvents(request("EVENT_SOURCE_NOBODY"));
    DevicePtr device = Stub::Composite::make("a");
    EXPECT_FALSE(set->CanWatch(device));
    set->Watch(device, Core::EventConsumerPtr(new Consumer()), Core::EventContextPtr());
    EXPECT_TRUE(journal.empty());
}

TEST(EventSubscription, TheTableKeepsTheFirstCreatorAndRefusesWhatDoesNotFit)
{
    Core::registerEventSource("EVENT_SOURCE_TEST", new EventSourceCreator<TestSource>());
    EventSourceCreatorBase *first = row("EVENT_SOURCE_TEST")->creator.get();
    Core::registerEventSource("EVENT_SOURCE_TEST", new EventSourceCreator<TestSource>());
    EXPECT_TRUE(row("EVENT_SOURCE_TEST")->creator.get() == first);

    // A name of 100 characters is refused without a row being used, so the count stays at 1.
    Core::registerEventSource(std::string(100, 'E').c_str(), new EventSourceCreator<TestSource>());
    EXPECT_EQ(Core::eventSourceTable().count(), 1);
    // One row is already taken, so this loop offers one source more than fits. The test row and
    // numbers 1 to 9 fill the table, and number 10 is turned away.
    for (int i = 1; i <= Core::EVENT_SOURCE_CAPACITY; ++i)
        Core::registerEventSource(("EVENT_SOURCE_" + std::to_string(i)).c_str(), new EventSourceCreator<TestSource>());
    EXPECT_EQ(Core::eventSourceTable().count(), Core::EVENT_SOURCE_CAPACITY);
    EXPECT_TRUE(row("EVENT_SOURCE_9") != nullptr);
    EXPECT_TRUE(row("EVENT_SOURCE_10") == nullptr);
}

} // namespace
