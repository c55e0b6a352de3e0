/*
 * Checks how a controller's redundancy reply becomes a paired-controller device below it, with a
 * pairing status and perhaps the partner's serial number. Most tests load a fleet, attach the
 * discovery operations and call reenumerate(), which runs them; the failure test performs the
 * operation by hand to see its result, and the last test asks the operation's filter directly
 * without a fleet. Replies must be set up before the discovery that is to read them.
 */
#include "tests/support/DiscoveryScene.h"

#include "operations/common/ControllerVocabulary.h"
#include "operations/discovery/DiscoverPairedController.h"
#include "operations/common/OperationVocabulary.h"
#include "operations/common/Vocabulary.h"

#include "commands/payloads/RedundantControllerParameters.h"
#include "schema/ArrayController.h"
#include "schema/StorageSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace DiscoveryScene;

constexpr uint8_t redundancyOpcode = 0x82;
const char absent[] = "(absent)";
// The controller's redundancy as the library models it: one of a working pair with SIMCTL002.
const char workingPair[] = R"(, "redundancy": {"status": 10, "linkedIdentifier": "SIMCTL002"})";

// Call this after loading the fleet and before reenumerate(), which then runs the paired discovery
// on the array controllers.
void attachPairedDiscovery()
{
    attachOnArrayControllers<Operations::DiscoverPairedController>(OPERATION_DISCOVER_PAIRED_CONTROLLERS);
}

