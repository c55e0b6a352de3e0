/*
 * Builds small device trees from stub types, reenumerates them and checks the order of the runs,
 * the children that survive, the operations offered and the locking. A scripted discover operation
 * publishes children for the device it visits, and a read operation counts its visits in an
 * attribute, so results and attributes together tell what a pass did. Tests fill the script,
 * reenumerate and compare the returned results as text; changing the script between passes stands
 * for devices that came or went. A probe with a second thread finds out whether the process-wide
 * mutex is held during a callback.
 */
#include "StubDevices.h"
#include "TestOperation.h"

#include "core/DeviceEventPublisher.h"
#include "core/DevicePublisher.h"
#include "core/ReenumerationMutex.h"

#include "foundation/NumberText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

using Core::Attribute;
using Core::DeviceOperation;
using Core::DevicePtr;

// What a discover operation reports below one device.
struct Reported {
    std::string key;
    std::string value;
    bool composite;
};

// Leaves the write operations to the first lookup.
class Defer : public Core::Device::ReenumeratePredicate {
public:
    bool DeferWriteOperations() const override { return true; }
};

// A tree whose discover operations report children from a script keyed by the reporting device's
// unique id, and whose read operations count their runs in ATTR_NAME_READS.
class Reenumeration : public ::testing::Test {
public:
    Reenumeration() : root(Stub::Root::make())
    {
        discover = Stub::makeOperation("OP_DISCOVER", DeviceOperation::KIND_DISCOVER);
        discover->body = [this](Core::Device &device) {
            // Records the source device named by the context in force during the run. When ROOT's
            // reenumeration reaches ROOT/a, this still adds ROOT, because the context belongs to
            // the whole pass.
            contexts.push_back(discover->GetContext()->Get(ATTR_NAME_REENUMERATE_SOURCE_DEVICE_ID).c_str());
            // operator[] adds an empty list for an id without a script, so such a device reports
            // no children and needs no entry.
            for (const Reported &child : script[device.GetUniqueId().c_str()])
                added.push_back(Core::DevicePublisher::Publish(&device, make(child)));
            return Core::OperationReturn();
        };
        read = Stub::makeOperation("OP_READ", DeviceOperation::KIND_READ);
        read->body = [](Core::Device &device) {
            // An unread device has no such attribute; the missing value has to count as 0, so the
            // first read writes 1 and a second pass over the same object writes 2.
            const int reads = Common::toInt32(device.GetAttribute("ATTR_NAME_READS")) + 1;
            device.SetAttribute(Attribute("ATTR_NAME_READS", Core::AttributeValue(reads)));
            return Core::OperationReturn();
        };
        attach<Stub::Root>(discover);
        // Discover goes into the composite list ahead of read, yet the tests expect a composite to
        // be read first, so list order alone does not decide the run order.
        attach<Stub::Composite>(discover);
        attach<Stub::Composite>(read);
        attach<Stub::Leaf>(read);
    }

    template <class Type>
    static void attach(const Core::DeviceOperationPtr &operation)
    {
        DeviceOperationRegistry<Type>::GetOperationList()->push_back(operation);
    }

    static DevicePtr make(const Reported &reported)
    {
        DevicePtr device =
            reported.composite ? Stub::Composite::make(reported.key.c_str()) : Stub::Leaf::make(reported.key.c_str());
        device->SetAttribute(Attribute("ATTR_NAME_VALUE", reported.value.c_str()));
        return device;
    }

    // "operation@device" of every result.
    static std::vector<std::string> performed(const Core::OperationReturnList &results)
    {
        std::vector<std::string> texts;
        for (const Core::OperationReturn &result : results)
            texts.push_back(std::string(result.GetAttribute(ATTR_NAME_OPERATION_NAME).c_str()) + "@" +
                            result.GetAttribute(ATTR_NAME_UNIQUE_ID).c_str());
        return texts;
    }

    DevicePtr child(const DevicePtr &parent, int index)
    {
        // Steps forward without testing for the end, so the index must be below the number of
        // children.
        Core::DeviceList::iterator it = parent->BeginChildren();
        while (index-- > 0)
            ++it;
        return *it;
    }

