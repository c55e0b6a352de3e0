/*
 * Exercises the reading of SSD wear data on simulated drives, both behind an other-family
 * controller and behind an array controller. The tests describe a drive in JSON, have it
 * discovered, perform the read and compare the attributes left on the device with an expected map.
 * They cover the wear estimate, the list of log pages, a failing log command, the pass-through
 * route and the filter. Loading a fleet and reenumerating set the simulator's state, so a test
 * discovers its drive first and only then injects faults or clears the request log.
 */
#include "tests/support/DiscoveryScene.h"

#include "operations/common/DriveVocabulary.h"
#include "operations/discovery/DiscoverNonPellisArrayController.h"
#include "operations/discovery/DiscoverNonPellisArrayPhysicalDrive.h"
#include "operations/discovery/DiscoverPhysicalDrive.h"
#include "operations/discovery/ReadPhysicalDriveInfo.h"
#include "operations/discovery/ReadSSDInfo.h"
#include "operations/discovery/SchemaHooks.h"

#include "platform/ostrel/include/ostrel_sim.h"
#include "schema/PhysicalDrive.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using namespace DiscoveryScene;

using Expected = std::map<std::string, std::string>;
constexpr const char *absent = "(absent)";
constexpr uint8_t kLogSense = 0x4D;
constexpr uint8_t kAtaPassThrough16 = 0x85;

Core::OperationReturn readSSD(const Core::DevicePtr &drive)
{
    return drive->Perform(Core::DeviceOperationPtr(new Operations::ReadSSDInfo()));
}

