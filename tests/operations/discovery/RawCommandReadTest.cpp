/*
 * Checks the operations that pass a caller's own BMIC or SCSI command through a device. The
 * command lives in the test and travels as a pointer inside an operation argument; the device's
 * facet sends it, and the reply is read from the command object afterwards. The tests cover the
 * normal path, refusals that send nothing, a command that fails at the device, and a device that
 * lacks the facet needed. The simulator's request log shows what was really sent.
 */
#include "FleetScene.h"

#include "operations/common/OperationVocabulary.h"
#include "operations/discovery/ReadBMICCommand.h"
#include "operations/discovery/ReadSCSICommand.h"
#include "operations/common/Vocabulary.h"

#include "commands/ControllerCommand.h"
#include "commands/ReadCommandTraits.h"
#include "core/DeviceOperationRegistry.h"
#include "core/DevicePublisher.h"
#include "foundation/TextUtilities.h"
#include "schema/ArrayController.h"
#include "schema/HostBusAdapter.h"
#include "schema/ModRoot.h"
#include "transport/ReportPhysicalLuns.h"
#include "transport/enumerators/ArrayControllerIterator.h"
#include "transport/enumerators/HostBusAdapterIterator.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using Core::DeviceOperationPtr;

// The opcode used to match faults and to count requests in the log.
constexpr uint8_t IDENTIFY_CONTROLLER = 0x11;

// The default fleet's first controller, first adapter and a root, which has no facet at all.
class RawCommandRead : public FleetScene {
protected:
    void SetUp() override
    {
        // The base resets the simulator, so it must run before any handle is taken. No fleet is
        // loaded, which leaves the default one.
        FleetScene::SetUp();
        OstrelDeviceRecord record;
        record.handle = *ArrayControllerIterator().begin();
        controller = Core::DevicePtr(new Schema::ArrayController(record, 0, 32, 128, "ctl0"));
        adapter = Core::DevicePtr(new Schema::HostBusAdapter(*HostBusAdapterIterator().begin()));
        root = (new Schema::ModRoot())->GetSharedThis();
        // Enumeration above may have been logged; clearing last makes the counts in the tests
        // cover just their own requests.
        OstrelSim::clearRequestLog();
    }

    Core::DevicePtr controller;
    Core::DevicePtr adapter;
    Core::DevicePtr root;
};

TEST_F(RawCommandRead, TheReplyLandsInTheCallersCommand)
{
    SenseControllerCommand<IdentifyControllerTrait> identify(0, 0);
    DeviceOperationPtr bmic(new Operations::ReadBMICCommand());
    // The cast to the base pointer matters: the argument is recognised by the pointer type it
    // holds, and a different type is refused as invalid. The argument refers to the local command,
    // which must stay alive until Perform returns.
    bmic->AddArgument(Core::DeviceOperation::ACTION_ABSOLUTE, ATTR_NAME_BMIC_COMMAND,
                      Core::AttributeValue(static_cast<BmicCommand *>(&identify)));
    ReportPhysicalLuns luns;
    DeviceOperationPtr scsi(new Operations::ReadSCSICommand());
    scsi->AddArgument(Core::DeviceOperation::ACTION_ABSOLUTE, ATTR_NAME_SCSI_COMMAND,
                      Core::AttributeValue(static_cast<ScsiCommand *>(&luns)));

    EXPECT_TRUE(controller->Perform(bmic).IsSuccess());
    EXPECT_TRUE(controller->Perform(scsi).IsSuccess());

    // The reply is in the caller's own object: the revision is a fixed field of four characters,
    // so it is cut by length.
    EXPECT_STREQ(Common::fromFixedField(identify.payload()->sRAMFirmwareRev, 4).c_str(), "2.50");
    EXPECT_NE(luns.begin(), luns.end());
    // The run takes the command out of the operation, so no pointer to the local object stays
    // behind; another run would need the argument added again.
    EXPECT_FALSE(bmic->HasArgument(ATTR_NAME_BMIC_COMMAND));
}

