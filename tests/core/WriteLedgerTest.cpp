#include "tests/support/DebugLogCapture.h"
#include "StubDevices.h"
#include "TestOperation.h"

#include "core/WriteLedger.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Core::DeviceOperation;
using Core::DevicePtr;

std::vector<std::string> refreshed;

void recordRefresh(const DevicePtr &device)
{
    refreshed.emplace_back(device->GetUniqueId().c_str());
}

class WriteLedger : public ::testing::Test {
protected:
    WriteLedger() : root(Stub::Root::make()), device(Stub::Composite::make("a"))
    {
        root->AddChildDevice(device);
        refreshed.clear();
        Core::WriteLedger::SetRefresh(&recordRefresh);
    }
    ~WriteLedger() override { Core::WriteLedger::SetRefresh(nullptr); }

    // Performs an operation of the kind whose visit notes the writes and answers the status.
    Core::OperationReturn perform(int kind, std::vector<const char *> writes, const char *status)
    {
        Stub::TestOperationPtr operation = Stub::makeOperation("OP_W", kind);
        operation->body = [writes, status](Core::Device &) {
            for (const char *write : writes)
                Core::WriteLedger::Note(write);
            return Core::OperationReturn(Common::string(status));
        };
        return device->Perform(operation);
    }

    DevicePtr root;
    DevicePtr device;
    TestSupport::DebugLogCapture log;
};

// Only a write operation that does not answer success after a device took one of its writes has
// its tree read again from the root, and its log names what was taken; the answer stays as it was.
TEST_F(WriteLedger, AWriteOperationThatFailsAfterATakenWriteRefreshesItsDeviceAndNamesTheWrites)
{
    struct Case {
        const char *name;
        int kind;
        std::vector<const char *> writes;
        const char *status;
        bool refreshes;
    };
    const Case cases[] = {
        {"failed after two writes",
         DeviceOperation::KIND_WRITE,
         {"BMIC 0x51 index 1", "BMIC 0x54 index 2"},
         ATTR_VALUE_STATUS_FAILURE,
         true},
        {"failed before any write", DeviceOperation::KIND_WRITE, {}, ATTR_VALUE_STATUS_FAILURE, false},
        {"succeeded after a write",
         DeviceOperation::KIND_WRITE,
         {"BMIC 0x51 index 1"},
         ATTR_VALUE_STATUS_SUCCESS,
         false},
        {"a read that failed", DeviceOperation::KIND_READ, {"BMIC 0x51 index 1"}, ATTR_VALUE_STATUS_FAILURE, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        refreshed.clear();
        log.clear();
        const Core::OperationReturn result = perform(c.kind, c.writes, c.status);

        EXPECT_STREQ(result.GetAttribute(ATTR_NAME_STATUS).c_str(), c.status);
        EXPECT_EQ(refreshed, c.refreshes ? std::vector<std::string>{"ROOT"} : std::vector<std::string>{});
        EXPECT_EQ(log.count("OP_W failed after the device took: BMIC 0x51 index 1, BMIC 0x54 index 2; the tree is "
                            "read again"),
                  c.refreshes ? 1u : 0u);
    }
}

// A write noted outside any write operation belongs to none; one noted inside a nested operation
// counts for the one around it too, and only the outermost reads the controller again, once.
TEST_F(WriteLedger, NotesCountInEveryOpenScopeAndNowhereElse)
{
    Core::WriteLedger::Note("BMIC 0x63 index 0");
    EXPECT_EQ(perform(DeviceOperation::KIND_WRITE, {}, ATTR_VALUE_STATUS_FAILURE).GetAttribute(ATTR_NAME_STATUS),
              ATTR_VALUE_STATUS_FAILURE);
    EXPECT_TRUE(refreshed.empty());

    Stub::TestOperationPtr outer = Stub::makeOperation("OP_OUTER", DeviceOperation::KIND_WRITE);
    outer->body = [this](Core::Device &) {
        perform(DeviceOperation::KIND_WRITE, {"BMIC 0x51 index 3"}, ATTR_VALUE_STATUS_FAILURE);
        return Core::OperationReturn(Common::string(ATTR_VALUE_STATUS_FAILURE));
    };
    device->Perform(outer);
    EXPECT_EQ(refreshed, std::vector<std::string>{"ROOT"});
    EXPECT_EQ(log.count("OP_OUTER failed after the device took: BMIC 0x51 index 3; the tree is read again"), 1u);
    EXPECT_EQ(log.count("OP_W failed after the device took: BMIC 0x51 index 3; the tree is read again"), 0u);
}

// The operation's own rediscovery may take its device out of the tree; the refresh still starts
// from the root the device had when the operation began.
TEST_F(WriteLedger, TheRefreshStartsFromTheRootEvenWhenTheDeviceLeftTheTree)
{
    Stub::TestOperationPtr operation = Stub::makeOperation("OP_W", DeviceOperation::KIND_WRITE);
    operation->body = [this](Core::Device &) {
        Core::WriteLedger::Note("BMIC 0x51 index 1");
        root->DetachChild(device);
        return Core::OperationReturn(Common::string(ATTR_VALUE_STATUS_FAILURE));
    };
    device->Perform(operation);
    EXPECT_EQ(refreshed, std::vector<std::string>{"ROOT"});
}

// A failed write operation whose reads the device refused asks for the refresh itself, though no
// write was taken; a refused read alone asks for nothing.
TEST_F(WriteLedger, ARefreshAskedForFollowsAFailureWithoutATakenWrite)
{
    for (const bool asked : {false, true}) {
        SCOPED_TRACE(asked);
        refreshed.clear();
        Stub::TestOperationPtr operation = Stub::makeOperation("OP_W", DeviceOperation::KIND_WRITE);
        operation->body = [asked](Core::Device &) {
            Core::WriteLedger::NoteRefusal("BMIC 0x15 index 2: command status 4");
            if (asked)
                Core::WriteLedger::RequireRefresh();
            return Core::OperationReturn(Common::string(ATTR_VALUE_STATUS_FAILURE));
        };
        device->Perform(operation);
        EXPECT_EQ(refreshed, asked ? std::vector<std::string>{"ROOT"} : std::vector<std::string>{});
    }
    EXPECT_EQ(log.count("OP_W failed after a read the device refused; the tree is read again"), 1u);
}

} // namespace

