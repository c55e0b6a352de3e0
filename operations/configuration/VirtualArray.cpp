/*
 * Builds the layout plan of an array from the device tree and keeps it in a process-wide cache
 * that the static methods share. The constructor copies the array's drive sets, space figures and
 * logical drives out of device attributes, so the planned changes edit this copy and not the tree.
 * `Get` purges outdated plans, builds a plan and hands back the cached one if the same device
 * already has one. Changes therefore add up across calls until `Discard` removes the entry.
 */
#include "operations/configuration/VirtualArray.h"

#include "core/Device.h"
#include "core/DeviceFinder.h"
#include "core/DeviceOperation.h"
#include "core/UInt64AttributeOrder.h"
#include "core/Vocabulary.h"
#include "foundation/Map.h"
#include "foundation/NumberText.h"
#include "operations/common/ArrayInfoVocabulary.h"
#include "operations/common/ControllerVocabulary.h"
#include "operations/common/LogicalDriveVocabulary.h"
#include "operations/common/OperationVocabulary.h"
#include "operations/common/StorageVocabulary.h"
#include "operations/configuration/ControllerRaidClass.h"
#include "operations/discovery/switches/CapabilityMask.h"
#include "schema/Array.h"
#include "schema/FindController.h"
#include "schema/Vocabulary.h"

#include <cstdint>