    DevicePtr root;
    Stub::TestOperationPtr discover;
    Stub::TestOperationPtr read;
    std::map<std::string, std::vector<Reported>> script;
    std::vector<std::string> contexts;
    // What Publish returned per reported child: true for a new device, false for one matched to an
    // existing child. It keeps growing until a test clears it.
    std::vector<bool> added;
};

// ROOT's discovery finds a and b, then the pass goes depth first: a is read, a's discovery finds
// x, x is read, and b follows. The interface entry for the device the pass started at closes the
// list.
TEST_F(Reenumeration, FirstDiscoveryRunsEachDevicesOperationsBeforeItsChildren)
{
    script["ROOT"] = {{"a", "1", true}, {"b", "1", false}};
    script["ROOT/a"] = {{"x", "1", false}};

    const Core::OperationReturnList results = root->Reenumerate(Core::Device::ReenumeratePredicate());

    EXPECT_EQ(performed(results),
              (std::vector<std::string>{"OP_DISCOVER@ROOT", "OP_READ@ROOT/a", "OP_DISCOVER@ROOT/a", "OP_READ@ROOT/a/x",
                                        "OP_READ@ROOT/b", "OPERATION_DEVICE_INTERFACE@ROOT"}));
    EXPECT_EQ(Stub::childIds(*root), "a,b");
    EXPECT_EQ(Stub::childIds(*child(root, 0)), "x");
    // The operations ran with the reenumeration's own context and carry the default again.
    EXPECT_EQ(contexts, (std::vector<std::string>{"ROOT", "ROOT"}));
    EXPECT_EQ(discover->GetContext()->GetKind(), 0);
    EXPECT_TRUE(child(root, 0)->HasOperation("OP_READ"));
    EXPECT_TRUE(root->HasOperation("OP_DISCOVER"));
    EXPECT_FALSE(root->HasOperation("OP_READ"));
}

// A discover operation that only serves a device its read has described stands before the read in
// the type list, yet runs in the pass that finds the device and in every later one.
TEST_F(Reenumeration, DiscoverOperationsSeeWhatTheDevicesReadsPublishedInTheSamePass)
{
    Stub::TestOperationPtr described = Stub::makeOperation("OP_DESCRIBED", DeviceOperation::KIND_DISCOVER);
    described->answer = [](DevicePtr device) {
        Core::FilterReturn answer;
        if (!device->HasAttribute("ATTR_NAME_READS"))
            answer.SetUnavailable("ATTR_VALUE_UNAVAILABLE_REASON_NOT_READ");
        return answer;
    };
    auto &list = *DeviceOperationRegistry<Stub::Composite>::GetOperationList();
    // At the front of the list it would be asked before the read if list order decided, and its
    // filter would then refuse it in the first pass, where no counter has been written yet.
    list.insert(list.begin(), described);
    script["ROOT"] = {{"a", "1", true}};

    for (const char *pass : {"first", "second"}) {
        SCOPED_TRACE(pass);
        const Core::OperationReturnList results = root->Reenumerate(Core::Device::ReenumeratePredicate());
        const std::vector<std::string> texts = performed(results);
        EXPECT_NE(std::find(texts.begin(), texts.end(), "OP_DESCRIBED@ROOT/a"), texts.end());
        EXPECT_TRUE(child(root, 0)->HasOperation("OP_DESCRIBED"));
        EXPECT_FALSE(child(root, 0)->HasUnavailableOperation("OP_DESCRIBED"));
    }
}