// What a read answers when it cannot send, and what it sends then.
TEST_F(RawCommandRead, RefusesWhatItCannotSend)
{
    SenseControllerCommand<IdentifyControllerTrait> identify(0, 0);
    ReportPhysicalLuns luns;
    // Ready-made argument values, shared by the cases through pointers: one of each command type
    // and one plain text.
    const Core::AttributeValue bmicCommand(static_cast<BmicCommand *>(&identify));
    const Core::AttributeValue scsiCommand(static_cast<ScsiCommand *>(&luns));
    const Core::AttributeValue text("0x12");
    // A null argument name marks the case that adds no argument, and its argument pointer is then
    // not read.
    struct Case {
        const char *name;
        DeviceOperationPtr operation;
        Core::DevicePtr device;
        const char *argumentName;
        const Core::AttributeValue *argument;
        const char *status;
        const char *refusedArgument;
    };
    // The first four cases fail on the argument, either missing or of the wrong type, and the
    // result names it. The last two carry a proper command but go to a device without the facet:
    // the adapter takes SCSI but not BMIC, and the root takes neither. Those end in a general
    // failure.
    const Case cases[] = {
        {"no BMIC command", DeviceOperationPtr(new Operations::ReadBMICCommand()), controller, nullptr, nullptr,
         ATTR_VALUE_STATUS_ARGUMENT_MISSING, ATTR_NAME_BMIC_COMMAND},
        {"a SCSI command for BMIC", DeviceOperationPtr(new Operations::ReadBMICCommand()), controller,
         ATTR_NAME_BMIC_COMMAND, &scsiCommand, ATTR_VALUE_STATUS_ARGUMENT_INVALID, ATTR_NAME_BMIC_COMMAND},
        {"a BMIC command for SCSI", DeviceOperationPtr(new Operations::ReadSCSICommand()), controller,
         ATTR_NAME_SCSI_COMMAND, &bmicCommand, ATTR_VALUE_STATUS_ARGUMENT_INVALID, ATTR_NAME_SCSI_COMMAND},
        {"a text for SCSI", DeviceOperationPtr(new Operations::ReadSCSICommand()), controller, ATTR_NAME_SCSI_COMMAND,
         &text, ATTR_VALUE_STATUS_ARGUMENT_INVALID, ATTR_NAME_SCSI_COMMAND},
        {"BMIC through an adapter", DeviceOperationPtr(new Operations::ReadBMICCommand()), adapter,
         ATTR_NAME_BMIC_COMMAND, &bmicCommand, ATTR_VALUE_STATUS_FAILURE, ""},
        {"SCSI through the root", DeviceOperationPtr(new Operations::ReadSCSICommand()), root, ATTR_NAME_SCSI_COMMAND,
         &scsiCommand, ATTR_VALUE_STATUS_FAILURE, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.argumentName != nullptr)
            c.operation->AddArgument(Core::DeviceOperation::ACTION_ABSOLUTE, c.argumentName, *c.argument);

        Core::OperationReturn result = c.device->Perform(c.operation);

        EXPECT_STREQ(result.GetAttribute(ATTR_NAME_STATUS).c_str(), c.status);
        EXPECT_STREQ(result.GetAttribute(ATTR_NAME_ARGUMENT_NAME).c_str(), c.refusedArgument);
    }
    // The log is not cleared between cases, so a zero sum here covers the whole table, for the
    // controller and the adapter alike.
    EXPECT_EQ(controlRequests("ctl0") + controlRequests("hba0"), 0);
}

TEST_F(RawCommandRead, AFailedCommandLeavesItsOutcomeInTheResult)
{
    // Makes the controller answer this opcode with SCSI status 2 and sense key 5, additional code
    // 0x24. It is set to repeat, so a retry would fail in the same way.
    OstrelSim::Fault fault;
    fault.match.device = "ctl0";
    fault.match.code = IDENTIFY_CONTROLLER;
    fault.scsiStatus = 2;
    fault.sense = {5, 0x24, 0};
    fault.times = OstrelSim::kAlways;
    OstrelSim::injectFault(fault);
    SenseControllerCommand<IdentifyControllerTrait> identify(0, 0);
    DeviceOperationPtr bmic(new Operations::ReadBMICCommand());
    bmic->AddArgument(Core::DeviceOperation::ACTION_ABSOLUTE, ATTR_NAME_BMIC_COMMAND,
                      Core::AttributeValue(static_cast<BmicCommand *>(&identify)));

    Core::OperationReturn result = controller->Perform(bmic);

    EXPECT_STREQ(result.GetAttribute(ATTR_NAME_STATUS).c_str(), ATTR_VALUE_STATUS_FAILURE);
    EXPECT_STREQ(result.GetAttribute(ATTR_NAME_SCSI_STATUS).c_str(), "2");
    EXPECT_STREQ(result.GetAttribute(ATTR_NAME_SCSI_SENSE_KEY).c_str(), "5");
    // The sense code is published in decimal: 0x24 is 36.
    EXPECT_STREQ(result.GetAttribute(ATTR_NAME_SCSI_ASC).c_str(), "36");
    // One logged request although the fault never expires shows that the failed command was not
    // sent again.
    EXPECT_EQ(bmicRequests("ctl0", IDENTIFY_CONTROLLER), 1);
}

TEST_F(RawCommandRead, ADeviceWithoutTheFacetListsTheReadAsUnavailable)
{
    // The operation list belongs to the adapter type and not to this one object, so it is filled
    // before the Refresh below, whose outcome the test reads.
    DeviceOperationRegistry<Schema::HostBusAdapter>::GetOperationList()->push_back(
        DeviceOperationPtr(new Operations::ReadBMICCommand()));
    DeviceOperationRegistry<Schema::HostBusAdapter>::GetOperationList()->push_back(
        DeviceOperationPtr(new Operations::ReadSCSICommand()));
    Core::callPredicate(root.get(), adapter);

    adapter->Refresh();

    // Both reads were registered alike; the adapter offers the SCSI one and moves the BMIC one to
    // the unavailable operations, together with a reason.
    EXPECT_TRUE(adapter->HasOperation(OPERATION_READ_SCSI_COMMAND));
    EXPECT_FALSE(adapter->HasOperation(OPERATION_READ_BMIC_COMMAND));
    Common::shared_ptr<Core::AttributeSource> refused = adapter->GetUnavailableOperation(OPERATION_READ_BMIC_COMMAND);
    // A fatal check, because the next statement dereferences the pointer.
    ASSERT_TRUE(refused.get() != nullptr);
    EXPECT_STREQ(refused->GetAttribute(ATTR_NAME_UNAVAILABLE_REASON).c_str(),
                 ATTR_VALUE_UNAVAILABLE_REASON_NOT_A_BMIC_DEVICE);
}

} // namespace
