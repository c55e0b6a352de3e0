/*
 * Sets up an array whose logical drives can be moved to other physical drives, and offers lookups
 * that tests use to name drives and to see where the data ended up. Arrays and logical drives come
 * from a simulated discovery, while the physical drives are built by hand and hung below the
 * controller afterwards. The lookups search the current tree, so they follow each enumeration.
 * Missing devices mostly turn into null, "(none)" or an empty list, so a test fails on a
 * comparison.
 */
#include "tests/operations/configuration/ArrayTransferScene.h"

#include "tests/operations/configuration/ConfigurationScene.h"
#include "tests/operations/configuration/LogicalDriveFleet.h"
#include "tests/support/DiscoveryScene.h"

#include "core/AttributePublisher.h"
#include "core/DeviceAssociation.h"
#include "core/DeviceOperationCreator.h"
#include "core/OperationRegistration.h"
#include "core/Vocabulary.h"
#include "operations/common/ArrayInfoVocabulary.h"
#include "operations/common/AssociationVocabulary.h"
#include "operations/common/ControllerVocabulary.h"
#include "operations/common/DriveVocabulary.h"
#include "operations/common/OperationVocabulary.h"
#include "operations/configuration/NewArrayDrives.h"
#include "operations/discovery/ReadArrayInfo.h"
#include "schema/Array.h"
#include "schema/PhysicalDrive.h"

namespace ArrayTransferScene {

using namespace DiscoveryScene;
using namespace ConfigurationScene;
using namespace LogicalDriveFleet;

void transferScene(const std::string &drive0Keys, const std::string &drive1Keys)
{
    attachArraysAndLogicalDrives();
    // Attached before the discovery below, so that the array's information is read as part of it.
    Core::registerOperationCreator(ATTR_VALUE_TYPE_ARRAY, new DeviceOperationCreator<Operations::ReadArrayInfo>());
    Core::attachOperation(ATTR_VALUE_TYPE_ARRAY, OPERATION_READ_ARRAY_INFO);
    // Drive 1 starts at 4080, right where drive 0 ends, so the array begins without a gap. The
    // fleet has 12 drives to match the 12 devices built in the loop below.
    discoveredArray(fleetOf(logicalDrive(0, "[0, 1, 2]", 3, 0, 1, drive0Keys) + ", " +
                                logicalDrive(1, "[0, 1, 2]", 3, 4080, 1, drive1Keys),
                            12));
    const Core::DevicePtr controller = firstController();
    setPrivateText(controller, ATTR_NAME_UFQ_SUPPORTED, ATTR_VALUE_UFQ_SUPPORTED_TRUE);
    set(controller, ATTR_NAME_TRANSFORMATION_CACHE_SIZE, "8");
    set(controller, ATTR_NAME_CACHE_STATUS, ATTR_VALUE_CACHE_STATUS_OK);
    const Core::DevicePtr array = sourceArray();
    // One association collects all data drives and joins the array after the loop, when it is
    // complete.
    Core::DeviceAssociationPtr data(new Core::DeviceAssociation(ASSOCIATION_DATA_DRIVE));
    for (unsigned short number = 0; number < 12; ++number) {
        // The record is default-constructed, so whatever a test needs to know about the drive has
        // to be set as an attribute below.
        Core::DevicePtr drive(new Schema::PhysicalDrive(OstrelDeviceRecord(), number, 0));
        controller->AddChildDevice(drive);
        set(drive, ATTR_NAME_DRIVE_TYPE, number < 3 ? ATTR_VALUE_DRIVE_TYPE_DATA : ATTR_VALUE_DRIVE_TYPE_UNASSIGNED);
        set(drive, ATTR_NAME_STATUS, ATTR_VALUE_STATUS_OK);
        set(drive, ATTR_NAME_INTERFACE, number < 9 ? ATTR_VALUE_INTERFACE_SAS : ATTR_VALUE_INTERFACE_SATA);
        set(drive, ATTR_NAME_TOTAL_BLOCKS, "1000000");
        set(drive, ATTR_NAME_RIS_BLOCKS, "2048");
        if (number < 3)
            data->AddDevice(drive);
    }
    array->AddAssociation(data);
    set(array, ATTR_NAME_INTERFACE, ATTR_VALUE_INTERFACE_SAS);
    // Commands sent by the discovery are dropped here, so a test's log starts with its own.
    OstrelSim::clearRequestLog();
}

Core::DevicePtr physicalDrive(unsigned short number)
{
    return deviceWith(ATTR_VALUE_TYPE_PHYSICAL_DRIVE, ATTR_NAME_DEVICE_NUMBER, std::to_string(number));
}

std::string driveId(unsigned short number)
{
    return idOf(physicalDrive(number));
}

// Accepts null, so the result of a lookup can be passed in directly.
std::string idOf(const Core::DevicePtr &device)
{
    return device.get() == nullptr ? "(none)" : attribute(device, ATTR_NAME_UNIQUE_ID);
}

Core::DevicePtr sourceArray()
{
    const Core::DevicePtr drive = logicalDriveDevice(0);
    // Null when logical drive 0 is gone, for example if an operation removed it.
    return drive.get() == nullptr ? drive : drive->GetParent();
}

std::vector<unsigned> dataDrivesOf(int logicalDrive)
{
    const Core::DevicePtr drive = logicalDriveDevice(logicalDrive);
    std::vector<unsigned> numbers;
    // Covers both a missing logical drive and a parent that is not an array; either one ends in an
    // empty list.
    auto *array = drive.get() == nullptr ? nullptr : dynamic_cast<Schema::Array *>(drive->GetParent().get());
    if (array == nullptr)
        return numbers;
    // Walks the bitmap from bit 0 upwards, so the numbers come out in ascending order whatever
    // order the drives were given in: bits 0, 1 and 2 give {0, 1, 2}.
    for (unsigned number = 0; number < array->GetDataDrives().BitCount(); ++number)
        if (array->GetDataDrives().IsSet(number))
            numbers.push_back(number);
    return numbers;
}

// Keeps the order and any duplicates of the numbers. A number without a drive becomes the argument
// "(none)", which lets a test name a drive that does not exist.
std::vector<std::pair<const char *, std::string>> namedDrives(std::initializer_list<unsigned short> numbers)
{
    std::vector<std::pair<const char *, std::string>> arguments;
    for (unsigned short number : numbers)
        arguments.emplace_back(ATTR_NAME_UNIQUE_ID, driveId(number));
    return arguments;
}

std::string detailOf(const Core::OperationReturn &result)
{
    // Only the exact failure status selects the reason; with any other status the argument name is
    // read.
    return text(result, result.HasAttributeValue(ATTR_NAME_STATUS, ATTR_VALUE_STATUS_FAILURE)
                            ? ATTR_NAME_OPERATION_FAILURE_REASON
                            : ATTR_NAME_ARGUMENT_NAME);
}

Core::DevicePtr emptyArrayOf(const std::vector<unsigned short> &drives)
{
    Core::DeviceList chosen;
    // The lookup is not checked, so the numbers have to be of drives in the scene, 0 to 11.
    for (unsigned short number : drives)
        chosen.push_back(physicalDrive(number));
    Core::OperationReturn result;
    // Needs transferScene first, for the controller and the source array. The result stays in this
    // function, so a caller judges the outcome by the returned array.
    const Core::DevicePtr array = Operations::buildNewArray(firstController(), sourceArray(), chosen, result);
    // Keeps whatever building the array may have sent out of the test's log.
    OstrelSim::clearRequestLog();
    return array;
}

} // namespace ArrayTransferScene