// A discover operation that asks a child its device's later discover operation finds (or finds
// again: the pass marks the children deleted first) waits for its controller and is tried once
// more after them; one still refused is recorded once.
TEST_F(Reenumeration, ADiscoverOperationWaitingForItsControllerIsTriedAgainAfterTheOthers)
{
    const auto waitForChild = [](DevicePtr device) {
        Core::FilterReturn answer;
        // Looks for a valid child, since a deleted one may still be in the list during the second
        // pass; testing for an empty list would let the operation through too early there.
        bool found = false;
        for (auto it = device->BeginChildren(); it != device->EndChildren(); ++it)
            found |= (*it)->IsValid();
        if (!found)
            answer.SetUnavailable(ATTR_VALUE_UNAVAILABLE_REASON_CONTROLLER_NOT_YET_DISCOVERED);
        return answer;
    };
    Stub::TestOperationPtr waiting = Stub::makeOperation("OP_WAITING", DeviceOperation::KIND_DISCOVER);
    waiting->answer = waitForChild;
    Stub::TestOperationPtr never = Stub::makeOperation("OP_NEVER", DeviceOperation::KIND_DISCOVER);
    never->answer = [](DevicePtr) {
        return Core::FilterReturn(ATTR_VALUE_UNAVAILABLE_REASON_CONTROLLER_NOT_YET_DISCOVERED);
    };
    auto &list = *DeviceOperationRegistry<Stub::Root>::GetOperationList();
    list.insert(list.begin(), never);
    // The list now reads waiting, never, discover, so both refused operations stand ahead of the
    // discovery that publishes the child.
    list.insert(list.begin(), waiting);
    script["ROOT"] = {{"a", "1", false}};

    for (const char *pass : {"first", "second"}) {
        SCOPED_TRACE(pass);
        const std::vector<std::string> texts = performed(root->Reenumerate(Core::Device::ReenumeratePredicate()));
        EXPECT_EQ(texts, (std::vector<std::string>{"OP_DISCOVER@ROOT", "OP_WAITING@ROOT", "OP_READ@ROOT/a",
                                                   "OPERATION_DEVICE_INTERFACE@ROOT"}));
        EXPECT_TRUE(root->HasOperation("OP_WAITING"));
        EXPECT_FALSE(root->HasUnavailableOperation("OP_WAITING"));
        int refusals = 0;
        // Walks the records because a lookup by name could not tell one refusal from two; each
        // match adds 1.
        for (auto it = root->BeginUnavailableOperations(); it != root->EndUnavailableOperations(); ++it)
            refusals += std::string((*it)->GetAttribute(ATTR_NAME_OPERATION_NAME).c_str()) == "OP_NEVER";
        EXPECT_EQ(refusals, 1);
    }
}

// The second pass reports a with a new value, leaves out b and x, and adds c. Object a must
// survive with its read counter moved from 1 to 2, while the dropped ones are detached but kept
// alive by the pointers held here.
TEST_F(Reenumeration, RediscoveryKeepsTheObjectsAndDropsWhatIsGone)
{
    script["ROOT"] = {{"a", "1", true}, {"b", "1", false}};
    script["ROOT/a"] = {{"x", "1", false}};
    root->Reenumerate(Core::Device::ReenumeratePredicate());
    DevicePtr a = child(root, 0);
    DevicePtr x = child(a, 0);
    DevicePtr b = child(root, 1);

    script["ROOT"] = {{"a", "2", true}, {"c", "1", false}};
    script["ROOT/a"] = {};
    // The first pass left three entries, for a, b and x, which would otherwise precede the two
    // compared below.
    added.clear();
    root->Reenumerate(Core::Device::ReenumeratePredicate());

    EXPECT_EQ(added, (std::vector<bool>{false, true}));
    EXPECT_EQ(Stub::childIds(*root), "a,c");
    EXPECT_TRUE(child(root, 0) == a);
    EXPECT_STREQ(a->GetAttribute("ATTR_NAME_VALUE").c_str(), "2");
    EXPECT_STREQ(a->GetAttribute("ATTR_NAME_READS").c_str(), "2");
    EXPECT_EQ(Stub::childIds(*a), "");
    for (const DevicePtr &gone : {b, x}) {
        EXPECT_FALSE(gone->IsValid());
        EXPECT_FALSE(gone->HasParent());
        EXPECT_STREQ(gone->Perform(read).GetAttribute(ATTR_NAME_STATUS).c_str(), ATTR_VALUE_STATUS_DEVICE_DELETED);
    }
}

