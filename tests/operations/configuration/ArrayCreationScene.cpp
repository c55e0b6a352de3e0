#include "tests/operations/configuration/ArrayCreationScene.h"

#include "tests/support/CapabilityText.h"
#include "tests/support/DiscoveryScene.h"

#include "operations/common/OperationVocabulary.h"
#include "operations/common/StorageVocabulary.h"
#include "operations/configuration/Vocabulary.h"
#include "operations/configuration/WriteAutoConfigureStorage.h"
#include "operations/configuration/WriteConfigureUnassignedPhysicalDrive.h"
#include "operations/configuration/WriteConfigureUnusedSpace.h"
#include "operations/configuration/WriteCreateArray.h"
#include "operations/configuration/WriteCreateLogicalDrive.h"
#include "operations/configuration/WriteManageSpareDrive.h"
#include "operations/discovery/DiscoverPhysicalDrive.h"
#include "operations/discovery/ReadArrayInfo.h"
#include "operations/discovery/ReadLogicalDriveInfo.h"
#include "operations/discovery/ReadPhysicalDriveInfo.h"
#include "operations/discovery/SchemaHooks.h"

#include "core/DeviceOperation.h"
#include "core/DeviceOperationCreator.h"
#include "core/DeviceOperationRegistry.h"
#include "core/OperationRegistration.h"
#include "core/Vocabulary.h"
#include "platform/ostrel/include/ostrel_sim.h"
#include "schema/Array.h"
#include "schema/ArrayController.h"
#include "schema/HostBusAdapter.h"
#include "schema/LogicalDrive.h"
#include "schema/ModRoot.h"
#include "schema/PhysicalDrive.h"

#include <algorithm>
#include <functional>
#include <map>

