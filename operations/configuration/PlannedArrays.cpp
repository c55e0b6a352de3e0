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

} // namespace

PlannedArrays::PlannedArrays(const Core::DevicePtr &controller)
    : controller_(controller), arrays_(DevicesOfTypeBelow(controller, ATTR_VALUE_TYPE_ARRAY)),
      unassigned_(unassignedDrives(controller))
{
}

void PlannedArrays::TakeBack() const
{
    for (const Core::DevicePtr &device : DevicesOfTypeBelow(controller_, ATTR_VALUE_TYPE_ARRAY)) {
        auto *array = dynamic_cast<Schema::Array *>(device.get());
        if (array == nullptr || holds(arrays_, device) || array->GetLogicalDrives().Count() != 0)
            continue;
        for (const Core::DevicePtr &drive : unassigned_)
            if (laidIn(*array, drive))
                Core::AttributePublisher::PublishAttribute(
                    *drive, Core::Attribute(ATTR_NAME_DRIVE_TYPE, ATTR_VALUE_DRIVE_TYPE_UNASSIGNED));
        device->GetParent()->DetachChild(device);
    }
}

} // namespace Operations
