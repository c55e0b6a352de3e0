#include "operations/configuration/PlannedArrays.h"

#include "operations/common/ArgumentNumber.h"
#include "operations/configuration/ConfigurationTree.h"

#include "core/AttributePublisher.h"
#include "core/Vocabulary.h"
#include "schema/Array.h"
#include "schema/Vocabulary.h"

#include <algorithm>
#include <optional>

namespace Operations {
namespace {

bool holds(const Core::DeviceList &devices, const Core::DevicePtr &device)
{
    return std::find(devices.begin(), devices.end(), device) != devices.end();
}

Core::DeviceList unassignedDrives(const Core::DevicePtr &controller)
{
    Core::DeviceList drives;
    for (const Core::DevicePtr &drive : DevicesOfTypeBelow(controller, ATTR_VALUE_TYPE_PHYSICAL_DRIVE))
        if (drive->HasAttributeValue(ATTR_NAME_DRIVE_TYPE, ATTR_VALUE_DRIVE_TYPE_UNASSIGNED))
            drives.push_back(drive);
    return drives;
}

bool laidIn(Schema::Array &array, const Core::DevicePtr &drive)
{
    const std::optional<uint64_t> number = wholeDecimal(drive->GetAttribute(ATTR_NAME_DEVICE_NUMBER).c_str(), UINT16_MAX);
    if (!number)
        return false;
    const auto bit = static_cast<uint32_t>(*number);
    const auto in = [bit](const DriveMap &map) { return bit < map.BitCount() && map.IsSet(bit); };
    return in(array.GetDataDrives()) || in(array.GetSpareDrives());
}

bool holdsNoLogicalDrive(const Core::DevicePtr &device)
{
    auto *array = dynamic_cast<Schema::Array *>(device.get());
    return array != nullptr && array->GetLogicalDrives().Count() == 0;
}

} // namespace

PlannedArrays::PlannedArrays(const Core::DevicePtr &controller)
    : controller_(controller), arrays_(DevicesOfTypeBelow(controller, ATTR_VALUE_TYPE_ARRAY)),
      unassigned_(unassignedDrives(controller))
{
    // A pending array is one a write deleted or emptied, which the next reading drops: no plan.
    for (const Core::DevicePtr &array : arrays_)
        if (holdsNoLogicalDrive(array) && !dynamic_cast<Schema::Array &>(*array).IsPending())
            plans_.push_back({array, array->GetParent()});
}

void PlannedArrays::TakeBack() const
{
    restorePlans();
    removeNewPlans();
}

Core::DeviceList PlannedArrays::NewPlans() const
{
    Core::DeviceList plans;
    for (const Core::DevicePtr &device : DevicesOfTypeBelow(controller_, ATTR_VALUE_TYPE_ARRAY))
        if (!holds(arrays_, device) && holdsNoLogicalDrive(device))
            plans.push_back(device);
    return plans;
}

void PlannedArrays::removeNewPlans() const
{
    for (const Core::DevicePtr &device : NewPlans()) {
        auto &array = dynamic_cast<Schema::Array &>(*device);
        for (const Core::DevicePtr &drive : unassigned_)
            if (laidIn(array, drive))
                Core::AttributePublisher::PublishAttribute(
                    *drive, Core::Attribute(ATTR_NAME_DRIVE_TYPE, ATTR_VALUE_DRIVE_TYPE_UNASSIGNED));
        device->GetParent()->DetachChild(device);
    }
}

// A reading that failed part-way keeps no array it did not find again, and only the tree knew a
// plan: the tree is its record, so it goes back under its parent. That reading asked for the tree
// to be read again once the write is over, which shows the plan's drives in it again.
void PlannedArrays::restorePlans() const
{
    const Core::DeviceList present = DevicesOfTypeBelow(controller_, ATTR_VALUE_TYPE_ARRAY);
    for (const Plan &plan : plans_)
        if (!holds(present, plan.array) && holdsNoLogicalDrive(plan.array) && plan.parent.get() != nullptr)
            plan.parent->AddChildDevice(plan.array);
}

} // namespace Operations