// The single drive of the other-family controller oc0, described by the keys, once discovered.
Core::DevicePtr otherFamilyDrive(const std::string &keys)
{
    // The text after the keys closes the drive, the drive list, the controller, the controller
    // list and the document, so the keys must be whole members without a trailing comma.
    loadFleet(R"({"otherControllers": [{"name": "oc0", "pci": {"bus": 5, "device": 0, "function": 0},
                  "drives": [{"name": "od0", )" +
              keys + "}]}]}");
    reenumerate()->Perform(Core::DeviceOperationPtr(new Operations::DiscoverNonPellisArrayController()));
    const Core::DevicePtr controller = *devicesOfType(ATTR_VALUE_TYPE_NON_PELLISARRAY_CONTROLLER).begin();
    controller->Perform(Core::DeviceOperationPtr(new Operations::DiscoverNonPellisArrayPhysicalDrive()));
    // A function that returns a value can't use the ASSERT macros, so a wrong child count is
    // recorded here without ending the test.
    EXPECT_EQ(childIds(controller).size(), 1u);
    return *controller->BeginChildren();
}

// Drive 3 of ctl0, described by the keys, discovered below the controller and read as discovery
// would.
Core::DevicePtr arrayControllerDrive(const std::string &keys)
{
    // Drives of this family name their transport with "interface", where the tests describe
    // other-family drives with "protocol".
    loadFleet(simctl001With(R"(, "gasGauge": true, "physicalDrives": [{"number": 3, "blocks": 1000, )" + keys + "}]"));
    Operations::InstallSchemaHooks();
    attachDiscovery();
    reenumerate();
    EXPECT_TRUE(
        firstController()->Perform(Core::DeviceOperationPtr(new Operations::DiscoverPhysicalDrive())).IsSuccess());
    const Core::DevicePtr drive = deviceWith(ATTR_VALUE_TYPE_PHYSICAL_DRIVE, ATTR_NAME_DEVICE_NUMBER, "3");
    EXPECT_NE(drive.get(), nullptr);
    // A drive that wasn't found is handed back as null after the failure is recorded, so the
    // caller has to assert on the pointer before using it.
    if (drive.get() != nullptr)
        EXPECT_TRUE(drive->Perform(Core::DeviceOperationPtr(new Operations::ReadPhysicalDriveInfo())).IsSuccess());
    return drive;
}

// Compares just the attributes named in the map, so a case may leave out those it doesn't care
// about. The value absent asserts that the drive lacks the attribute.
void expectAttributes(const Core::DevicePtr &drive, const Expected &expected)
{
    for (const auto &[name, value] : expected)
        EXPECT_EQ(attributeOrAbsent(drive, name.c_str()), value) << name;
}

TEST(ReadSSDInfo, EstimatesTheWearFromTheDrivesOwnLog)
{
    struct Case {
        const char *name;
        std::string wear;
        Expected expected;
    };
    // Endurance is given in hundredths of a percent, so 2500 is 25 percent. The remaining time
    // scales the hours so far by what is left over what is used: 1000 * 7500 / 2500 = 3000 hours,
    // or 125 days. In the second case 9700 * 300 / 9700 = 300 hours, or 12.5 days, cut to 12. Use
    // beyond 10000 leaves 0 days, although the utilization is still published as 105. With nothing
    // used the ratio would divide by zero, so the estimate and both warnings stay absent.
    const Case cases[] = {
        {"a quarter used after 1000 hours",
         R"("powerOnHours": 1000, "enduranceUsed": 2500)",
         {{ATTR_NAME_EXINFO_POWER_ON_HOURS, "1000"},
          {ATTR_NAME_EXINFO_SSD_UTILIZATION, "25.000000"},
          {ATTR_NAME_EXINFO_SSD_REMAINING_DAYS_UNTIL_WEAROUT, "125"},
          {ATTR_NAME_EXINFO_HAS_56DAY_WARNING, ATTR_VALUE_EXINFO_HAS_56DAY_WARNING_FALSE},
          {ATTR_NAME_EXINFO_HAS_UTILIZATION_WARNING, ATTR_VALUE_EXINFO_HAS_UTILIZATION_WARNING_NONE},
          {ATTR_NAME_EXINFO_LOG_FULL, ATTR_VALUE_EXINFO_LOG_FULL_FALSE}}},
        {"12.5 days left are published as 12",
         R"("powerOnHours": 9700, "enduranceUsed": 9700)",
         {{ATTR_NAME_EXINFO_SSD_UTILIZATION, "97.000000"},
          {ATTR_NAME_EXINFO_SSD_REMAINING_DAYS_UNTIL_WEAROUT, "12"},
          {ATTR_NAME_EXINFO_HAS_56DAY_WARNING, ATTR_VALUE_EXINFO_HAS_56DAY_WARNING_TRUE},
          {ATTR_NAME_EXINFO_HAS_UTILIZATION_WARNING, ATTR_VALUE_EXINFO_HAS_UTILIZATION_WARNING_5PERCENT}}},
        {"more than the rated endurance counts as all of it",
         R"("powerOnHours": 10, "enduranceUsed": 10500, "logFull": true)",
         {{ATTR_NAME_EXINFO_SSD_UTILIZATION, "105.000000"},
          {ATTR_NAME_EXINFO_SSD_REMAINING_DAYS_UNTIL_WEAROUT, "0"},
          {ATTR_NAME_EXINFO_HAS_56DAY_WARNING, ATTR_VALUE_EXINFO_HAS_56DAY_WARNING_TRUE},
          {ATTR_NAME_EXINFO_HAS_UTILIZATION_WARNING, ATTR_VALUE_EXINFO_HAS_UTILIZATION_WARNING_2PERCENT},
          {ATTR_NAME_EXINFO_LOG_FULL, ATTR_VALUE_EXINFO_LOG_FULL_TRUE}}},
        {"a new drive gives no estimate",
         R"("powerOnHours": 0, "enduranceUsed": 0)",
         {{ATTR_NAME_EXINFO_POWER_ON_HOURS, "0"},
          {ATTR_NAME_EXINFO_SSD_UTILIZATION, "0.000000"},
          {ATTR_NAME_EXINFO_SSD_REMAINING_DAYS_UNTIL_WEAROUT, absent},
          {ATTR_NAME_EXINFO_HAS_56DAY_WARNING, absent},
          {ATTR_NAME_EXINFO_HAS_UTILIZATION_WARNING, absent},
          {ATTR_NAME_EXINFO_LOG_FULL, ATTR_VALUE_EXINFO_LOG_FULL_FALSE}}},
    };
    // Both protocols must give the same figures from the same wear data, although they are read
    // from different logs.
    for (const char *protocol : {"SAS", "SATA"}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(protocol) + ": " + c.name);
            const Core::DevicePtr drive = otherFamilyDrive(std::string(R"("protocol": ")") + protocol +
                                                           R"(", "solidState": true, "wear": {)" + c.wear + "}");
            EXPECT_TRUE(readSSD(drive).IsSuccess());
            expectAttributes(drive, c.expected);
            EXPECT_EQ(attribute(drive, ATTR_NAME_EXINFO_SUPPORTED), ATTR_VALUE_EXINFO_SUPPORTED_TRUE);
        }
    }
}

