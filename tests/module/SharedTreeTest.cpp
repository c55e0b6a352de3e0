#include "EventWatching.h"

#include "operations/flash/FlashVocabulary.h"
#include "operations/flash/WriteBackgroundActivity.h"

#include "core/DeviceFinder.h"
#include "core/OperationReturn.h"
#include "core/VisitorDevice.h"
#include "tests/support/Watchdog.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace eventtest;
using namespace std::chrono_literals;

// The calls that may run on several threads at once against one tree, each on a thread of its own:
// one time-out for all of them, far above what they take, so that threads that wait for each other
// fail the case at once.
constexpr auto hangLimit = 60s;

const char storageSystem[] = "SS:SIMBOX0001";

// The built-in fleet with the whole device model: below the storage system its logical drives and
// mirror groups too, whose discovery searches the tree above the box.
class SharedTree : public Watching {
protected:
    void bringUp() override { bringUpWholeLibrary(); }
};

Core::DeviceList devicesWith(const Core::DevicePtr &top, const char *name, const char *value)
{
    Core::DeviceFinder finder(top);
    finder.AddAttribute(Core::Attribute(name, Core::AttributeValue(value)));
    Core::DeviceList found;
    finder.FindAll(found, Core::DeviceFinder::SCOPE_DESCENDANTS);
    return found;
}

Core::DevicePtr deviceWithId(const Core::DevicePtr &top, const char *uniqueId)
{
    const Core::DeviceList found = devicesWith(top, ATTR_NAME_UNIQUE_ID, uniqueId);
    return found.empty() ? Core::DevicePtr() : *found.begin();
}

// Of every device at or below the top, in tree order.
std::vector<std::string> uniqueIds(const Core::DevicePtr &top)
{
    Core::DeviceList all;
    Core::DeviceFinder(top).FindAll(all, Core::DeviceFinder::SCOPE_DESCENDANTS);
    std::vector<std::string> ids;
    for (const Core::DevicePtr &device : all)
        ids.push_back(device->GetAttribute(ATTR_NAME_UNIQUE_ID).c_str());
    return ids;
}

bool wentAway(const Event &event)
{
    return event.at(ATTR_NAME_EVENT_QUALIFIER) == ATTR_VALUE_EVENT_QUALIFIER_DELETED_DEVICE;
}

// Runs each body on a thread of its own, all at once, and waits for them all.
void sideBySide(const std::string &what, const std::vector<std::function<void()>> &bodies)
{
    testsupport::Watchdog watchdog(what, hangLimit);
    std::vector<std::thread> threads;
    for (const std::function<void()> &body : bodies)
        threads.emplace_back(body);
    for (std::thread &thread : threads)
        thread.join();
}

void reenumerate(const Core::DevicePtr &device, int rounds)
{
    for (int round = 0; round < rounds; ++round)
        device->Reenumerate(Core::Device::ReenumeratePredicate());
}

// Reads every device's attributes through a visitor, as a client that reads the tree beside others
// does.
class AttributeReader : public Core::VisitorDevice {
public:
    Core::OperationReturn Visit(Core::Device *device) override
    {
        for (Core::AttributeMap::const_iterator it = device->BeginAttributes(); it != device->EndAttributes(); ++it)
            attributes_ += it->second.toString().size();
        return Core::OperationReturn(ATTR_VALUE_STATUS_SUCCESS);
    }
    std::size_t attributes_ = 0;
};

// Resumes the controller's background activity, with an operation object of the caller's own: the
// device's own are shared by every device of its type, and keep the arguments given them until they
// are performed.
std::string resumeBackgroundActivity(const Core::DevicePtr &controller)
{
    Common::shared_ptr<Operations::WriteBackgroundActivity> operation(new Operations::WriteBackgroundActivity());
    operation->AddArgument(Core::DeviceOperation::ACTION_ABSOLUTE, ATTR_NAME_BACKGROUND_ACTIVITY_STATE,
                           Core::AttributeValue(ATTR_VALUE_BACKGROUND_ACTIVITY_STATE_ENABLE));
    return controller->Perform(operation).GetAttribute(ATTR_NAME_STATUS).c_str();
}

// A copy of the whole tree takes the root's lock and then the storage system's, below it; a storage
// system's own reenumeration reads the root's adapters. Taken the other way round there, the two
// wait for each other for ever.
TEST_F(SharedTree, ACopyOfTheTreeBesideAStorageSystemsReenumeration)
{
    const Core::DevicePtr system = deviceWithId(root, storageSystem);
    ASSERT_NE(system.get(), nullptr);
    constexpr int rounds = 20;
    std::size_t copiedSystems = 0;
    sideBySide("a copy of the tree beside a storage system's reenumeration",
               {[&] { reenumerate(system, rounds); },
                [&] {
                    for (int round = 0; round < rounds; ++round)
                        copiedSystems += deviceWithId(root->CloneTree(), storageSystem).get() != nullptr;
                }});
    EXPECT_EQ(copiedSystems, static_cast<std::size_t>(rounds));
}

