/*
 * Plans and carries out one array from a controller's unassigned drives, then judges whether it
 * took hold. The selection yields a group of equally large drives, the split divides it into data
 * drives and spares for the RAID level, and the creation performs the two writes in turn. After
 * the tree has been read again, the progress check looks the same data drives up by unique id.
 * State passes between the steps through the drive groups and the operation result; the order of
 * the group matters, because spares are taken from its front and surplus drives from its end.
 */
#include "operations/configuration/UnassignedDrivePass.h"

#include "operations/common/DriveVocabulary.h"
#include "operations/common/StorageVocabulary.h"
#include "operations/configuration/AutoConfigurationVocabulary.h"
#include "operations/configuration/ConfigurationRefresh.h"
#include "operations/configuration/ConfigurationTree.h"
#include "operations/configuration/ConfigurationVocabulary.h"
#include "operations/configuration/ControllerRaidClass.h"
#include "operations/configuration/MinimumDriveCount.h"
#include "operations/configuration/Vocabulary.h"

#include "core/AttributePublisher.h"
#include "core/Device.h"
#include "core/DeviceFinder.h"
#include "core/DeviceOperation.h"
#include "core/UInt64AttributeOrder.h"
#include "core/Vocabulary.h"
#include "core/WriteLedger.h"
#include "foundation/List.h"
#include "foundation/NumberText.h"
#include "schema/Vocabulary.h"

#include <algorithm>

