/*
 * Hands finished command objects to the two raw write operations and checks when they are sent on.
 * A single table covers both kinds of command, with a good argument, a wrong one, and a device
 * that cannot carry the command. Each row clears the request log, performs its operation, and then
 * compares the status, the argument named in the answer, the number of requests to ctl0 and the
 * answer of the filter.
 */
#include "tests/support/DiscoveryScene.h"
#include "tests/operations/settings/SettingsScene.h"

#include "operations/settings/WriteBMICCommand.h"
#include "operations/settings/WriteSCSICommand.h"

#include "operations/common/Vocabulary.h"

#include "commands/ControllerCommand.h"
#include "commands/ReadCommandTraits.h"
#include "core/Vocabulary.h"
#include "module/DeviceFactory.h"
#include "transport/TestUnitReady.h"

#include <gtest/gtest.h>

namespace {

using namespace SettingsScene;

// The comparison gives 0 or 1, so the sum is the number of matching log entries.
std::size_t requestsTo(const std::string &device)
{
    std::size_t count = 0;
    for (const OstrelSim::LogEntry &entry : callsOf(OstrelSim::Function::ControlObject))
        count += entry.device == device;
    return count;
}

// The command goes in the argument as the pointer type the operation reads, or as something else.
Core::OperationReturn performWith(const Core::DevicePtr &device, const Core::DeviceOperationPtr &operation,
                                  const char *argument, const Core::AttributeValue &value)
{
    // Rows share their operations, so the operation may already have run with another value when
    // this argument is added.
    operation->AddArgument(Core::DeviceOperation::ACTION_ABSOLUTE, argument, value);
    return device->Perform(operation);
}

TEST(RawWriteCommands, SendTheCallersCommandThroughTheFacetAndRefuseADeviceWithoutIt)
{
    // The controller can be fetched only after the fleet is loaded and enumerated, so these steps
    // keep their order.
    DiscoveryScene::attachDiscovery();
    DiscoveryScene::loadFleet(DiscoveryScene::simctl001With(""));
    DiscoveryScene::reenumerate();
    const Core::DevicePtr controller = DiscoveryScene::firstController();
    // The root reaches no device by itself: it has neither facet.
    const Core::DevicePtr root = Core::DeviceFactory().GetRoot();
    // The operations get plain pointers to these two commands, which therefore have to live until
    // the loop is done.
    SenseControllerCommand<IdentifyControllerTrait> bmic(0, 0);
    TestUnitReady scsi;
    const Core::DeviceOperationPtr writeBmic(new Operations::WriteBMICCommand());
    const Core::DeviceOperationPtr writeScsi(new Operations::WriteSCSICommand());
    struct Case {
        const char *name;
        Core::DevicePtr device;
        Core::DeviceOperationPtr operation;
        const char *argument;
        Core::AttributeValue value;
        const char *status;
        const char *argumentName;
        std::size_t sent;
    };
    // The casts give each value the base pointer type, as opposed to that of the concrete command
    // class. A null pointer of the right type is refused just as text is: the status is invalid
    // argument, the argument is named and nothing is sent. On the root the argument is fine, so
    // the status is a plain failure and no argument is named.
    const Case cases[] = {
        {"BMIC command", controller, writeBmic, ATTR_NAME_BMIC_COMMAND,
         Core::AttributeValue(static_cast<BmicCommand *>(&bmic)), ATTR_VALUE_STATUS_SUCCESS, "(absent)", 1},
        {"SCSI command", controller, writeScsi, ATTR_NAME_SCSI_COMMAND,
         Core::AttributeValue(static_cast<ScsiCommand *>(&scsi)), ATTR_VALUE_STATUS_SUCCESS, "(absent)", 1},
        {"BMIC command as text", controller, writeBmic, ATTR_NAME_BMIC_COMMAND, Core::AttributeValue("0x65"),
         ATTR_VALUE_STATUS_ARGUMENT_INVALID, ATTR_NAME_BMIC_COMMAND, 0},
        {"null SCSI command", controller, writeScsi, ATTR_NAME_SCSI_COMMAND,
         Core::AttributeValue(static_cast<ScsiCommand *>(nullptr)), ATTR_VALUE_STATUS_ARGUMENT_INVALID,
         ATTR_NAME_SCSI_COMMAND, 0},
        {"BMIC on a device without the facet", root, writeBmic, ATTR_NAME_BMIC_COMMAND,
         Core::AttributeValue(static_cast<BmicCommand *>(&bmic)), ATTR_VALUE_STATUS_FAILURE, "(absent)", 0},
        {"SCSI on a device without the facet", root, writeScsi, ATTR_NAME_SCSI_COMMAND,
         Core::AttributeValue(static_cast<ScsiCommand *>(&scsi)), ATTR_VALUE_STATUS_FAILURE, "(absent)", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the second row would count the first row's request too and find 2 instead
        // of 1.
        OstrelSim::clearRequestLog();
        const Core::OperationReturn result = performWith(c.device, c.operation, c.argument, c.value);
        EXPECT_EQ(text(result, ATTR_NAME_STATUS), c.status);
        EXPECT_EQ(text(result, ATTR_NAME_ARGUMENT_NAME), c.argumentName);
        // Counted at ctl0 for the root rows as well, which shows that the command is not passed on
        // to the controller.
        EXPECT_EQ(requestsTo("ctl0"), c.sent);
        // The filter judges the device and not the argument, so it offers the operation on the
        // controller even in the rows whose argument is refused.
        EXPECT_EQ(c.operation->GetFilter()->Apply(c.device).IsAvailable(), c.device == controller);
    }
}

} // namespace