TEST_F(Reenumeration, RefreshRereadsTheDeviceAloneAndResetDropsItsChildren)
{
    Stub::TestOperationPtr write = Stub::makeOperation("OP_WRITE", DeviceOperation::KIND_WRITE);
    attach<Stub::Composite>(write);
    script["ROOT"] = {{"a", "1", true}};
    script["ROOT/a"] = {{"x", "1", false}, {"y", "1", false}};
    root->Reenumerate(Core::Device::ReenumeratePredicate());
    DevicePtr a = child(root, 0);
    // A discovery from here on would replace x and y by z, so their survival shows that Refresh
    // ran none.
    script["ROOT/a"] = {{"z", "1", false}};

    EXPECT_EQ(performed(a->Refresh()),
              (std::vector<std::string>{"OP_READ@ROOT/a", "OPERATION_DEVICE_INTERFACE@ROOT/a"}));
    EXPECT_EQ(Stub::childIds(*a), "x,y");
    EXPECT_STREQ(child(a, 0)->GetAttribute("ATTR_NAME_READS").c_str(), "1");
    EXPECT_TRUE(a->HasOperation("OP_WRITE"));

    EXPECT_EQ(performed(a->Reset()), std::vector<std::string>{"OPERATION_DEVICE_INTERFACE@ROOT/a"});
    EXPECT_EQ(Stub::childIds(*a), "");
    EXPECT_TRUE(a->HasOperation("OP_DISCOVER"));
    EXPECT_TRUE(a->HasOperation("OP_READ"));
    EXPECT_FALSE(a->HasOperation("OP_WRITE"));
}

TEST_F(Reenumeration, MasksAndFiltersDecideWhatRunsAndWhatIsOffered)
{
    // Mask 0 keeps the operation out of the reenumeration's runs but not out of the device's
    // offered list.
    Stub::TestOperationPtr onRequest = Stub::makeOperation("OP_ON_REQUEST", DeviceOperation::KIND_READ, 0);
    Stub::TestOperationPtr refused = Stub::makeOperation("OP_REFUSED", DeviceOperation::KIND_READ);
    refused->answer = [](DevicePtr) { return Core::FilterReturn("ATTR_VALUE_UNAVAILABLE_REASON_TEST"); };
    attach<Stub::Leaf>(onRequest);
    attach<Stub::Leaf>(refused);
    script["ROOT"] = {{"x", "1", false}};

    const std::vector<std::string> results = performed(root->Reenumerate(Core::Device::ReenumeratePredicate()));
    DevicePtr x = child(root, 0);

    EXPECT_EQ(results,
              (std::vector<std::string>{"OP_DISCOVER@ROOT", "OP_READ@ROOT/x", "OPERATION_DEVICE_INTERFACE@ROOT"}));
    EXPECT_TRUE(x->HasOperation("OP_ON_REQUEST"));
    // The run itself fills visited, so this also rules out a run that left no result.
    EXPECT_TRUE(onRequest->visited.empty());
    EXPECT_FALSE(x->HasOperation("OP_REFUSED"));
    ASSERT_TRUE(x->HasUnavailableOperation("OP_REFUSED"));
    EXPECT_FALSE(x->HasUnavailableOperation("op_refused"));
    EXPECT_STREQ(x->GetUnavailableOperation("OP_REFUSED")->GetAttribute(ATTR_NAME_UNAVAILABLE_REASON).c_str(),
                 "ATTR_VALUE_UNAVAILABLE_REASON_TEST");
}