namespace Operations {
namespace {

constexpr std::size_t kMostRaid5Drives = 15;

Core::DeviceList devicesWith(const Core::DevicePtr &root, const Core::Attribute &criterion)
{
    Core::DeviceList found;
    Core::DeviceFinder finder(root);
    finder.AddAttribute(criterion);
    finder.FindAll(found, Core::DeviceFinder::SCOPE_DESCENDANTS);
    return found;
}

uint64_t blocksOf(const Core::DevicePtr &drive)
{
    std::int64_t blocks = 0;
    Common::parseInt64(blocks, drive->GetAttribute(ATTR_NAME_TOTAL_BLOCKS));
    return static_cast<uint64_t>(blocks);
}

// The drive class under the first interface that the create-array capability lists.
Core::CapabilityPtr firstInterfaceDrives(const Core::DevicePtr &device)
{
    // The operation is asked for first, so a device that does not offer create array yields a null
    // capability, which the caller treats as no drives.
    if (!device->HasOperation(OPERATION_WRITE_CREATE_ARRAY))
        return Core::CapabilityPtr();
    const Core::CapabilityPtr capability = device->GetOperation(OPERATION_WRITE_CREATE_ARRAY)->GetCapability(device);
    const Core::CapabilityPtr interfaces =
        capabilityChildWith(capability, ATTR_NAME_ATTRIBUTE_NAME, ATTR_NAME_INTERFACE);
    // The first child is dereferenced below, so an interface list that is absent or empty has to
    // end here.
    if (interfaces.get() == nullptr || interfaces->BeginChildren() == interfaces->EndChildren())
        return Core::CapabilityPtr();
    return capabilityChildWith(*interfaces->BeginChildren(), ATTR_NAME_ATTRIBUTE_NAME, ATTR_NAME_UNIQUE_ID);
}

// The controller's spares of the interface that are at least as large as the blocks.
DriveGroup matchingSpares(const Core::DevicePtr &controller, const Common::string &interface, uint64_t blocks)
{
    DriveGroup spares;
    // The search covers the whole controller, so a spare that already serves another array can be
    // found and shared with the new one.
    for (const Core::DevicePtr &drive : DevicesOfTypeBelow(controller, ATTR_VALUE_TYPE_PHYSICAL_DRIVE))
        if (drive->HasAttributeValue(ATTR_NAME_DRIVE_TYPE, ATTR_VALUE_DRIVE_TYPE_SPARE) &&
            drive->GetAttribute(ATTR_NAME_INTERFACE) == interface && blocksOf(drive) >= blocks)
            spares.push_back(drive);
    return spares;
}

void trim(const Common::string &raid, DriveGroup &data)
{
    // At or below the level's minimum nothing is removed, since taking a drive would make the
    // array impossible to create.
    if (data.size() <= MinimumDriveCount(raid))
        return;
    // The cuts leave from the end: RAID 10 turns 7 drives into 6, RAID 1E turns 6 into 5, and RAID
    // 5 turns 18 into 15. Levels not named here keep all their drives.
    if (raid == ATTR_VALUE_RAID_1)
        data.resize(2);
    else if (raid == ATTR_VALUE_RAID_10 && data.size() % 2 == 1)
        data.pop_back();
    else if (raid == ATTR_VALUE_RAID_1E && data.size() % 2 == 0)
        data.pop_back();
    else if (raid == ATTR_VALUE_RAID_5 && data.size() > kMostRaid5Drives)
        data.resize(kMostRaid5Drives);
}

Core::OperationReturn plainFailure()
{
    return Core::OperationReturn(Common::string(ATTR_VALUE_STATUS_FAILURE));
}

Core::OperationReturn performWithDrives(const Core::DevicePtr &device, const char *name, const DriveGroup &drives)
{
    if (!device->HasOperation(name))
        return plainFailure();
    const Core::DeviceOperationPtr operation = device->GetOperation(name);
    // Every drive adds one more argument under the same name, so the operation receives the set as
    // repeated unique ids.
    for (const Core::DevicePtr &drive : drives)
        operation->AddArgument(Core::DeviceOperation::ACTION_ABSOLUTE, ATTR_NAME_UNIQUE_ID,
                               Core::AttributeValue(drive->GetAttribute(ATTR_NAME_UNIQUE_ID)));
    return device->Perform(operation);
}

} // namespace

DriveGroup SelectUnassignedDriveGroup(const Core::DevicePtr &controller, const Core::DevicePtr &device)
{
    DriveGroup offered;
    const Core::CapabilityPtr drives = firstInterfaceDrives(device);
    if (drives.get() == nullptr)
        return offered;
    // The capability lists ids, while the later steps need the devices, so each id is looked up
    // below the controller; an id that matches nothing adds nothing.
    for (Core::CapabilityList::iterator instance = drives->BeginChildren(); instance != drives->EndChildren();
         ++instance)
        for (const Core::DevicePtr &drive : devicesWith(
                 controller, Core::Attribute(ATTR_NAME_UNIQUE_ID, (*instance)->GetAttribute(ATTR_NAME_UNIQUE_ID))))
            offered.push_back(drive);
    if (offered.empty())
        return offered;
    Common::sort(offered.begin(), offered.end(), Core::UInt64AttributeOrder(ATTR_NAME_TOTAL_BLOCKS, 1));
    // Valid because the list is not empty and is sorted with the largest first. The comparison
    // below is on the attribute's text, so drives join the group when their block counts are
    // written identically.
    const Common::string largest = offered.front()->GetAttribute(ATTR_NAME_TOTAL_BLOCKS);
    DriveGroup group;
    std::copy_if(offered.begin(), offered.end(), std::back_inserter(group),
                 [&](const Core::DevicePtr &drive) { return drive->GetAttribute(ATTR_NAME_TOTAL_BLOCKS) == largest; });
    return group;
}

void SplitDataAndSpareDrives(const Core::DevicePtr &controller, const DriveGroup &group, const Common::string &raid,
                             const Common::string &assignSpare, DriveGroup &data, DriveGroup &spares)
{
    data = group;
    spares.clear();
    // More than two drives also guarantees that the group has a front to take the interface and
    // size from. RAID 0 has no redundancy to rebuild from, so a spare would be of no use to it.
    if (assignSpare == ATTR_VALUE_ASSIGN_SPARE_TRUE && data.size() > 2 && raid != ATTR_VALUE_RAID_0) {
        spares = matchingSpares(controller, group.front()->GetAttribute(ATTR_NAME_INTERFACE), blocksOf(group.front()));
        // Giving up a drive must leave the level its minimum: four drives for RAID 5 become one
        // spare and three data drives, while three drives stay data with no spare.
        if (spares.empty() && data.size() > MinimumDriveCount(raid)) {
            // The pointer is copied first, because erasing by a reference to the vector's own
            // front would compare against an element that moves during the erase.
            const Core::DevicePtr spare = data.front();
            spares.push_back(spare);
            std::erase(data, spare);
        }
    }
    // Trimming follows the choice of the spare, as that changes the count: six drives for RAID 10
    // with one given up leave five, which are cut to four, and the last one stays unassigned.
    trim(raid, data);
}

Core::OperationReturn CreateArrayWithSpares(const Core::DevicePtr &device, const DriveGroup &data,
                                            const DriveGroup &spares)
{
    Core::OperationReturn result = performWithDrives(device, OPERATION_WRITE_CREATE_ARRAY, data);
    // The create result is also the answer when no spares are wanted, so its attributes reach the
    // caller.
    if (!result.IsSuccess() || spares.empty())
        return result;
    Core::DeviceFinder finder(device);
    finder.AddAttribute(Core::Attribute(ATTR_NAME_TYPE, ATTR_VALUE_TYPE_ARRAY));
    // The array number reported by the create operation is the link to the new array in the tree.
    finder.AddAttribute(Core::Attribute(ATTR_NAME_ARRAY_NUMBER, result.GetAttribute(ATTR_NAME_ARRAY_NUMBER)));
    const Core::DevicePtr array = finder.FindFirst(Core::DeviceFinder::SCOPE_DESCENDANTS);
    if (array.get() == nullptr)
        return plainFailure();
    // On failure the result has been set by the reread, and manage spares is not sent. The array
    // has been created by then, so a failure from here on does not mean that nothing was written.
    if (!Rereads(array, result))
        return result;
    return performWithDrives(array, OPERATION_WRITE_MANAGE_SPARE_DRIVE, spares);
}

bool PassMadeProgress(const Core::DevicePtr &controller, const DriveGroup &data, Core::OperationReturn &result)
{
    Core::DevicePtr unassigned;
    for (const Core::DevicePtr &planned : data) {
        const Core::DeviceList found =
            devicesWith(controller, Core::Attribute(ATTR_NAME_UNIQUE_ID, planned->GetAttribute(ATTR_NAME_UNIQUE_ID)));
        // One drive that has left the unassigned state, or is gone from the tree, is enough to
        // count as progress, so the loop stops there and the result stays untouched.
        if (found.empty() || !(*found.begin())->HasAttributeValue(ATTR_NAME_DRIVE_TYPE, ATTR_VALUE_DRIVE_TYPE_UNASSIGNED))
            return true;
        if (unassigned.get() == nullptr)
            unassigned = *found.begin();
    }
    // Reached with no drive noted only when the pass had no data drives, and then there is nothing
    // to hold against it.
    if (unassigned.get() == nullptr)
        return true;
    // The plain failure replaces the result before the reason, the drive and its id are published,
    // or they would be lost.
    result = plainFailure();
    Core::AttributePublisher::PublishAttribute(
        result,
        Core::Attribute(ATTR_NAME_OPERATION_FAILURE_REASON, ATTR_VALUE_OPERATION_FAILURE_REASON_CONFIGURATION_CHANGED));
    Core::AttributePublisher::PublishAttribute(
        result, Core::Attribute(ATTR_NAME_CHANGED_CONFIGURATION, "physical drive " +
                                                                     unassigned->GetAttribute(ATTR_NAME_DEVICE_NUMBER) +
                                                                     ": unassigned after the reading of its plan"));
    Core::AttributePublisher::PublishAttribute(
        result, Core::Attribute(ATTR_NAME_CHANGED_DEVICE, unassigned->GetAttribute(ATTR_NAME_UNIQUE_ID)));
    Core::WriteLedger::RequireRefresh();
    return false;
}

} // namespace Operations
