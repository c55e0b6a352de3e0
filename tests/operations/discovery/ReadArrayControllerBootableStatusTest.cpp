/*
 * Runs the bootable-status read and its filter on a simulated controller whose slot and subsystem
 * id are overwritten with the values under test. The boot order comes from a process-wide query
 * hook that BootOrder installs while it lives. The operation turns the controller's attributes
 * into a slot number and board id and asks the hook, and the recorded question is checked along
 * with the published answer. The controller is built first and the hook installed second, so the
 * record holds nothing from the enumeration.
 */
#include "tests/support/DiscoveryScene.h"

#include "operations/common/ControllerVocabulary.h"
#include "operations/discovery/BootControllerQuery.h"
#include "operations/discovery/ReadArrayControllerBootableStatus.h"
#include "operations/discovery/ReadArrayControllerBootableStatusFilter.h"
#include "operations/discovery/boards/BoardIds.h"

#include "core/AttributePublisher.h"
#include "core/Vocabulary.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

// The looked-up row is dereferenced while the program starts, so both board names have to be in
// the board table.
const uint32_t oskvar = Boards::findBoardIdRow("OSKVAR")->ids[0];
const uint32_t kolvish = Boards::findBoardIdRow("KOLVISH")->ids[0];

struct Record {
    uint32_t boardId;
    uint8_t slot;
};

// Answers as the boot order of the records would, and remembers what it was asked.
class BootOrder {
public:
    explicit BootOrder(std::vector<Record> records) : records_(std::move(records))
    {
        // The hook captures this, so the object must stay where it was constructed for as long as
        // the hook is installed.
        Operations::installBootControllerQuery([this](uint8_t slot, uint32_t boardId) -> std::optional<bool> {
            asked_.push_back({boardId, slot});
            // Only the first record counts: with {oskvar, 1} before {kolvish, 3}, asking for
            // kolvish in slot 3 gives false. An empty order also gives false rather than an empty
            // optional.
            return !records_.empty() && records_[0].boardId == boardId && records_[0].slot == slot;
        });
    }
    // Clearing the hook lets the next case start without a boot order, which the "no health
    // driver" case depends on.
    ~BootOrder() { Operations::installBootControllerQuery(nullptr); }

    const std::vector<Record> &asked() const { return asked_; }

private:
    std::vector<Record> records_;
    std::vector<Record> asked_;
};

// The old value is removed first, so a null value leaves the attribute absent instead of leaving
// what discovery published.
void set(const Core::DevicePtr &device, const char *name, const char *value)
{
    device->RemoveAttribute(name);
    if (value != nullptr)
        Core::AttributePublisher::Publish(*device, Core::Attribute(name, value));
}

// The slot and the board id are set after the reenumeration so that they replace the discovered
// ones.
Core::DevicePtr controllerWith(const char *slot, const char *subsystemId)
{
    DiscoveryScene::attachDiscovery();
    DiscoveryScene::loadFleet(DiscoveryScene::simctl001With(""));
    DiscoveryScene::reenumerate();
    const Core::DevicePtr controller = DiscoveryScene::firstController();
    set(controller, ATTR_NAME_SLOT, slot);
    set(controller, ATTR_NAME_SUBSYSTEM_ID, subsystemId);
    return controller;
}

// Evaluates the filter without performing the operation and folds the outcome into one string:
// "available", or the reason why not.
std::string answerOn(const Core::DevicePtr &device)
{
    const Core::FilterReturn answer = Operations::ReadArrayControllerBootableStatusFilter().Evaluate(device);
    return answer.IsAvailable() ? "available" : answer.GetAttribute(ATTR_NAME_UNAVAILABLE_REASON).c_str();
}