namespace ArrayCreationScene {
namespace {

using namespace DiscoveryScene;

template <class Operation>
void offer(const char *type, const char *name)
{
    Core::registerOperationCreator(type, new DeviceOperationCreator<Operation>());
    Core::attachOperation(type, name);
}

// Carries the name and kind of the configure unused space operation, so that code looking for that
// operation among an array's operations finds this one instead. Tests steer and observe it through
// unusedSpaceAnswers and unusedSpaceRequests.
class UnusedSpaceStandIn : public Core::DeviceOperation {
public:
    UnusedSpaceStandIn() : Core::DeviceOperation(7) {}
    Common::string GetName() override { return OPERATION_WRITE_CONFIGURE_UNUSED_SPACE; }
    int GetKind() override { return KIND_WRITE; }
    Core::OperationReturn Visit(Core::Device *device) override
    {
        const std::string number = device->GetAttribute(ATTR_NAME_ARRAY_NUMBER).c_str();
        std::string given = "array " + number;
        for (ArgumentList::const_iterator argument = BeginArguments(); argument != EndArguments(); ++argument)
            given +=
                std::string(" ") + argument->second.first.c_str() + "=" + argument->second.second.toString().c_str();
        // Noted before the answer is chosen, so refused requests are on record too.
        unusedSpaceRequests().push_back(given);
        const std::size_t index = std::stoul(number);
        const std::vector<std::string> &answers = unusedSpaceAnswers();
        // The answers are indexed by array number, not by order of request. With two answers,
        // array 1 gets the second and array 2, past the end, succeeds.
        if (index < answers.size() && answers[index] != ATTR_VALUE_STATUS_SUCCESS)
            return Core::OperationReturn(Common::string(answers[index].c_str()));
        // A success stands for the space filled: the operation itself fills it.
        const Core::DeviceOperationPtr fill(new Operations::WriteConfigureUnusedSpace());
        // Only the RAID level is handed on; other arguments are noted above but do not reach the
        // operation.
        fill->AddArgument(ACTION_ABSOLUTE, ATTR_NAME_RAID, Core::AttributeValue(GetArgument(ATTR_NAME_RAID)));
        return device->GetSharedThis()->Perform(fill);
    }
};

// The list belongs to the type T and is static, so clearing it affects every device of that type
// in the process.
template <class T>
void clearList()
{
    DeviceOperationRegistry<T>::GetOperationList()->clear();
}

} // namespace

std::string physicalDrives(const std::vector<Drive> &drives)
{
    std::string json;
    for (const Drive &drive : drives) {
        const std::string interface = drive.interface;
        // An interface made of digits alone is written as a bare JSON number, another as a quoted
        // string: "9" becomes 9, while "SAS" keeps its quotes.
        const bool code = interface.find_first_not_of("0123456789") == std::string::npos;
        json += std::string(json.empty() ? "" : ", ") + R"({"number": )" + std::to_string(drive.number) +
                R"(, "interface": )" + (code ? interface : '"' + interface + '"') + R"(, "blocks": )" +
                std::to_string(drive.blocks) + (drive.solidState ? R"(, "solidState": true})" : "}");
    }
    return json;
}

std::vector<Drive> equalDrives(int count, uint64_t blocks)
{
    std::vector<Drive> drives;
    for (int number = 0; number < count; ++number)
        drives.push_back({number, "SAS", blocks});
    return drives;
}

// The logical drives go between the brackets as ready-made JSON objects separated by commas; the
// default leaves an empty list.
std::string fleetWith(const std::vector<Drive> &drives, const std::string &logicalDrives,
                      const std::string &controllerKeys)
{
    return simctl001With(R"(, "logicalDrives": [)" + logicalDrives + R"(], "physicalDrives": [)" +
                         physicalDrives(drives) + "]" + controllerKeys);
}

std::vector<std::string> &unusedSpaceRequests()
{
    static std::vector<std::string> asked;
    return asked;
}

// Fill this after discover, which empties it; answers given earlier are lost.
std::vector<std::string> &unusedSpaceAnswers()
{
    static std::vector<std::string> answers;
    return answers;
}

void discover(const std::string &fleet, bool unusedSpaceStandIn)
{
    unusedSpaceRequests().clear();
    unusedSpaceAnswers().clear();
    Operations::InstallSchemaHooks();
    attachArraysAndLogicalDrives();
    // Ties the physical drive type to its operation list, ahead of the offer below that attaches
    // to that type.
    Core::registerTypeRegistry(ATTR_VALUE_TYPE_PHYSICAL_DRIVE,
                               DeviceOperationRegistry<Schema::PhysicalDrive>::GetOperationList());
    offer<Operations::DiscoverPhysicalDrive>(ATTR_VALUE_TYPE_ARRAY_CONTROLLER, OPERATION_DISCOVER_PHYSICAL_DRIVES);
    offer<Operations::ReadPhysicalDriveInfo>(ATTR_VALUE_TYPE_PHYSICAL_DRIVE, OPERATION_READ_PHYSICAL_DRIVE_INFO);
    offer<Operations::ReadArrayInfo>(ATTR_VALUE_TYPE_ARRAY, OPERATION_READ_ARRAY_INFO);
    offer<Operations::ReadLogicalDriveInfo>(ATTR_VALUE_TYPE_LOGICAL_DRIVE, OPERATION_READ_LOGICAL_DRIVE_INFO);
    offer<Operations::WriteAutoConfigureStorage>(ATTR_VALUE_TYPE_ARRAY_CONTROLLER,
                                                 OPERATION_WRITE_AUTO_CONFIGURE_STORAGE);
    offer<Operations::WriteConfigureUnassignedPhysicalDrive>(ATTR_VALUE_TYPE_ARRAY_CONTROLLER,
                                                             OPERATION_WRITE_CONFIGURE_UNASSIGNED_PHYSICAL_DRIVE);
    offer<Operations::WriteCreateArray>(ATTR_VALUE_TYPE_ARRAY_CONTROLLER, OPERATION_WRITE_CREATE_ARRAY);
    if (unusedSpaceStandIn)
        DeviceOperationRegistry<Schema::Array>::GetOperationList()->push_back(
            Core::DeviceOperationPtr(new UnusedSpaceStandIn()));
    else
        offer<Operations::WriteConfigureUnusedSpace>(ATTR_VALUE_TYPE_ARRAY, OPERATION_WRITE_CONFIGURE_UNUSED_SPACE);
    offer<Operations::WriteCreateLogicalDrive>(ATTR_VALUE_TYPE_ARRAY, OPERATION_WRITE_CREATE_LOGICAL_DRIVE);
    offer<Operations::WriteManageSpareDrive>(ATTR_VALUE_TYPE_ARRAY, OPERATION_WRITE_MANAGE_SPARE_DRIVE);
    loadFleet(fleet);
    reenumerate();
    // Comes last, so that the log a test reads holds its own requests and none from the
    // enumeration.
    OstrelSim::clearRequestLog();
}

// Must cover each type that discover attaches operations to; a list left out would hold its
// operations twice after the next discover.
void detach()
{
    clearList<Schema::ModRoot>();
    clearList<Schema::HostBusAdapter>();
    clearList<Schema::ArrayController>();
    clearList<Schema::Array>();
    clearList<Schema::LogicalDrive>();
    clearList<Schema::PhysicalDrive>();
}

Core::DevicePtr controller()
{
    return firstController();
}

std::string driveId(int number)
{
    const Core::DevicePtr drive =
        deviceWith(ATTR_VALUE_TYPE_PHYSICAL_DRIVE, ATTR_NAME_DEVICE_NUMBER, std::to_string(number));
    // A missing drive gives a readable text instead of a null dereference, so the test fails on a
    // comparison that says why.
    return drive.get() != nullptr ? attribute(drive, ATTR_NAME_UNIQUE_ID) : "(no drive)";
}

namespace {

// Lists the set bits in rising order: bits 0 and 2 give "0 2", and an empty map gives an empty
// string.
std::string bitsOf(const PhysicalDriveMap &map)
{
    std::string numbers;
    for (uint32_t bit = 0; bit < map.BitCount(); ++bit)
        if (map.IsSet(bit))
            numbers += (numbers.empty() ? "" : " ") + std::to_string(bit);
    return numbers;
}

std::vector<std::string> arrayMaps(bool spares)
{
    // Keyed by number so that the order does not depend on the tree, and array 10 follows array 2.
    std::map<int, std::string> byNumber;
    for (const Core::DevicePtr &device : devicesOfType(ATTR_VALUE_TYPE_ARRAY)) {
        auto &array = dynamic_cast<Schema::Array &>(*device);
        byNumber[std::stoi(attribute(device, ATTR_NAME_ARRAY_NUMBER))] =
            bitsOf(spares ? array.GetSpareDrives() : array.GetDataDrives());
    }
    std::vector<std::string> arrays;
    // The numbers are dropped here, so a position is a rank: arrays 0 and 2 alone come out at
    // positions 0 and 1.
    for (const auto &[number, drives] : byNumber)
        arrays.push_back(drives);
    return arrays;
}

} // namespace

std::vector<std::string> arrayDrives()
{
    return arrayMaps(false);
}

std::vector<std::string> arraySpares()
{
    return arrayMaps(true);
}

void Test::discover(const std::vector<Drive> &drives, const std::string &logicalDrives,
                    const std::string &controllerKeys, bool unusedSpaceStandIn)
{
    // Done first as well as at teardown, so that one test can call discover several times.
    detach();
    // Qualified because the member of the same name hides the namespace's function.
    ArrayCreationScene::discover(fleetWith(drives, logicalDrives, controllerKeys), unusedSpaceStandIn);
    controller_ = controller();
    // A failure here leaves only this function; the calling test continues, with a null
    // controller_.
    ASSERT_NE(controller_.get(), nullptr);
}

std::string described(const Core::CapabilityPtr &capability)
{
    std::string text;
    for (const std::string &line : describeCapability(capability))
        text += (text.empty() ? "" : " | ") + line;
    // Higher numbers first: the id of drive 1 begins the id of drive 10.
    std::map<int, std::string, std::greater<>> ids;
    for (const Core::DevicePtr &drive : devicesOfType(ATTR_VALUE_TYPE_PHYSICAL_DRIVE))
        ids[std::stoi(attribute(drive, ATTR_NAME_DEVICE_NUMBER))] = attribute(drive, ATTR_NAME_UNIQUE_ID);
    // Each id is replaced wherever it occurs, and the search goes on from the replacement, so a
    // drive listed twice is shortened twice.
    for (const auto &[number, id] : ids)
        for (std::size_t at = text.find(id); at != std::string::npos; at = text.find(id, at))
            text.replace(at, id.size(), "pd" + std::to_string(number));
    return text;
}

std::string drivesOfType(const char *driveType)
{
    std::vector<int> numbers;
    for (const Core::DevicePtr &drive : devicesOfType(ATTR_VALUE_TYPE_PHYSICAL_DRIVE))
        if (drive->HasAttributeValue(ATTR_NAME_DRIVE_TYPE, driveType))
            numbers.push_back(std::stoi(attribute(drive, ATTR_NAME_DEVICE_NUMBER)));
    // Sorted as numbers before they become text, so 10 comes after 9.
    std::sort(numbers.begin(), numbers.end());
    std::string text;
    for (int number : numbers)
        text += (text.empty() ? "" : " ") + std::to_string(number);
    return text;
}

} // namespace ArrayCreationScene
