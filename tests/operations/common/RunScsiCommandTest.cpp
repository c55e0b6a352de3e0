/*
 * Sends a command to an enclosure processor through the simulator and checks both what reaches the
 * wire and what the result records. The fixture loads one controller with one processor, discovers
 * it and builds the processor under test from the controller's handle and a fixed address. Each
 * case injects its fault, runs the command once and compares the complete attribute set and the
 * request log. Faults and log are shared simulator state, so they are cleared before each case.
 */
#include "tests/support/DiscoveryScene.h"

#include "operations/common/RunScsiCommand.h"

#include "core/OperationReturn.h"
#include "core/Vocabulary.h"
#include "schema/ArrayController.h"
#include "schema/SEP.h"
#include "schema/Vocabulary.h"
#include "transport/TestUnitReady.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace DiscoveryScene;
using Attributes = std::map<std::string, std::string>;

// Must equal the processor's name in the fleet loaded by SetUp, or the injected faults will match
// nothing.
constexpr char sepName[] = "ctl0/sep0";
// Device number 5 behind the controller, as its report of physical LUNs gives the address.
constexpr std::array<uint8_t, 8> sepAddress = {0, 0, 0, 0, 0, 0, 5, 0x41};

// Copies the attributes into a map, so a comparison covers the whole set and an unexpected extra
// attribute fails as well.
Attributes attributesOf(const Core::OperationReturn &result)
{
    Attributes attributes;
    for (auto it = result.BeginAttributes(); it != result.EndAttributes(); ++it)
        attributes[(*it).first.c_str()] = (*it).second.toString().c_str();
    return attributes;
}

// Limits a fault to pass-through requests for this one processor; other traffic is left alone.
OstrelSim::Match toTheSEP()
{
    OstrelSim::Match match;
    match.device = sepName;
    match.controlCode = OSTREL_CONTROL_PASSTHRU;
    return match;
}

// SCSI status 2 is CHECK CONDITION, the status that tells the initiator to look at the sense data.
void checkCondition(OstrelSim::Sense sense)
{
    OstrelSim::Fault fault;
    fault.match = toTheSEP();
    fault.scsiStatus = 2;
    fault.sense = sense;
    OstrelSim::injectFault(fault);
}

// Keeps only control-object calls, so other simulator functions in the log do not disturb the
// request count.
std::vector<OstrelSim::LogEntry> controlRequests()
{
    std::vector<OstrelSim::LogEntry> requests;
    for (const OstrelSim::LogEntry &entry : OstrelSim::requestLog()) {
        if (entry.function == OstrelSim::Function::ControlObject)
            requests.push_back(entry);
    }
    return requests;
}

// One SAS controller with one enclosure processor of its own, discovered; the processor under
// test is built from the controller's handle and the processor's address, as SEP discovery builds
// it.
class RunScsiCommandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure inside a helper returns only from that helper; the wrapper makes it stop
        // SetUp too.
        ASSERT_NO_FATAL_FAILURE(loadFleet(R"({"controllers": [{"name": "ctl0", "board": "KOLVISH",
            "pci": {"bus": 3, "device": 0, "function": 0}, "serialNumber": "SIMCTL001",
            "seps": [{"name": "ctl0/sep0", "number": 5, "productId": "Qev26"}]}]})"));
        attachDiscovery();
        reenumerate();
        const Core::DeviceList controllers = devicesOfType(ATTR_VALUE_TYPE_ARRAY_CONTROLLER);
        ASSERT_EQ(controllers.size(), 1u);
        auto *controller = dynamic_cast<Schema::ArrayController *>(controllers.begin()->get());
        ASSERT_NE(controller, nullptr);
        OSTREL_PASSTHRU_TARGET target{};
        // The qualified call picks the handle of the controller's SCSI side.
        target.handle = controller->ConcreteSCSIDevice::getHandle();
        std::copy(sepAddress.begin(), sepAddress.end(), target.address);
        sep_ = Common::shared_ptr<Schema::SEP>(new Schema::SEP(target));
        // Drops the requests made by discovery, so the tests count only their own.
        OstrelSim::clearRequestLog();
    }

    Common::shared_ptr<Schema::SEP> sep_;
};

