#include "tests/operations/configuration/ControllerConfiguration.h"
#include "tests/operations/configuration/ControllerDefaultStandIns.h"

#include "tests/operations/configuration/ConfigurationScene.h"
#include "tests/support/DiscoveryScene.h"

#include "commands/FieldMaps.h"
#include "commands/LogicalDriveCommand.h"
#include "commands/ReadCommandTraits.h"
#include "core/Vocabulary.h"
#include "operations/common/DriveVocabulary.h"
#include "operations/common/ArrayInfoVocabulary.h"
#include "operations/common/LogicalDriveVocabulary.h"
#include "platform/ostrel/include/ostrel.h"
#include "platform/ostrel/include/ostrel_sim.h"
#include "schema/Array.h"
#include "schema/LogicalDrive.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

namespace ControllerConfiguration {
namespace {

using DiscoveryScene::attributeOrAbsent;

// Lists the set bits in ascending order, so equal maps give equal text: bits 0, 2 and 5 give "[0 2
// 5]", and an empty map gives "[]".
std::string positions(const DriveMap &map)
{
    std::string text;
    for (uint32_t bit = 0; bit < map.BitCount(); ++bit)
        if (map.IsSet(bit))
            text += (text.empty() ? "" : " ") + std::to_string(bit);
    return "[" + text + "]";
}

// The drives and spares that the controller's configuration of the logical drive names.
std::string configuredDrives(Schema::Array &array, unsigned short number)
{
    SenseLogicalDriveCommand<SenseLogicalDriveConfigurationTrait> sense(number, 0, 0);
    // A failed sense becomes part of the text instead of ending the test, so it shows up as a
    // difference when two configurations are compared.
    if (!sense.execute(array))
        return "(not sensed)";
    // Both maps are decoded from the one payload, so the drives and the spares come from the same
    // answer.
    return positions(DriveAssignmentMap(array, sense.payload())) + " spares " +
           positions(SpareAssignmentMap(array, sense.payload()));
}

} // namespace

std::string configuration()
{
    // Keyed by number, so the lines come out in number order whatever order the tree lists the
    // devices in. Should two devices share a number, only the later one keeps its line.
    std::map<int, std::string> drives;
    for (const Core::DevicePtr &device : DiscoveryScene::devicesOfType(ATTR_VALUE_TYPE_LOGICAL_DRIVE)) {
        auto *drive = dynamic_cast<Schema::LogicalDrive *>(device.get());
        auto *array = dynamic_cast<Schema::Array *>(device->GetParent().get());
        // A logical drive whose parent is not an array has no drive map to print and is left out.
        if (drive == nullptr || array == nullptr)
            continue;
        const unsigned short number = drive->GetDriveNumber();
        drives[number] = "ld " + std::to_string(number) + " " + attributeOrAbsent(device, ATTR_NAME_RAID) + " offset " +
                         attributeOrAbsent(device, ATTR_NAME_DATA_OFFSET) + " blocks " +
                         attributeOrAbsent(device, ATTR_NAME_USEABLE_BLOCKS) + " per drive " +
                         attributeOrAbsent(device, ATTR_NAME_BLOCKS_PER_DRIVE) + " " +
                         attributeOrAbsent(device, ATTR_NAME_STATUS) + " " +
                         attributeOrAbsent(device, ATTR_NAME_ARRAY_ACCELERATOR) + ", array on " +
                         positions(array->GetDataDrives()) + ", configured on " + configuredDrives(*array, number);
    }
    std::string text;
    for (const auto &[number, line] : drives)
        text += line + "\n";
    // An array made of unassigned drives holds no logical drive until one is created on it.
    for (const Core::DevicePtr &device : DiscoveryScene::devicesOfType(ATTR_VALUE_TYPE_ARRAY)) {
        auto *array = dynamic_cast<Schema::Array *>(device.get());
        // These lines follow the order of the device list and are not sorted, so a different order
        // of empty arrays makes the text differ.
        if (array != nullptr && array->BeginChildren() == array->EndChildren())
            text += "array " + attributeOrAbsent(device, ATTR_NAME_ARRAY_NUMBER) + " on " +
                    positions(array->GetDataDrives()) + " without logical drives\n";
    }
    return text;
}

std::vector<std::string> writesSent()
{
    constexpr uint32_t kLogicalDrivesChanged = 0x6002;
    constexpr uint8_t kRescan = 0x02;
    std::vector<std::string> writes;
    for (const std::string &setting : ControllerDefaultStandIns::performed())
        writes.push_back("default " + setting);
    for (const OstrelSim::LogEntry &entry : OstrelSim::requestLog()) {
        if (entry.function == OstrelSim::Function::SetObjectInfo && entry.code == kLogicalDrivesChanged)
            writes.push_back("logical drives changed");
        // A SetObjectInfo entry with any other code also ends here, unreported.
        if (entry.function != OstrelSim::Function::ControlObject || entry.direction == 1)
            continue;
        // The rescan opcode is left out only among the SCSI requests; a BMIC request with the same
        // opcode number is still listed. Opcodes are printed in decimal, so 0x2A reads as 42.
        if (entry.code == OSTREL_CONTROL_BMIC)
            writes.push_back("BMIC " + std::to_string(entry.opcode) + " index " + std::to_string(entry.bmicIndex));
        else if (entry.opcode != kRescan)
            writes.push_back("SCSI " + std::to_string(entry.opcode));
    }
    return writes;
}

std::set<std::string> logicalDriveNumbers()
{
    // The numbers are kept as text, so "10" sorts before "2". That does not matter to the check
    // below, which only asks whether a number is contained.
    std::set<std::string> numbers;
    for (const Core::DevicePtr &device : DiscoveryScene::devicesOfType(ATTR_VALUE_TYPE_LOGICAL_DRIVE))
        numbers.insert(DiscoveryScene::attribute(device, ATTR_NAME_DRIVE_NUMBER));
    return numbers;
}

void expectNothingDoneThenTheWholeJob(const WriteOutcome &partial, const WriteOutcome &whole)
{
    using ConfigurationScene::text;
    EXPECT_EQ(partial.writes, std::vector<std::string>{});
    // The reference is the state before the write in the whole run, not partial.before.
    EXPECT_EQ(partial.after, whole.before);
    // The numbers of the drives a write made, separated by ", ".
    std::istringstream named(partial.result.HasAttribute(ATTR_NAME_DRIVE_NUMBER)
                                 ? text(partial.result, ATTR_NAME_DRIVE_NUMBER)
                                 : std::string());
    // Skipping white space before each read removes the blank after a comma: "3, 4" yields "3" and
    // then "4". With the attribute absent the stream is empty and the loop does not run.
    for (std::string number; std::getline(named >> std::ws, number, ',');)
        EXPECT_FALSE(whole.numbersBefore.contains(number)) << "names drive " << number << " as made";
    EXPECT_EQ(partial.afterAgain, whole.after) << "performed again on the tree read whole";
}

} // namespace ControllerConfiguration