// With Defer, the pass does not ask the filters of write operations; the first lookup does, and
// its outcome is kept for later lookups.
TEST_F(Reenumeration, WriteOperationsAreOfferedLazilyWhenDeferred)
{
    int asked = 0;
    Stub::TestOperationPtr write = Stub::makeOperation("OP_WRITE", DeviceOperation::KIND_WRITE);
    write->answer = [&](DevicePtr) {
        ++asked;
        return Core::FilterReturn();
    };
    Stub::TestOperationPtr refusedWrite = Stub::makeOperation("OP_WRITE_REFUSED", DeviceOperation::KIND_WRITE);
    refusedWrite->answer = [](DevicePtr) { return Core::FilterReturn("ATTR_VALUE_UNAVAILABLE_REASON_TEST"); };
    // A second operation under the same name, later in the list; the lookup below has to return
    // the first.
    Stub::TestOperationPtr again = Stub::makeOperation("OP_WRITE", DeviceOperation::KIND_WRITE);
    attach<Stub::Root>(write);
    attach<Stub::Root>(refusedWrite);
    attach<Stub::Root>(again);

    root->Reenumerate(Defer());
    EXPECT_EQ(asked, 0);
    // Asking for the end alone must not set off the deferred work.
    root->EndOperations();
    EXPECT_EQ(asked, 0);
    // The first lookup offers them, after the operations of the discovery pass.
    EXPECT_TRUE(root->GetOperation("OP_WRITE") == write);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(root->HasUnavailableOperation("OP_WRITE_REFUSED"));
    EXPECT_TRUE(*root->BeginOperations() == discover);
    root->GetOperation("OP_WRITE");
    EXPECT_EQ(asked, 1);
}

// The subscriber notes the discover operation's visit count: 0 at ROOT's event shows that the
// event came before the pass. That pass then visits ROOT and ROOT/a, hence 2 when the refresh of a
// is announced.
TEST_F(Reenumeration, SubscribersHearOfEachReenumerationBeforeItsPasses)
{
    // Writes down the device it is told of and how many discoveries had run by then.
    class Listener : public Core::DeviceEventSubscriber {
    public:
        explicit Listener(const Stub::TestOperation &discover) : discover_(discover) {}
        void Notify(DevicePtr device) override
        {
            heard.push_back(std::string(device->GetUniqueId().c_str()) + " after " +
                            std::to_string(discover_.visited.size()));
        }
        std::vector<std::string> heard;

    private:
        const Stub::TestOperation &discover_;
    };
    Listener *listener = new Listener(*discover);
    Core::DeviceEventSubscriberPtr subscriber(listener);
    EXPECT_FALSE(Core::registerDeviceEventSubscriber("ATTR_VALUE_DEVICE_EVENT_TYPE_AFTER_REENUMERATE", subscriber));
    EXPECT_TRUE(Core::registerDeviceEventSubscriber(ATTR_VALUE_DEVICE_EVENT_TYPE_BEFORE_REENUMERATE, subscriber));
    EXPECT_TRUE(Core::registerDeviceEventSubscriber(ATTR_VALUE_DEVICE_EVENT_TYPE_BEFORE_REENUMERATE, subscriber));
    script["ROOT"] = {{"a", "1", true}};

    root->Reenumerate(Core::Device::ReenumeratePredicate());
    child(root, 0)->Refresh();
    // Listed once, however often it registered.
    EXPECT_EQ(listener->heard, (std::vector<std::string>{"ROOT after 0", "ROOT/a after 2"}));
}

// The device has an operation list and a script, yet with no tree around it no discovery runs, so
// x does not appear. The closing interface entry is still reported.
TEST_F(Reenumeration, AReenumerationOutsideATreeOnlyReportsItself)
{
    DevicePtr loose = Stub::Composite::make("loose");
    script["loose"] = {{"x", "1", false}};
    EXPECT_EQ(performed(loose->Reenumerate(Core::Device::ReenumeratePredicate())),
              std::vector<std::string>{"OPERATION_DEVICE_INTERFACE@loose"});
    EXPECT_EQ(Stub::childIds(*loose), "");
}

// Tells whether the process-wide reenumeration mutex is held where Hold is called: from there it
// starts a reenumeration of a device outside the tree, which has a lock of its own and runs no
// operation, so only that mutex can make it wait until the caller has gone on.
class MutexProbe {
public:
    MutexProbe() : otherDevice_(Stub::Composite::make("other")), callEnded_(false), waited_(false) {}

    // Call this from the callback under test, once per probe, since assigning to a std::thread
    // that is still joinable ends the program. It returns after the sleep whether or not the other
    // thread got through.
    void Hold()
    {
        other_ = std::thread([this] {
            otherDevice_->Reenumerate(Core::Device::ReenumeratePredicate());
            // Reached when the other reenumeration has returned. With the mutex free that happens
            // during the sleep and stores false; with it held, the thread gets here after the flag
            // was set and stores true.
            waited_ = callEnded_.load();
        });
        // The sleep has to outlast an unblocked reenumeration, because one still running when the
        // flag is set counts as having waited.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // Set before returning, so before the caller can release the mutex; a thread blocked on it
        // cannot miss the flag.
        callEnded_ = true;
    }