TEST_F(RunScsiCommandTest, SendsOnceToTheProcessorAndPublishesAFailedOutcome)
{
    struct Case {
        const char *name;
        std::function<void()> scene;
        bool returned;
        Attributes attributes;
    };
    // How each outcome reads is the command layer's; these show the processor's path to it.
    const Case cases[] = {
        {"success leaves the result untouched", [] {}, true, {{ATTR_NAME_STATUS, ATTR_VALUE_STATUS_SUCCESS}}},
        {"library error",
         [] {
             OstrelSim::Fault fault;
             fault.match = toTheSEP();
             fault.libraryStatus = 0x80000004;
             OstrelSim::injectFault(fault);
         },
         false,
         {{ATTR_NAME_LOW_LEVEL_STATUS, "-2147483644"}, {ATTR_NAME_STATUS, "ATTR_VALUE_STATUS_COMMUNICATION_ERROR"}}},
        {"check condition that a status row names",
         [] {
             // The row gives 0xFFFF for the command status and 0xFF for the ASCQ, yet it applies
             // to an outcome with 1 and 0: both values accept anything. ASC 0x2C appears as "44".
             SCSIStatus::addStatusRow(0xFFFF, 2, 5, 0x2C, 0xFF, "ATTR_VALUE_STATUS_DEVICE_FLASH_ERROR");
             checkCondition({5, 0x2C, 0, 7});
         },
         false,
         {{ATTR_NAME_SCSI_COMMAND_STATUS, "1"},
          {ATTR_NAME_SCSI_STATUS, "2"},
          {ATTR_NAME_SCSI_SENSE_KEY, "5"},
          {ATTR_NAME_SCSI_ASC, "44"},
          {ATTR_NAME_SCSI_ASCQ, "0"},
          {ATTR_NAME_STATUS, "ATTR_VALUE_STATUS_DEVICE_FLASH_ERROR"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OstrelSim::clearFaults();
        OstrelSim::clearRequestLog();
        // Runs after the clearing, which would otherwise remove the fault it injects.
        c.scene();
        Core::OperationReturn result;
        TestUnitReady command;

        EXPECT_EQ(Operations::runScsiCommand(command, sep_.get(), result), c.returned);
        EXPECT_EQ(attributesOf(result), c.attributes);
        const std::vector<OstrelSim::LogEntry> sent = controlRequests();
        // Must hold before the first entry is read below.
        ASSERT_EQ(sent.size(), 1u) << "one attempt, no retry";
        EXPECT_EQ(sent[0].code, OSTREL_CONTROL_PASSTHRU) << "through the processor's pass-through";
        EXPECT_EQ(sent[0].address, sepAddress);
    }
}

TEST_F(RunScsiCommandTest, SendsNothingOnceTheResultHoldsAFailureOrThereIsNoProcessor)
{
    Core::OperationReturn failed{Common::string(ATTR_VALUE_STATUS_FAILURE)};
    TestUnitReady command;
    // The earlier failure stays as it was, and true here means only that this command added no
    // failure.
    EXPECT_TRUE(Operations::runScsiCommand(command, sep_.get(), failed)) << "a skipped command reads as gone well";
    EXPECT_EQ(attributesOf(failed), (Attributes{{ATTR_NAME_STATUS, ATTR_VALUE_STATUS_FAILURE}}));

    Core::OperationReturn result;
    // The cast gives the null pointer its processor type. Unlike a skipped command, a missing
    // processor returns false and puts a failure status into a result that was still good.
    EXPECT_FALSE(Operations::runScsiCommand(command, static_cast<Schema::SEP *>(nullptr), result));
    EXPECT_EQ(attributesOf(result), (Attributes{{ATTR_NAME_STATUS, ATTR_VALUE_STATUS_FAILURE}}));
    // The log was last cleared in SetUp, so this covers both calls above.
    EXPECT_TRUE(controlRequests().empty());
}

} // namespace
