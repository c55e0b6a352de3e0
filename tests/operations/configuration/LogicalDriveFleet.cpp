/*
 * Builds JSON descriptions of a simulated controller's drives, loads them into the simulator and
 * reads back what discovery made of them. The text builders nest: drive entries go into fleetOf,
 * whose result goes to discoveredArray or loadedArray. discoveredArray attaches the discovery
 * operations first, while loadedArray expects that to be done. The remaining helpers look into the
 * device tree or the simulator's request log, so they are of use after a fleet was loaded.
 */
#include "tests/operations/configuration/LogicalDriveFleet.h"

#include "tests/support/DiscoveryScene.h"

#include "operations/common/LogicalDriveVocabulary.h"
#include "operations/discovery/ReadArrayInfo.h"
#include "operations/discovery/ReadLogicalDriveInfo.h"
#include "operations/discovery/SchemaHooks.h"
#include "platform/ostrel/include/ostrel.h"

namespace LogicalDriveFleet {

using namespace DiscoveryScene;

// The extra text lands between the drive list and the layout, so it must be empty or begin with a
// comma. The offset is counted on each physical drive, while the block count is for the whole
// logical drive.
std::string logicalDrive(int number, const char *drives, int faultTolerance, uint64_t offset, int cylinders,
                         const std::string &extra)
{
    const uint64_t blocks = 8160ull * cylinders;
    return R"({"number": )" + std::to_string(number) + R"(, "blocks": )" + std::to_string(blocks) +
           R"(, "faultTolerance": )" + std::to_string(faultTolerance) + R"(, "drives": )" + drives + extra +
           R"(, "layout": {"stripeSize": 16, "dataOffset": )" + std::to_string(offset) +
           R"(, "heads": 255, "sectors": 32, "cylinders": )" + std::to_string(cylinders) + "}}";
}

std::string physicalDrives(int count)
{
    std::string drives;
    for (int n = 0; n < count; ++n)
        drives += (n == 0 ? "" : ", ") + std::string(R"({"number": )") + std::to_string(n) + R"(, "blocks": 1000000})";
    return drives;
}

std::string raid5Drives(int count)
{
    std::string drives;
    // One cylinder is 8,160 data blocks. RAID 5 on three drives spreads them over two drives'
    // worth of space, so each drive gives 4,080 and logical drive n starts at 4,080 * n.
    for (int n = 0; n < count; ++n)
        drives += (n == 0 ? "" : ", ") + logicalDrive(n, "[0, 1, 2]", 3, 4080ull * n);
    return drives;
}

std::string fleetOf(const std::string &logicalDrives, int driveCount, const std::string &controllerKeys)
{
    return simctl001With(R"(, "logicalDrives": [)" + logicalDrives + R"(], "physicalDrives": [)" +
                         physicalDrives(driveCount) + "]" + controllerKeys);
}

void readEverything()
{
    for (const Core::DevicePtr &array : devicesOfType(ATTR_VALUE_TYPE_ARRAY))
        array->Perform(Core::DeviceOperationPtr(new Operations::ReadArrayInfo()));
    for (const Core::DevicePtr &drive : devicesOfType(ATTR_VALUE_TYPE_LOGICAL_DRIVE))
        drive->Perform(Core::DeviceOperationPtr(new Operations::ReadLogicalDriveInfo()));
}

Core::DevicePtr discoveredArray(const std::string &fleet)
{
    attachArraysAndLogicalDrives();
    return loadedArray(fleet);
}

Core::DevicePtr loadedArray(const std::string &fleet)
{
    Operations::InstallSchemaHooks();
    // The hooks go in before the enumeration, and the reads come after it because they run on the
    // devices it put in the tree.
    loadFleet(fleet);
    reenumerate();
    readEverything();
    const Core::DeviceList arrays = devicesOfType(ATTR_VALUE_TYPE_ARRAY);
    return arrays.empty() ? Core::DevicePtr() : *arrays.begin();
}

Core::DevicePtr logicalDriveDevice(int number)
{
    return deviceWith(ATTR_VALUE_TYPE_LOGICAL_DRIVE, ATTR_NAME_DRIVE_NUMBER, std::to_string(number));
}

std::string logicalDriveAttribute(int number, const char *name)
{
    const Core::DevicePtr drive = logicalDriveDevice(number);
    return drive.get() != nullptr ? attribute(drive, name) : "(no drive)";
}

std::vector<std::string> logicalDriveCommands(const std::string &controller)
{
    std::vector<std::string> sent;
    for (const OstrelSim::LogEntry &entry : OstrelSim::requestLog()) {
        if (entry.device != controller || entry.function != OstrelSim::Function::ControlObject ||
            entry.code != OSTREL_CONTROL_BMIC)
            continue;
        for (uint8_t opcode : {kSenseConfiguration, kSetConfiguration, kSenseStatus, kChangeConfiguration}) {
            if (entry.opcode == opcode)
                sent.push_back(command(opcode, entry.bmicIndex));
        }
    }
    return sent;
}

std::string command(uint8_t opcode, int drive)
{
    // to_string gives the opcode in decimal: kSetConfiguration on drive 2 is "81:2", not "51:2".
    return std::to_string(opcode) + ":" + std::to_string(drive);
}

} // namespace LogicalDriveFleet
