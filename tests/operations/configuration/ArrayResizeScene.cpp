/*
 * Builds the simulated controller with its arrays and physical drives, and turns device trees and
 * capability trees into plain values that tests can compare. Discovery operations are attached
 * first, then the fleet is discovered, and the physical drives are read last because they must
 * already be in the tree. Lookups go through the current tree each time, so after a rediscovery a
 * test should ask for its devices again. The capability helpers walk from a class node to its
 * types and from a type to the drives it offers.
 */
#include "tests/operations/configuration/ArrayResizeScene.h"

#include "tests/operations/configuration/LogicalDriveFleet.h"
#include "tests/support/DiscoveryScene.h"

#include "core/DeviceOperationCreator.h"
#include "core/DeviceOperationRegistry.h"
#include "core/OperationRegistration.h"
#include "core/Vocabulary.h"
#include "operations/common/ControllerVocabulary.h"
#include "operations/common/OperationVocabulary.h"
#include "operations/common/Vocabulary.h"
#include "operations/discovery/DiscoverPhysicalDrive.h"
#include "operations/discovery/ReadPhysicalDriveInfo.h"
#include "platform/ostrel/include/ostrel.h"
#include "schema/Array.h"
#include "schema/PhysicalDrive.h"

namespace ArrayResizeScene {

using namespace DiscoveryScene;

namespace {

void readPhysicalDrives()
{
    // Reads just the drives now in the tree, so it has to run again after each enumeration.
    for (const Core::DevicePtr &drive : devicesOfType(ATTR_VALUE_TYPE_PHYSICAL_DRIVE))
        drive->Perform(Core::DeviceOperationPtr(new Operations::ReadPhysicalDriveInfo()));
}

// Gives minimum, maximum and increment in that order, so 1, 4 and 1 become "1/4/1".
std::string countsOf(const Core::Capability &drives)
{
    return std::string() + drives.GetAttribute(ATTR_NAME_CARDINALITY_MULTIPLE_MINIMUM).c_str() + "/" +
           drives.GetAttribute(ATTR_NAME_CARDINALITY_MULTIPLE_MAXIMUM).c_str() + "/" +
           drives.GetAttribute(ATTR_NAME_CARDINALITY_MULTIPLE_INCREMENT).c_str();
}

// Looks at direct children only and returns the first match. A null node comes back as null, which
// lets calls be nested without a check at each level.
Core::CapabilityPtr childWith(const Core::CapabilityPtr &node, const char *name, const std::string &value)
{
    if (node.get() == nullptr)
        return node;
    for (Core::CapabilityList::iterator child = node->BeginChildren(); child != node->EndChildren(); ++child)
        if ((*child)->GetAttribute(name) == value.c_str())
            return *child;
    return Core::CapabilityPtr();
}

} // namespace

void attachPhysicalDrives()
{
    // Discovery needs all three steps: the operations a physical drive can have, the creator of
    // the discovering operation, and its attachment to the controller type by name.
    Core::registerTypeRegistry(ATTR_VALUE_TYPE_PHYSICAL_DRIVE,
                               DeviceOperationRegistry<Schema::PhysicalDrive>::GetOperationList());
    Core::registerOperationCreator(ATTR_VALUE_TYPE_ARRAY_CONTROLLER,
                                   new DeviceOperationCreator<Operations::DiscoverPhysicalDrive>());
    Core::attachOperation(ATTR_VALUE_TYPE_ARRAY_CONTROLLER, OPERATION_DISCOVER_PHYSICAL_DRIVES);
}

Core::DevicePtr discoverArray(const std::string &logicalDrives, int driveCount)
{
    // Both attachments come before the discovery, which can only run operations that are already
    // attached.
    attachArraysAndLogicalDrives();
    attachPhysicalDrives();
    LogicalDriveFleet::discoveredArray(LogicalDriveFleet::fleetOf(logicalDrives, driveCount));
    readPhysicalDrives();
    // A controller that the discovery could not read takes nothing.
    if (const Core::DevicePtr controller = firstController(); controller.get() != nullptr) {
        Core::AttributePublisher::PublishAttribute(*controller,
                                                   Core::Attribute(ATTR_NAME_TRANSFORMATION_CACHE_SIZE, "8"));
        Core::AttributePublisher::PublishAttribute(*controller,
                                                   Core::Attribute(ATTR_NAME_CACHE_STATUS, ATTR_VALUE_CACHE_STATUS_OK));
    }
    // Emptied last, so that a test sees its own commands and none from the discovery or the reads.
    OstrelSim::clearRequestLog();
    return arrayOf(0);
}

// Does not itself publish the transformation cache size and cache status that discoverArray sets,
// nor empty the request log. A test that needs either after this call has to do it.
void rediscover()
{
    reenumerate();
    LogicalDriveFleet::readEverything();
    readPhysicalDrives();
}

Core::DevicePtr physicalDrive(int number)
{
    return deviceWith(ATTR_VALUE_TYPE_PHYSICAL_DRIVE, ATTR_NAME_DEVICE_NUMBER, std::to_string(number));
}

std::string physicalDriveId(int number)
{
    const Core::DevicePtr drive = physicalDrive(number);
    // The text "(none)" keeps a missing drive visible in a comparison instead of dereferencing
    // null.
    return drive.get() == nullptr ? "(none)" : attribute(drive, ATTR_NAME_UNIQUE_ID);
}

Core::DevicePtr arrayOf(int logicalDrive)
{
    const Core::DevicePtr drive = LogicalDriveFleet::logicalDriveDevice(logicalDrive);
    // An unknown logical drive gives a null array; a found one is expected to have a parent.
    return drive.get() != nullptr ? drive->GetParent()->GetSharedThis() : Core::DevicePtr();
}

uint32_t dataDriveCount(const Core::DevicePtr &array)
{
    auto *schemaArray = dynamic_cast<Schema::Array *>(array.get());
    // The cast gives null for a null pointer and for a device of another type, and both count as 0
    // drives.
    return schemaArray == nullptr ? 0 : schemaArray->GetDataDrives().Count();
}

uint64_t number(const Core::DevicePtr &device, const char *name)
{
    // The leading zero gives stoull a digit to start on, so text without a number yields 0 instead
    // of an exception. Base 10 is the default, so "04080" is still 4080.
    return std::stoull("0" + attribute(device, name));
}

void setPrivateNumber(const Core::DevicePtr &device, const char *name, unsigned short value)
{
    device->SetPrivateAttribute(Core::PrivateAttribute(name, Common::Any(value)));
}

std::vector<std::string> offeredCounts(const Core::CapabilityPtr &root, const char *typeName)
{
    const Core::CapabilityPtr types = childWith(root, ATTR_NAME_ATTRIBUTE_NAME, typeName);
    // The root's reason is read when the class is not found, so the root must not be null here,
    // unlike in offeredIds.
    if (types.get() == nullptr)
        return {std::string("unavailable: ") + root->GetAttribute(ATTR_NAME_UNAVAILABLE_REASON).c_str()};
    std::vector<std::string> offered;
    for (Core::CapabilityList::iterator type = types->BeginChildren(); type != types->EndChildren(); ++type) {
        const Core::CapabilityPtr drives = childWith(*type, ATTR_NAME_ATTRIBUTE_NAME, ATTR_NAME_UNIQUE_ID);
        // A default type offering 1 to 4 drives in steps of 1 reads "TYPE* 1/4/1"; without the
        // default it reads "TYPE 1/4/1".
        std::string line = std::string((*type)->GetAttribute(typeName).c_str()) +
                           ((*type)->HasAttribute(ATTR_NAME_DEFAULT_VALUE) ? "* " : " ");
        offered.push_back(line + (drives.get() == nullptr ? "(no drives)" : countsOf(*drives)));
    }
    return offered;
}

std::vector<std::string> offeredIds(const Core::CapabilityPtr &root, const char *typeName, const char *type)
{
    // Goes down three levels: the class, the type with the wanted value, then its drives. A miss
    // at any level carries null through and ends in an empty list.
    const Core::CapabilityPtr drives =
        childWith(childWith(childWith(root, ATTR_NAME_ATTRIBUTE_NAME, typeName), typeName, type),
                  ATTR_NAME_ATTRIBUTE_NAME, ATTR_NAME_UNIQUE_ID);
    std::vector<std::string> ids;
    if (drives.get() == nullptr)
        return ids;
    for (Core::CapabilityList::iterator drive = drives->BeginChildren(); drive != drives->EndChildren(); ++drive)
        ids.push_back((*drive)->GetAttribute(ATTR_NAME_UNIQUE_ID).c_str());
    return ids;
}

} // namespace ArrayResizeScene