namespace Operations {
namespace {

using PlanCache = Common::map<Common::string, VirtualArrayPtr>;

// Lives as long as the library: plans outlive the operations that make them.
PlanCache &cache()
{
    static PlanCache plans;
    return plans;
}

// Whether the RAID class offers the level, and its default stripe size (0 when it names none). A
// class keeps each instance's value under the class's own argument name.
bool offeredLevel(const Core::CapabilityPtr &raidClass, const char *level, uint16_t &defaultStripe)
{
    defaultStripe = 0;
    Core::CapabilityPtr instance = capabilityChildWith(raidClass, ATTR_NAME_RAID, level);
    if (instance.get() == nullptr)
        return false;
    Core::CapabilityPtr stripes = capabilityChildWith(instance, ATTR_NAME_ATTRIBUTE_NAME, ATTR_NAME_STRIPE_SIZE);
    Core::CapabilityPtr preset = capabilityChildWith(stripes, ATTR_NAME_DEFAULT_VALUE, ATTR_VALUE_DEFAULT_VALUE_TRUE);
    if (preset.get() != nullptr)
        defaultStripe = Common::toUInt16(preset->GetAttribute(ATTR_NAME_STRIPE_SIZE));
    return true;
}

} // namespace

// The two later drive maps are copied from `plannedDataDrives`, which works because the header
// declares that member first; reordering the members would break it.
VirtualArray::VirtualArray(const Core::DevicePtr &array)
    : arrayDevice(array),
      plannedDataDrives(VirtualLogicalDrive::ControllerMap(array)),
      currentDataDrives(plannedDataDrives),
      spareDrives(plannedDataDrives)
{
    auto *schemaArray = dynamic_cast<Schema::Array *>(array.get());
    // A null device or one of another type leaves a plan with no logical drives and zero space.
    if (schemaArray == nullptr)
        return;
    Core::DevicePtr controller = Schema::FindController(array);
    if (controller.get() != nullptr)
        ReadOfferedLevels(controller);
    // With alignment switched off, `alignment` stays 0.
    if (CapabilityMask::IsLDAlignmentEnabled())
        alignment = static_cast<uint32_t>(Common::toInt32(array->GetAttribute(ATTR_NAME_ALIGNMENT_SIZE)));
    physicalDriveBlockSize = Common::toUInt16(array->GetAttribute(ATTR_NAME_PHYSICAL_DRIVE_BLOCK_SIZE));
    risBlocksPerPhysicalDrive =
        static_cast<uint32_t>(Common::toInt32(array->GetAttribute(ATTR_NAME_RIS_BLOCKS_PER_PHYSICAL_DRIVE)));
    totalBlocksPerPhysicalDrive = Common::parseUInt64(array->GetAttribute(ATTR_NAME_TOTAL_BLOCKS_PER_PHYSICAL_DRIVE));
    // Planned and current sets start out equal; the commit later compares them with each other to
    // find which drives are laid in.
    plannedDataDrives |= schemaArray->GetDataDrives();
    currentDataDrives |= schemaArray->GetDataDrives();
    spareDrives |= schemaArray->GetSpareDrives();

    Core::DeviceList drives;
    Core::DeviceFinder finder(array);
    finder.AddAttribute(Core::Attribute(ATTR_NAME_TYPE, ATTR_VALUE_TYPE_LOGICAL_DRIVE));
    finder.FindAll(drives, Core::DeviceFinder::SCOPE_DESCENDANTS);
    // Data offsets pass 65,535 blocks on any real drive: they are ordered at full width.
    Common::sort(drives.begin(), drives.end(), Core::UInt64AttributeOrder(ATTR_NAME_DATA_OFFSET, 0));
    const uint16_t driveCount = controller.get() != nullptr
                                    ? Common::toUInt16(controller->GetAttribute(ATTR_NAME_PHYSICAL_DRIVE_COUNT))
                                    : uint16_t{0};
    for (const Core::DevicePtr &device : drives) {
        VirtualLogicalDrive drive(device);
        // The list stores a copy, so the drive maps must be set before the push.
        drive.SetDriveMaps(currentDataDrives, driveCount);
        logicalDrives.push_back(drive);
    }
}

void VirtualArray::ReadOfferedLevels(const Core::DevicePtr &controller)
{
    const Core::CapabilityPtr raidClass = controllerRaidClass(controller);
    // `Expand` gives this default stripe to a mirror that turns into the parity level.
    raid6Allowed = offeredLevel(raidClass, ATTR_VALUE_RAID_6, raid6DefaultStripe);
    raid5Allowed = offeredLevel(raidClass, ATTR_VALUE_RAID_5, raid5DefaultStripe);
}

VirtualArrayPtr VirtualArray::Get(const Core::DevicePtr &array)
{
    // Purging comes first so that a plan whose device is no longer valid is never handed back.
    PurgeStale();
    VirtualArrayPtr made(new VirtualArray(array));
    // The plan in the cache keeps its changes; the one just made is dropped.
    PlanCache::iterator cached = cache().find(made->KeyOf());
    if (cached != cache().end())
        return cached->second;
    // The cache and the caller share one plan object, so the caller's edits show up in the next
    // `Get`.
    return cache().insert(PlanCache::value_type(made->KeyOf(), made)).first->second;
}

void VirtualArray::Discard(const VirtualArrayPtr &plan)
{
    // Erases by device, not by object; a caller still holding the pointer keeps its plan alive.
    if (plan.get() != nullptr)
        cache().erase(plan->KeyOf());
}

std::size_t VirtualArray::CachedPlanCount()
{
    return cache().size();
}

void VirtualArray::PurgeStale()
{
    // Keys are gathered first because erasing inside the loop would invalidate its iterator.
    Common::list<Common::string> stale;
    for (PlanCache::iterator entry = cache().begin(); entry != cache().end(); ++entry) {
        const VirtualArrayPtr &plan = entry->second;
        if (!plan->HasDevice() || !plan->arrayDevice->IsValid())
            stale.push_back(entry->first);
    }
    for (const Common::string &key : stale)
        cache().erase(key);
}

Common::string VirtualArray::KeyOf() const
{
    // The key is the device object's address, so 0x1000 gives "4096", and two device objects never
    // share a plan while both exist.
    return Common::toString(static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(arrayDevice.get())));
}

uint64_t VirtualArray::SpacePerDrive() const
{
    // The subtraction is unsigned: 1000 total less 200 reserved gives 800, but 1000 less 1200
    // would wrap to a huge space, so it yields 0.
    return totalBlocksPerPhysicalDrive > risBlocksPerPhysicalDrive
               ? totalBlocksPerPhysicalDrive - risBlocksPerPhysicalDrive
               : 0;
}

} // namespace Operations
