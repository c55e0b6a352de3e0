#include "operations/configuration/EveryLogicalDriveSeen.h"

#include "operations/common/ControllerVocabulary.h"
#include "operations/configuration/ConfigurationTree.h"
#include "operations/configuration/RefusedRead.h"

#include "core/Device.h"
#include "core/Vocabulary.h"
#include "foundation/NumberText.h"
#include "schema/Array.h"
#include "schema/FindController.h"
#include "schema/LogicalDrive.h"
#include "schema/StorageSystem.h"
#include "schema/Vocabulary.h"

#include <optional>
#include <set>

namespace Operations {
namespace {

std::set<unsigned short> numbersBelow(const Core::DevicePtr &array)
{
    std::set<unsigned short> numbers;
    for (const Core::DevicePtr &device : DevicesOfTypeBelow(array, ATTR_VALUE_TYPE_LOGICAL_DRIVE)) {
        if (const auto *drive = dynamic_cast<const Schema::LogicalDrive *>(device.get()))
            numbers.insert(drive->GetDriveNumber());
    }
    return numbers;
}

struct Unseen {
    unsigned short number;
    // The array whose map names the drive: the drive itself is not in the tree.
    Core::DevicePtr array;
};

// An array that a write of this operation deleted or emptied names what it held until the next
// rediscovery drops it: only the others count.
std::optional<Unseen> firstUnseen(const Core::DevicePtr &controller)
{
    for (const Core::DevicePtr &device : DevicesOfTypeBelow(controller, ATTR_VALUE_TYPE_ARRAY)) {
        auto *array = dynamic_cast<Schema::Array *>(device.get());
        if (array == nullptr || array->IsPending())
            continue;
        const LogicalDriveMap &map = array->GetLogicalDrives();
        const std::set<unsigned short> seen = numbersBelow(device);
        for (uint32_t number = 0; number < map.BitCount() && number <= 0xFFFF; ++number) {
            if (map.IsSet(number) && !seen.contains(static_cast<unsigned short>(number)))
                return Unseen{static_cast<unsigned short>(number), device};
        }
    }
    return std::nullopt;
}

bool showsNoArray(const Core::DevicePtr &controller)
{
    for (const Core::DevicePtr &device : DevicesOfTypeBelow(controller, ATTR_VALUE_TYPE_ARRAY)) {
        const auto *array = dynamic_cast<const Schema::Array *>(device.get());
        if (array != nullptr && !array->IsPending())
            return false;
    }
    return true;
}

// No map names what a controller lacks when it shows no array at all. A storage system found
// without a path its box prefers holds none of them unless its count says so; a controller whose
// array walk failed at the discovery is told by its own logical-drive count, which the information
// read takes apart from that walk.
bool arraysUnread(const Core::DevicePtr &controller)
{
    const Common::string count = controller->GetAttribute(ATTR_NAME_LOGICAL_DRIVE_COUNT);
    const auto *system = dynamic_cast<const Schema::StorageSystem *>(controller.get());
    if (system != nullptr && !system->ShowsArrays())
        return count != Common::string("0");
    const bool walked =
        system != nullptr || controller->HasAttributeValue(ATTR_NAME_LOCATION, ATTR_VALUE_LOCATION_LOCAL);
    return walked && controller->HasAttribute(ATTR_NAME_LOGICAL_DRIVE_COUNT) && count != Common::string("0") &&
           showsNoArray(controller);
}

} // namespace

UnreadValueMark::Found FirstUnreadForWrites(const Core::DevicePtr &device)
{
    const Core::DevicePtr controller = Schema::FindController(device);
    if (controller.get() == nullptr)
        return {};
    if (arraysUnread(controller))
        return {"arrays", controller};
    if (const std::optional<Unseen> unseen = firstUnseen(controller))
        return {"logical drive " + Common::toString(unseen->number), unseen->array};
    return UnreadValueMark::FirstBelow(controller);
}

bool EveryLogicalDriveSeen(const Core::DevicePtr &device, Core::OperationReturn &result)
{
    const UnreadValueMark::Found unread = FirstUnreadForWrites(device);
    return unread.read.empty() || RefuseUnread(unread.read, unread.device, result);
}

} // namespace Operations
