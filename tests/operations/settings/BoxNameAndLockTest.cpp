/*
 * Runs the box name, lock and unlock operations on a simulated Fibre Channel storage system and
 * checks what was sent as well as what the device tree says afterwards. A test describes a fleet
 * and discovers the system from it before it performs an operation. Name writes are then judged by
 * the last 0x63 block, locks by the logged 0xD4 requests and the published lock state. That state
 * also decides whether unlocking is offered, which the tests expect only while this host holds the
 * lock.
 */
#include "tests/operations/settings/HostAccessScene.h"
#include "tests/operations/settings/SettingsScene.h"
#include "tests/support/DebugLogCapture.h"

#include "operations/settings/HostAccessVocabulary.h"
#include "operations/settings/WriteLockStorageSystem.h"
#include "operations/settings/WriteManageBoxName.h"
#include "operations/settings/WriteUnlockStorageSystem.h"

#include "operations/common/Vocabulary.h"

#include "core/Vocabulary.h"
#include "schema/Vocabulary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace HostAccessScene;
using Core::DeviceOperation;

constexpr std::size_t kHardwareNameAt = 82;

// Cuts the 32 name bytes out of the last 0x63 block sent to box0. A block shorter than 114 bytes
// gives an empty vector, which equals none of the 32-byte expectations, so a missing or short
// write fails the comparison instead of being read past its end.
std::vector<uint8_t> sentHardwareName()
{
    const std::vector<uint8_t> parameters = SettingsScene::lastDataOut("box0", 0x63);
    if (parameters.size() < kHardwareNameAt + 32)
        return {};
    return std::vector<uint8_t>(parameters.begin() + kHardwareNameAt, parameters.begin() + kHardwareNameAt + 32);
}

// The text may have at most 32 characters, because the copy does not check the length of the
// field. Bytes after the text stay zero.
std::vector<uint8_t> field(const std::string &text)
{
    std::vector<uint8_t> bytes(32, 0);
    std::copy(text.begin(), text.end(), bytes.begin());
    return bytes;
}