using WatchedTree = Watching;

// The threads of both watching sources read the live tree only under its locks, while a client
// reenumerates it; the tree does not change, so neither reports a device that went.
TEST_F(WatchedTree, WatchesOfTheRootBesideItsReenumeration)
{
    const Common::shared_ptr<Recorder> polled(new Recorder());
    const Common::shared_ptr<Recorder> called(new Recorder());
    Common::shared_ptr<EventSubscriptionSet> poller =
        watch(EVENT_SOURCE_KIVAMOD_TREE_DELTA, ATTR_NAME_POLL_INTERVAL_DELAY, "100", polled);
    Common::shared_ptr<EventSubscriptionSet> hub = watch(EVENT_SOURCE_OSTREL_HUB, "", "", called);
    sideBySide("watches beside a reenumeration of the root", {[&] {
                   for (int round = 0; round < 4; ++round) {
                       reenumerate(root, 1);
                       OstrelSim::triggerEvent(OSTREL_NOTIFY_CONFIGURATION);
                   }
               }});
    poller = Common::shared_ptr<EventSubscriptionSet>();
    hub = Common::shared_ptr<EventSubscriptionSet>();
    EXPECT_EQ(count(polled->Events(), wentAway), 0u);
    EXPECT_EQ(count(called->Events(), wentAway), 0u);
}

// Every call that may run on several threads at once against one tree, at once: reenumerations of
// the root, a controller and a storage system, reads through a visitor, writes to two controllers,
// a copy of the tree, and the threads of a watch and of the library's hub. None waits for another
// for ever, the sanitizers see no race, and the tree is the one it was.
TEST_F(SharedTree, EveryCallThatMayShareTheTreeAtOnce)
{
    const Core::DevicePtr system = deviceWithId(root, storageSystem);
    const Core::DevicePtr local = deviceWithId(root, controller);
    ASSERT_TRUE(system.get() != nullptr && local.get() != nullptr);
    const Core::DeviceList systemControllers =
        devicesWith(system, ATTR_NAME_TYPE, ATTR_VALUE_TYPE_ARRAY_CONTROLLER);
    ASSERT_FALSE(systemControllers.empty());
    const Core::DevicePtr remote = *systemControllers.begin();
    const std::vector<std::string> before = uniqueIds(root);

    const Common::shared_ptr<Recorder> polled(new Recorder());
    const Common::shared_ptr<Recorder> called(new Recorder());
    Common::shared_ptr<EventSubscriptionSet> poller =
        watch(EVENT_SOURCE_KIVAMOD_TREE_DELTA, ATTR_NAME_POLL_INTERVAL_DELAY, "100", polled);
    Common::shared_ptr<EventSubscriptionSet> hub = watch(EVENT_SOURCE_OSTREL_HUB, "", "", called);
    constexpr int rounds = 3;
    std::vector<std::string> writes;
    std::size_t copies = 0;
    std::size_t attributesRead = 0;
    sideBySide("every call that may share the tree",
               {[&] { reenumerate(root, rounds); }, [&] { reenumerate(local, rounds); },
                [&] { reenumerate(system, rounds); },
                [&] {
                    for (int round = 0; round < rounds; ++round) {
                        AttributeReader reader;
                        root->Accept(reader);
                        attributesRead += reader.attributes_ > 0;
                    }
                },
                [&] {
                    for (int round = 0; round < rounds; ++round) {
                        writes.push_back(resumeBackgroundActivity(local));
                        writes.push_back(resumeBackgroundActivity(remote));
                    }
                },
                [&] {
                    for (int round = 0; round < rounds; ++round)
                        copies += uniqueIds(root->CloneTree()) == before;
                },
                [&] {
                    for (int round = 0; round < rounds; ++round)
                        OstrelSim::triggerEvent(round % 2 == 0 ? OSTREL_NOTIFY_CONFIGURATION : OSTREL_NOTIFY_STATUS);
                }});
    poller = Common::shared_ptr<EventSubscriptionSet>();
    hub = Common::shared_ptr<EventSubscriptionSet>();

    EXPECT_EQ(writes, std::vector<std::string>(2 * rounds, ATTR_VALUE_STATUS_SUCCESS));
    EXPECT_EQ(copies, static_cast<std::size_t>(rounds));
    EXPECT_EQ(attributesRead, static_cast<std::size_t>(rounds));
    EXPECT_EQ(uniqueIds(root), before);
}

} // namespace