    // Joins first, because the verdict is written at the end of the thread. Call it after the
    // mutex has been released, or the join would wait for a thread that waits for the mutex.
    // Without a Hold it returns false.
    bool Waited()
    {
        if (other_.joinable())
            other_.join();
        return waited_;
    }

private:
    DevicePtr otherDevice_;
    std::atomic<bool> callEnded_;
    std::atomic<bool> waited_;
    std::thread other_;
};

// The operation is in no list and is handed straight to Perform, so the mutex seen by the probe
// was taken by Perform and not by a reenumeration.
TEST_F(Reenumeration, PerformHoldsTheReenumerationMutexForItsWholeRun)
{
    MutexProbe probe;
    Stub::TestOperationPtr slow = Stub::makeOperation("OP_SLOW", DeviceOperation::KIND_READ);
    slow->body = [&](Core::Device &) {
        probe.Hold();
        return Core::OperationReturn();
    };
    root->Perform(slow);
    EXPECT_TRUE(probe.Waited());
}

// Filters and visitors may perform operations themselves. Where they run under a tree lock, the
// reenumeration mutex must already be held: asking for it there would wait for a thread that holds
// it and waits for that tree lock.
TEST_F(Reenumeration, FiltersAndVisitorsRunUnderTheReenumerationMutex)
{
    struct Case {
        const char *name;
        std::function<void(MutexProbe &)> call;
    };
    const Case cases[] = {
        {"a visitor walking the tree",
         [this](MutexProbe &probe) {
             // The tree has not been discovered yet, so the root is the one device visited and
             // Hold runs once.
             Stub::TestOperation visitor("OPERATION_VISIT", DeviceOperation::KIND_READ);
             visitor.body = [&probe](Core::Device &) {
                 probe.Hold();
                 return Core::OperationReturn();
             };
             root->Accept(static_cast<Core::VisitorDevice &>(visitor));
         }},
        {"a lookup that offers the write operations",
         [this](MutexProbe &probe) {
             Stub::TestOperationPtr write = Stub::makeOperation("OP_WRITE", DeviceOperation::KIND_WRITE);
             write->answer = [&probe](DevicePtr) {
                 probe.Hold();
                 return Core::FilterReturn();
             };
             attach<Stub::Root>(write);
             // Deferring keeps the write's filter from being asked in here; otherwise the mutex
             // would be held by this reenumeration and not by the lookup under test.
             root->Reenumerate(Defer());
             root->HasOperation("OP_WRITE");
             // The operation stays in Root's list while the probe ends with this case, so the
             // answer that refers to the probe is removed.
             write->answer = nullptr;
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MutexProbe probe;
        c.call(probe);
        EXPECT_TRUE(probe.Waited());
    }
}

TEST_F(Reenumeration, AWriteOperationIsOfferedOnceWhenAFilterLooksUpOperations)
{
    // The discover operation's filter looks the device's operations up, while the write
    // operations deferred by the last run are still pending.
    discover->answer = [](DevicePtr device) {
        device->HasOperation("OP_ANYTHING");
        return Core::FilterReturn();
    };
    attach<Stub::Root>(Stub::makeOperation("OP_WRITE", DeviceOperation::KIND_WRITE));
    root->Reenumerate(Defer());
    // The first run leaves OP_WRITE pending. In the second, the discover filter's lookup offers it
    // in the middle of the pass, and the pass then defers the writes once more, which could add a
    // second entry.
    root->Reenumerate(Defer());

    int offered = 0;
    for (Core::OperationList::iterator it = root->BeginOperations(); it != root->EndOperations(); ++it)
        offered += (*it)->OperationName() == "OP_WRITE" ? 1 : 0;
    EXPECT_EQ(offered, 1);
}

} // namespace