TEST(ReadArrayControllerBootableStatus, MarksTheControllerThatTheBootOrderNamesFirst)
{
    struct Case {
        const char *name;
        const char *slot;
        uint32_t boardId;
        std::vector<Record> order;
        // The number the operation must derive from the slot text: "12" becomes 1 on the oskvar
        // board but stays 12 on kolvish, and "5b" becomes 5.
        uint8_t askedSlot;
        const char *boot;
    };
    const Case cases[] = {
        {"first record", "3", kolvish, {{kolvish, 3}, {oskvar, 1}}, 3, ATTR_VALUE_IS_BOOT_CONTROLLER_TRUE},
        {"only the second record", "3", kolvish, {{oskvar, 1}, {kolvish, 3}}, 3, ATTR_VALUE_IS_BOOT_CONTROLLER_FALSE},
        {"same board in another slot", "4", kolvish, {{kolvish, 3}}, 4, ATTR_VALUE_IS_BOOT_CONTROLLER_FALSE},
        {"empty boot order", "3", kolvish, {}, 3, ATTR_VALUE_IS_BOOT_CONTROLLER_FALSE},
        {"trailing character dropped on its board", "12", oskvar, {{oskvar, 1}}, 1, ATTR_VALUE_IS_BOOT_CONTROLLER_TRUE},
        {"kept on any other board", "12", kolvish, {{kolvish, 12}}, 12, ATTR_VALUE_IS_BOOT_CONTROLLER_TRUE},
        {"one character kept on its board", "7", oskvar, {{oskvar, 7}}, 7, ATTR_VALUE_IS_BOOT_CONTROLLER_TRUE},
        {"digit and letter parse to the digit", "5b", kolvish, {{kolvish, 5}}, 5, ATTR_VALUE_IS_BOOT_CONTROLLER_TRUE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Core::DevicePtr controller = controllerWith(c.slot, std::to_string(c.boardId).c_str());
        const BootOrder order(c.order);
        const Core::OperationReturn result =
            controller->Perform(Core::DeviceOperationPtr(new Operations::ReadArrayControllerBootableStatus()));
        // The read succeeds whether or not the controller turns out to be the boot controller.
        EXPECT_EQ(result.GetAttribute(ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);
        EXPECT_EQ(DiscoveryScene::attributeOrAbsent(controller, ATTR_NAME_IS_BOOT_CONTROLLER), c.boot);
        // A fatal check, because the next lines index the first question.
        ASSERT_EQ(order.asked().size(), 1u);
        EXPECT_EQ(order.asked()[0].slot, c.askedSlot);
        EXPECT_EQ(order.asked()[0].boardId, c.boardId);
    }
}

TEST(ReadArrayControllerBootableStatus, IsOfferedOnlyWithABootOrderAndAKnownSlotAndBoard)
{
    // The cases keep pointers into this string, so it has to outlive them.
    const std::string board = std::to_string(kolvish);
    struct Case {
        const char *name;
        bool driver;
        const char *slot;
        const char *subsystemId;
        bool cabinet;
        const char *answer;
    };
    const Case cases[] = {
        {"slot and board", true, "3", board.c_str(), false, "available"},
        {"no health driver", false, "3", board.c_str(), false, ATTR_VALUE_UNAVAILABLE_REASON_EV_NOT_SUPPORTED},
        {"no slot", true, nullptr, board.c_str(), false, ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE},
        {"unknown slot", true, ATTR_VALUE_SLOT_UNKNOWN, board.c_str(), false,
         ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE},
        {"no board id", true, "3", nullptr, false, ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE},
        {"cabinet location", true, "3", board.c_str(), true, ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Core::DevicePtr controller = controllerWith(c.slot, c.subsystemId);
        set(controller, ATTR_NAME_CABINET, c.cabinet ? "1" : nullptr);
        // The optional builds the hook's owner in place, without a move that would leave the
        // captured pointer behind, and drops it at the end of each iteration.
        std::optional<BootOrder> order;
        if (c.driver)
            order.emplace(std::vector<Record>{{kolvish, 3}});
        EXPECT_EQ(answerOn(controller), c.answer);
    }
}

} // namespace