TEST(ManageBoxName, WritesAtMostTwentyBytesOfTheName)
{
    struct Case {
        const char *name;
        std::vector<Argument> arguments;
        std::vector<uint8_t> sent;
    };
    const Case cases[] = {
        {"a short name", {{DeviceOperation::ACTION_ABSOLUTE, ATTR_NAME_BOX_NAME, "rack 4"}}, field("rack 4")},
        {"25 characters: the first 20, then zeros",
         {{DeviceOperation::ACTION_ABSOLUTE, ATTR_NAME_BOX_NAME, "ABCDEFGHIJKLMNOPQRSTUVWXY"}},
         field("ABCDEFGHIJKLMNOPQRST")},
        {"empty clears it", {{DeviceOperation::ACTION_ABSOLUTE, ATTR_NAME_BOX_NAME, ""}}, field("")},
        {"no argument clears it", {}, field("")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The old name has 25 characters, more than the 20 a write may carry, so remains of it
        // would show where the expected field holds zeros.
        const Core::DevicePtr system =
            discover(boxFleet(Bus::Fibre, "{}", R"(, "hardwareName": "OLD NAME OF THE BOX 12345")"));
        ASSERT_NE(system.get(), nullptr);

        const Core::OperationReturn result =
            perform(system, Core::DeviceOperationPtr(new Operations::WriteManageBoxName()), c.arguments);

        EXPECT_TRUE(result.IsSuccess());
        EXPECT_EQ(sentHardwareName(), c.sent);
    }
}

TEST(ManageBoxName, OffersTheChassisSerialNumberAsTheDefault)
{
    const Core::DevicePtr system = discover(boxFleet(Bus::Fibre, "{}"));
    ASSERT_NE(system.get(), nullptr);
    Operations::WriteManageBoxName operation;
    struct Case {
        const char *name;
        const char *boxName;
        std::vector<std::string> offered;
    };
    // Without a published name the current entry is an empty value, which leaves just the space
    // and the mark. When the name equals the serial number, the two entries fall together into one
    // that carries both marks.
    const Case cases[] = {
        {"no box name", nullptr, {" (current)", "BOX1 (default)"}},
        {"the serial number as the name", "BOX1", {"BOX1 (default) (current)"}},
        {"another name", "rack", {"rack (current)", "BOX1 (default)"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The system is shared by the cases, so the name is removed first; otherwise the case
        // without a name would see one left from earlier.
        Core::AttributePublisher::Unpublish(*system, ATTR_NAME_BOX_NAME);
        if (c.boxName != nullptr)
            Core::AttributePublisher::Publish(*system, Core::Attribute(ATTR_NAME_BOX_NAME, c.boxName));

        EXPECT_EQ(SettingsScene::offeredValues(operation.GetCapability(system), ATTR_NAME_BOX_NAME), c.offered);
    }
}

Core::OperationReturn lock(const Core::DevicePtr &system)
{
    return system->Perform(Core::DeviceOperationPtr(new Operations::WriteLockStorageSystem()));
}

Core::OperationReturn unlock(const Core::DevicePtr &system)
{
    return system->Perform(Core::DeviceOperationPtr(new Operations::WriteUnlockStorageSystem()));
}

// Asks the filter only and sends no unlock, so it can be called between steps without changing who
// holds the lock.
bool unlockOffered(const Core::DevicePtr &system)
{
    Operations::WriteUnlockStorageSystem operation;
    return operation.GetFilter()->Apply(system).IsAvailable();
}

// The controller answers a first lock 1, a second 8 (this host holds it already), and 4 while
// another host holds it; the lock request bypasses the library's read cache.
TEST(LockStorageSystem, RecordsWhoHoldsTheLock)
{
    struct Case {
        const char *name;
        const char *holder;
        int locks;
        const char *state;
    };
    const Case cases[] = {
        {"free", "none", 1, ATTR_VALUE_LOCK_STATE_LOCKED_BY_THIS},
        {"answer 8: already held by this host", "none", 2, ATTR_VALUE_LOCK_STATE_LOCKED_BY_THIS},
        {"held by another host", "otherHost", 1, ATTR_VALUE_LOCK_STATE_LOCKED_BY_OTHER},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Core::DevicePtr system = discover(boxFleet(Bus::Fibre, std::string(R"({"lock": ")") + c.holder + "\"}"));
        ASSERT_NE(system.get(), nullptr);

        // The operation succeeds even when another host holds the lock. Who holds it can be told
        // from the published state, not from the result.
        for (int i = 0; i < c.locks; ++i)
            EXPECT_TRUE(lock(system).IsSuccess());

        EXPECT_EQ(SettingsScene::text(*system, ATTR_NAME_LOCK_STATE), c.state);
        const std::vector<OstrelSim::LogEntry> requests = requestsTo(0xD4);
        // A count equal to the number of locks shows that the repeated lock went out to the box
        // again.
        ASSERT_EQ(requests.size(), static_cast<std::size_t>(c.locks));
        EXPECT_EQ(requests.back().parameter, 0x80002400u);
        EXPECT_EQ(unlockOffered(system), std::string(c.state) == ATTR_VALUE_LOCK_STATE_LOCKED_BY_THIS);
    }
}

TEST(LockStorageSystem, UnlocksWhatThisHostLocked)
{
    const Core::DevicePtr system = discover(boxFleet(Bus::Fibre, "{}"));
    ASSERT_NE(system.get(), nullptr);
    EXPECT_FALSE(unlockOffered(system));
    ASSERT_TRUE(lock(system).IsSuccess());
    // The second lock shows that locks are not counted: the single unlock below still frees the
    // system.
    ASSERT_TRUE(lock(system).IsSuccess());

    EXPECT_TRUE(unlock(system).IsSuccess());

    EXPECT_EQ(SettingsScene::text(*system, ATTR_NAME_LOCK_STATE), ATTR_VALUE_LOCK_STATE_LOCKED_BY_NONE);
    EXPECT_EQ(requestsTo(0xD4).back().parameter, 0x80000000u);
    EXPECT_FALSE(unlockOffered(system));
    EXPECT_NE(savedHostAccess().find(R"("lock":"none")"), std::string::npos);
}

TEST(LockStorageSystem, AFailedRequestPublishesNoState)
{
    const Core::DevicePtr system = discover(boxFleet(Bus::Fibre, "{}"));
    ASSERT_NE(system.get(), nullptr);
    // Injected after discovery and bound to 0xD4 on box0, so the system is found normally and the
    // lock is what fails.
    OstrelSim::injectFault({{OstrelSim::Function::ControlObject, "box0", 0x8001, 0xD4}, 0, 2, {5, 0x24, 0}});

    EXPECT_FALSE(lock(system).IsSuccess());

    EXPECT_EQ(SettingsScene::text(*system, ATTR_NAME_LOCK_STATE), "(absent)");
}

// The lock carries no data, yet it changes the storage system: a lock answered with a failing
// command status counts as taken, and the failed operation says so and reads the tree again.
TEST(LockStorageSystem, ALockAnsweredWithAFailingStatusCountsAsTaken)
{
    const Core::DevicePtr system = discover(boxFleet(Bus::Fibre, "{}"));
    ASSERT_NE(system.get(), nullptr);
    // The capture has to exist before the lock runs, since the message looked for below is logged
    // during the operation.
    TestSupport::DebugLogCapture log;
    OstrelSim::Fault fault;
    fault.match = {OstrelSim::Function::ControlObject, "box0", 0x8001, 0xD4};
    fault.commandStatus = 4;
    OstrelSim::injectFault(fault);

    EXPECT_FALSE(lock(system).IsSuccess());

    const std::vector<std::string> lines = log.messages();
    EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                           [](const std::string &line) {
                               return line.find("failed after the device took: BMIC 0xD4") != std::string::npos;
                           }),
              lines.end());
}

} // namespace