TEST(DiscoverPairedController, ReportsThePartnerWithThePairsStatus)
{
    struct Case {
        const char *name;
        uint8_t status;
        uint8_t reason;
        const char *identifier;
        bool found;
        std::string pairing, serial;
    };
    const std::string thirtyTwo = "PARTNER-SERIAL-OF-32-CHARACTERS!";
    // Bit 0x08 of the status decides whether there is a partner to report, and bit 0x02 beside it
    // means the pair works. So 0x0A is a working pair and its reason is ignored, as the first case
    // shows with reason 2, while 0x08 and 0x0C are failed pairs whose reason, 1 to 4, picks the
    // status and any other value gives the unknown one. The serial number is published for a
    // working pair alone: "not installed" has an identifier in its reply and still expects none.
    const Case cases[] = {
        {"a working pair names its partner", 0x0A, 2, "PARTNER01", true, ATTR_VALUE_PAIRING_STATUS_PAIRED, "PARTNER01"},
        {"a partner identifier without a NUL", 0x0B, 0, thirtyTwo.c_str(), true, ATTR_VALUE_PAIRING_STATUS_PAIRED,
         thirtyTwo},
        {"a working pair without an identifier", 0x0A, 0, "", true, ATTR_VALUE_PAIRING_STATUS_PAIRED, absent},
        {"not installed", 0x08, 1, "PARTNER01", true, ATTR_VALUE_PAIRING_STATUS_FAIL_NOT_INSTALLED, absent},
        {"model mismatch", 0x08, 2, "", true, ATTR_VALUE_PAIRING_STATUS_FAIL_MODEL_MISMATCH, absent},
        {"link not established", 0x08, 3, "", true, ATTR_VALUE_PAIRING_STATUS_FAIL_ICL_NOT_ESTABLISHED, absent},
        {"firmware mismatch", 0x0C, 4, "", true, ATTR_VALUE_PAIRING_STATUS_FAIL_FIRMWARE_MISMATCH, absent},
        {"reason 0", 0x08, 0, "", true, ATTR_VALUE_PAIRING_STATUS_FAIL_UNKNOWN_REASON, absent},
        {"reason 5", 0x08, 5, "", true, ATTR_VALUE_PAIRING_STATUS_FAIL_UNKNOWN_REASON, absent},
        {"reason 255", 0x08, 255, "", true, ATTR_VALUE_PAIRING_STATUS_FAIL_UNKNOWN_REASON, absent},
        {"working bit alone is no pair", 0x02, 0, "PARTNER01", false, "", ""},
        {"no pair", 0x00, 0, "", false, "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        loadFleet(simctl001With(""));
        _REDUNDANT_CONTROLLER_PARAMETERS reply{};
        reply.bControllerStatus = c.status;
        reply.bRedundantFailureReason = c.reason;
        // The reply starts zeroed, so a shorter identifier ends in a NUL. One that fills the field
        // has none, and the operation must stop at the field's end by itself; the minimum keeps
        // this copy inside the field.
        std::memcpy(reply.sLinkedControllerIdentifier, c.identifier,
                    std::min(sizeof reply.sLinkedControllerIdentifier, std::strlen(c.identifier)));
        // Set before reenumerate(), because that call is where the redundancy is read.
        answerBmic("ctl0", redundancyOpcode, reply);
        attachPairedDiscovery();
        reenumerate();

        const Core::DevicePtr controller = firstController();
        // A failed pair must not change the status of the controller itself.
        EXPECT_EQ(attribute(controller, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_OK);
        const Core::DeviceList partners = devicesOfType(ATTR_VALUE_TYPE_PAIRED_CONTROLLER);
        // One partner at most, and for a status without bit 0x08 none, even where the reply names
        // an identifier.
        ASSERT_EQ(partners.size(), c.found ? 1u : 0u);
        if (!c.found)
            continue;
        const Core::DevicePtr partner = *partners.begin();
        EXPECT_EQ(partner->GetParent().get(), controller.get());
        // The id comes from the controller and a fixed suffix, not from the partner's serial
        // number, so it is also there when the partner cannot be identified.
        EXPECT_EQ(attribute(partner, ATTR_NAME_UNIQUE_ID), "AC:SIMCTL001,PC:0");
        EXPECT_EQ(attributeOrAbsent(partner, ATTR_NAME_PAIRING_STATUS), c.pairing);
        EXPECT_EQ(attributeOrAbsent(partner, ATTR_NAME_PAIRED_CONTROLLER_SERIAL_NUMBER), c.serial);
    }
}

TEST(DiscoverPairedController, KeepsOnePartnerAcrossReenumerations)
{
    loadFleet(simctl001With(workingPair));
    attachPairedDiscovery();
    reenumerate();
    const Core::DeviceList first = devicesOfType(ATTR_VALUE_TYPE_PAIRED_CONTROLLER);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(attribute(*first.begin(), ATTR_NAME_PAIRED_CONTROLLER_SERIAL_NUMBER), "SIMCTL002");

    reenumerate();
    const Core::DeviceList again = devicesOfType(ATTR_VALUE_TYPE_PAIRED_CONTROLLER);
    ASSERT_EQ(again.size(), 1u);
    // Compares the objects and not just their ids: the second pass must keep the existing device
    // and not replace it with an equal one.
    EXPECT_EQ(again.begin()->get(), first.begin()->get());
    EXPECT_EQ(attribute(*again.begin(), ATTR_NAME_PAIRING_STATUS), ATTR_VALUE_PAIRING_STATUS_PAIRED);
}

TEST(DiscoverPairedController, AFailedRedundancyReadIsTheResultAndAddsNothing)
{
    loadFleet(simctl001With(workingPair));
    // Attaches the common discovery without the paired one, so that no partner exists before the
    // operation is performed by hand below.
    attachDiscovery();
    reenumerate();
    // Comes after reenumerate(), so the controller is already discovered when its redundancy read
    // begins to fail.
    failBmic("ctl0", redundancyOpcode);
    const Core::DevicePtr controller = firstController();

    const Core::OperationReturn result =
        controller->Perform(Core::DeviceOperationPtr(new Operations::DiscoverPairedController()));
    EXPECT_FALSE(result.IsSuccess());
    EXPECT_EQ(std::string(result.GetAttribute(ATTR_NAME_SCSI_SENSE_KEY).c_str()), "5");
    // Attributes hold decimal text: 36 is the additional sense code 0x24.
    EXPECT_EQ(std::string(result.GetAttribute(ATTR_NAME_SCSI_ASC).c_str()), "36");
    EXPECT_TRUE(devicesOfType(ATTR_VALUE_TYPE_PAIRED_CONTROLLER).empty());
}

TEST(DiscoverPairedController, IsOfferedOnEveryArrayControllerButTheUnpairableModel)
{
    struct Case {
        const char *name;
        Core::DevicePtr device;
        bool available;
    };
    // Builds a controller straight from its constructor and gives it a name, the one thing that
    // differs between the two controller cases.
    const auto controllerNamed = [](const char *name) {
        Core::DevicePtr controller(new Schema::ArrayController(OstrelDeviceRecord(), 0, 32, 128, "T"));
        controller->SetAttribute(Core::Attribute(ATTR_NAME_CONTROLLER_NAME, name));
        return controller;
    };
    // The storage system shows that the filter looks at the kind of device too, and that it gives
    // the same reason for a wrong kind as for the unpairable model.
    const Case cases[] = {
        {"another array controller", controllerNamed(ATTR_VALUE_CONTROLLER_NAME_KOLVISH), true},
        {"the unpairable model", controllerNamed(ATTR_VALUE_CONTROLLER_NAME_MORVANE), false},
        {"a storage system",
         Core::DevicePtr(new Schema::StorageSystem(OstrelDeviceRecord(), 32, 128, "BOX1", "QEV2410s        ",
                                                   ATTR_VALUE_BUS_TYPE_FIBRE)),
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Core::FilterReturn answer = Operations::DiscoverPairedController().GetFilter()->Apply(c.device);
        EXPECT_EQ(answer.IsAvailable(), c.available);
        // An available answer carries no reason, which reads back as an empty string.
        EXPECT_EQ(std::string(answer.GetAttribute(ATTR_NAME_UNAVAILABLE_REASON).c_str()),
                  c.available ? "" : ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE);
    }
}

} // namespace
