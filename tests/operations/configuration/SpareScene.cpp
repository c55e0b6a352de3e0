/*
 * Sets up and reads back arrays with spares for the configuration tests. arrayWithDrives attaches
 * the discovery and read operations, loads a fleet and clears the request log; the lookups then
 * find physical drives in the resulting tree by number or id and answer with text that fits into a
 * failure message. Other helpers alter the tree directly, which changes nothing on the simulated
 * controller.
 */
#include "tests/operations/configuration/SpareScene.h"

#include "tests/operations/configuration/ConfigurationScene.h"
#include "tests/operations/configuration/LogicalDriveFleet.h"
#include "tests/support/DiscoveryScene.h"

#include "core/DeviceOperationCreator.h"
#include "core/DeviceOperationRegistry.h"
#include "core/OperationRegistration.h"
#include "operations/common/ControllerVocabulary.h"
#include "operations/common/OperationVocabulary.h"
#include "operations/discovery/DiscoverPhysicalDrive.h"
#include "operations/discovery/ReadArrayInfo.h"
#include "operations/discovery/ReadPhysicalDriveInfo.h"
#include "schema/ArrayController.h"
#include "schema/PhysicalDrive.h"
#include "schema/Vocabulary.h"

namespace SpareScene {

namespace {

// Attached once a case: each attachment more would run the discovery once more.
void attachDrivesAndArrays()
{
    // The discovery attached near the end of this function serves as the mark that the work is
    // done.
    if (DiscoveryScene::holdsOperation(*DeviceOperationRegistry<Schema::ArrayController>::GetOperationList(),
                                       OPERATION_DISCOVER_PHYSICAL_DRIVES))
        return;
    DiscoveryScene::attachArraysAndLogicalDrives();
    Core::registerTypeRegistry(ATTR_VALUE_TYPE_PHYSICAL_DRIVE,
                               DeviceOperationRegistry<Schema::PhysicalDrive>::GetOperationList());
    // The creators are registered before attachOperation is called, because that call is given
    // just a type and an operation name.
    Core::registerOperationCreator(ATTR_VALUE_TYPE_ARRAY_CONTROLLER,
                                   new DeviceOperationCreator<Operations::DiscoverPhysicalDrive>());
    Core::registerOperationCreator(ATTR_VALUE_TYPE_PHYSICAL_DRIVE,
                                   new DeviceOperationCreator<Operations::ReadPhysicalDriveInfo>());
    Core::registerOperationCreator(ATTR_VALUE_TYPE_ARRAY, new DeviceOperationCreator<Operations::ReadArrayInfo>());
    Core::attachOperation(ATTR_VALUE_TYPE_ARRAY_CONTROLLER, OPERATION_DISCOVER_PHYSICAL_DRIVES);
    Core::attachOperation(ATTR_VALUE_TYPE_PHYSICAL_DRIVE, OPERATION_READ_PHYSICAL_DRIVE_INFO);
    Core::attachOperation(ATTR_VALUE_TYPE_ARRAY, OPERATION_READ_ARRAY_INFO);
}

} // namespace

Core::DevicePtr arrayWithDrives(const std::string &fleet)
{
    // Has to come before the fleet is loaded, so that the discovery runs with the physical drive
    // operations attached.
    attachDrivesAndArrays();
    const Core::DevicePtr array = LogicalDriveFleet::loadedArray(fleet);
    OstrelSim::clearRequestLog();
    return array;
}

void discoverDrivesBelow(const Core::DevicePtr &device)
{
    device->Perform(Core::DeviceOperationPtr(new Operations::DiscoverPhysicalDrive()));
    // Covers every physical drive in the tree, not just those below the device given.
    for (const Core::DevicePtr &drive : DiscoveryScene::devicesOfType(ATTR_VALUE_TYPE_PHYSICAL_DRIVE))
        drive->Perform(Core::DeviceOperationPtr(new Operations::ReadPhysicalDriveInfo()));
}

// Gives a null pointer when no drive has this number; idOf and driveType check for that.
Core::DevicePtr physicalDrive(int number)
{
    return DiscoveryScene::deviceWith(ATTR_VALUE_TYPE_PHYSICAL_DRIVE, ATTR_NAME_DEVICE_NUMBER, std::to_string(number));
}

std::string idOf(int number)
{
    const Core::DevicePtr drive = physicalDrive(number);
    return drive.get() == nullptr ? "(no drive)" : DiscoveryScene::attribute(drive, ATTR_NAME_UNIQUE_ID);
}

std::string numberOfId(const std::string &id)
{
    const Core::DevicePtr drive = DiscoveryScene::deviceWith(ATTR_VALUE_TYPE_PHYSICAL_DRIVE, ATTR_NAME_UNIQUE_ID, id);
    // An id that belongs to no drive comes back unchanged, so a failed comparison shows which id
    // it was.
    return drive.get() == nullptr ? id : DiscoveryScene::attribute(drive, ATTR_NAME_DEVICE_NUMBER);
}

std::string driveType(int number)
{
    const Core::DevicePtr drive = physicalDrive(number);
    return drive.get() == nullptr ? "(no drive)" : DiscoveryScene::attribute(drive, ATTR_NAME_DRIVE_TYPE);
}

// Numbers come in ascending order. A device that is not an array gives an empty list, just as an
// array without spares does.
std::vector<int> spareNumbers(const Core::DevicePtr &array)
{
    std::vector<int> numbers;
    auto *schemaArray = dynamic_cast<Schema::Array *>(array.get());
    if (schemaArray == nullptr)
        return numbers;
    const PhysicalDriveMap &spares = schemaArray->GetSpareDrives();
    for (uint32_t n = 0; n < spares.BitCount(); ++n)
        if (spares.IsSet(n))
            numbers.push_back(static_cast<int>(n));
    return numbers;
}

// Clears the map first, so the drives set before do not remain. The number must not be negative,
// as the cast would turn it into a huge bit index.
void onlyDataDrive(Schema::Array &array, int number)
{
    array.GetDataDrives().Clear().SetBit(static_cast<uint32_t>(number), true);
}

// Changes the mode in the tree alone, so a test can choose the starting mode without sending a
// command.
void setPredictiveSpareRebuild(const Core::DevicePtr &controller, bool enabled)
{
    ConfigurationScene::setPrivateText(controller, ATTR_NAME_PREDICTIVE_SPARE_REBUILD,
                                       enabled ? ATTR_VALUE_PREDICTIVE_SPARE_REBUILD_ENABLED
                                               : ATTR_VALUE_PREDICTIVE_SPARE_REBUILD_DISABLED);
}

std::vector<uint8_t> bytesAt(const std::vector<uint8_t> &data, std::size_t offset, std::size_t length)
{
    // A range that runs past the end gives an empty vector and not a shortened one: offset 114
    // with length 16 needs 130 bytes, and with 129 nothing is returned.
    if (offset + length > data.size())
        return {};
    return std::vector<uint8_t>(data.begin() + static_cast<std::ptrdiff_t>(offset),
                                data.begin() + static_cast<std::ptrdiff_t>(offset + length));
}

} // namespace SpareScene