TEST(ReadSSDInfo, ReadsTheLogsEachInterfaceKeeps)
{
    struct Case {
        const char *name;
        std::string keys;
        std::string logList;
        Expected expected;
    };
    // The list holds two hex digits and a blank per page, including a blank after the last one.
    // Without wear data only page 00 is listed and support is published as false, yet the read
    // succeeds. The power cycle count 4294967280 is 2^32 - 16, so passing it through a signed
    // 32-bit value would show -16. The SATA case sets the wearout trip too, to prove that it isn't
    // published for that protocol.
    const Case cases[] = {
        {"a SAS SSD lists its pages and gives the trip and the unsigned power cycles",
         R"("protocol": "SAS", "solidState": true,
            "wear": {"powerOnHours": 5, "enduranceUsed": 1, "wearoutTrip": true, "powerCycles": 4294967280})",
         "00 2f 36 ",
         {{ATTR_NAME_EXINFO_SUPPORTED, ATTR_VALUE_EXINFO_SUPPORTED_TRUE},
          {ATTR_NAME_EXINFO_HAS_SMART_TRIP_SSD_WEAROUT, ATTR_VALUE_EXINFO_HAS_SMART_TRIP_SSD_WEAROUT_TRUE},
          {ATTR_NAME_EXINFO_POWER_CYCLES, "4294967280"}}},
        {"a SAS SSD without the wear page",
         R"("protocol": "SAS", "solidState": true)",
         "00 ",
         {{ATTR_NAME_EXINFO_SUPPORTED, ATTR_VALUE_EXINFO_SUPPORTED_FALSE},
          {ATTR_NAME_EXINFO_POWER_ON_HOURS, absent},
          {ATTR_NAME_EXINFO_HAS_SMART_TRIP_SSD_WEAROUT, absent}}},
        {"a SATA SSD has no trip or power cycles",
         R"("protocol": "SATA", "solidState": true, "wear": {"powerOnHours": 5, "enduranceUsed": 1, "wearoutTrip": true})",
         "00 b6 ",
         {{ATTR_NAME_EXINFO_SUPPORTED, ATTR_VALUE_EXINFO_SUPPORTED_TRUE},
          {ATTR_NAME_EXINFO_HAS_SMART_TRIP_SSD_WEAROUT, absent},
          {ATTR_NAME_EXINFO_POWER_CYCLES, absent}}},
        {"a SATA SSD without the wear log",
         R"("protocol": "SATA", "solidState": true)",
         "00 ",
         {{ATTR_NAME_EXINFO_SUPPORTED, ATTR_VALUE_EXINFO_SUPPORTED_FALSE}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Core::DevicePtr drive = otherFamilyDrive(c.keys);
        EXPECT_TRUE(readSSD(drive).IsSuccess());
        EXPECT_EQ(privateText(drive, ATTR_NAME_EXINFO_SUPPORTED_LOG_PAGE_LIST), c.logList);
        expectAttributes(drive, c.expected);
    }
}

TEST(ReadSSDInfo, AFailedPageListPublishesNothingButStillSucceeds)
{
    // The drive does have wear data, so without the fault it would be published as supported. A
    // missing attribute therefore means that support couldn't be determined, which differs from
    // the false given by a drive that answers without a wear page.
    const Core::DevicePtr drive = otherFamilyDrive(R"("protocol": "SAS", "solidState": true,
        "wear": {"powerOnHours": 5, "enduranceUsed": 1})");
    OstrelSim::Fault fault;
    fault.match.device = "od0";
    fault.match.code = kLogSense;
    fault.scsiStatus = 2;
    fault.sense = {5, 0x24, 0};
    // The fault has to outlast the first LOG SENSE, or a repeated command could still fetch the
    // list.
    fault.times = OstrelSim::kAlways;
    OstrelSim::injectFault(fault);
    EXPECT_TRUE(readSSD(drive).IsSuccess());
    EXPECT_EQ(attributeOrAbsent(drive, ATTR_NAME_EXINFO_SUPPORTED), absent);
    EXPECT_EQ(attributeOrAbsent(drive, ATTR_NAME_EXINFO_POWER_ON_HOURS), absent);
}

TEST(ReadSSDInfo, ReadsTheSATALogOfAnArrayControllersDriveThroughThePassThrough)
{
    const Core::DevicePtr drive = arrayControllerDrive(
        R"("interface": "SATA", "solidState": true, "wear": {"powerOnHours": 1000, "enduranceUsed": 2500})");
    ASSERT_NE(drive.get(), nullptr);
    // The read relies on the interface attribute that discovery left on the drive, so a wrong
    // value here would make the later checks meaningless.
    ASSERT_EQ(attribute(drive, ATTR_NAME_INTERFACE), ATTR_VALUE_INTERFACE_SATA_SSD);
    // Discovery may have sent pass-through commands of its own; clearing the log keeps them out of
    // the count below.
    OstrelSim::clearRequestLog();
    EXPECT_TRUE(readSSD(drive).IsSuccess());
    EXPECT_EQ(privateText(drive, ATTR_NAME_EXINFO_SUPPORTED_LOG_PAGE_LIST), "00 b6 ");
    expectAttributes(drive, {{ATTR_NAME_EXINFO_SUPPORTED, ATTR_VALUE_EXINFO_SUPPORTED_TRUE},
                             {ATTR_NAME_EXINFO_SSD_REMAINING_DAYS_UNTIL_WEAROUT, "125"}});
    // Each comparison adds 0 or 1, so the sum is the number of ATA pass-through commands. Exactly
    // two are allowed for the whole read, which catches both a skipped log and a needless repeat.
    int passThroughs = 0;
    for (const OstrelSim::LogEntry &entry : OstrelSim::requestLog())
        passThroughs += entry.opcode == kAtaPassThrough16;
    EXPECT_EQ(passThroughs, 2);
}

TEST(ReadSSDInfo, IsOfferedOnlyWhereTheInterfaceSaysSSD)
{
    struct Case {
        const char *interface;
        bool available;
    };
    const Case cases[] = {
        {ATTR_VALUE_INTERFACE_SAS_SSD, true},
        {ATTR_VALUE_INTERFACE_SATA_SSD, true},
        {ATTR_VALUE_INTERFACE_SAS, false},
        {ATTR_VALUE_INTERFACE_SATA, false},
        {nullptr, false},
    };
    // The filter is asked about a bare drive object with an empty device record, so no fleet or
    // discovery is needed and the interface attribute is the only thing that changes between
    // cases.
    const Core::DevicePtr drive(new Schema::PhysicalDrive(OstrelDeviceRecord{}, 3, 0));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.interface == nullptr ? "no interface" : c.interface);
        // One drive serves all the cases. Without the removal, the last case would still carry the
        // SATA interface of the case before it instead of having none.
        drive->RemoveAttribute(ATTR_NAME_INTERFACE);
        if (c.interface != nullptr)
            drive->SetAttribute(Core::Attribute(ATTR_NAME_INTERFACE, c.interface));
        const Core::FilterReturn answer = Operations::ReadSSDInfo().GetFilter()->Apply(drive);
        EXPECT_EQ(answer.IsAvailable(), c.available);
        if (!c.available)
            EXPECT_STREQ(answer.GetAttribute(ATTR_NAME_UNAVAILABLE_REASON).c_str(),
                         ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE);
    }
}

} // namespace
