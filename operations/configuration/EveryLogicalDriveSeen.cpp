#include "operations/configuration/EveryLogicalDriveSeen.h"

#include "operations/configuration/AutoConfigurationVocabulary.h"
#include "operations/configuration/ConfigurationTree.h"

#include "core/AttributePublisher.h"
#include "core/Device.h"
#include "core/Vocabulary.h"
#include "core/WriteLedger.h"
#include "foundation/NumberText.h"
#include "schema/Array.h"
#include "schema/FindController.h"
#include "schema/LogicalDrive.h"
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

// An array that a write of this operation deleted or emptied names what it held until the next
// rediscovery drops it: only the others count.
std::optional<unsigned short> firstUnseen(const Core::DevicePtr &controller)
{
    for (const Core::DevicePtr &device : DevicesOfTypeBelow(controller, ATTR_VALUE_TYPE_ARRAY)) {
        auto *array = dynamic_cast<Schema::Array *>(device.get());
        if (array == nullptr || array->IsPending())
            continue;
        const LogicalDriveMap &map = array->GetLogicalDrives();
        const std::set<unsigned short> seen = numbersBelow(device);
        for (uint32_t number = 0; number < map.BitCount() && number <= 0xFFFF; ++number) {
            if (map.IsSet(number) && !seen.contains(static_cast<unsigned short>(number)))
                return static_cast<unsigned short>(number);
        }
    }
    return std::nullopt;
}

} // namespace

bool EveryLogicalDriveSeen(const Core::DevicePtr &device, Core::OperationReturn &result)
{
    const Core::DevicePtr controller = Schema::FindController(device);
    if (controller.get() == nullptr)
        return true;
    const std::optional<unsigned short> unseen = firstUnseen(controller);
    if (!unseen)
        return true;
    result = Core::OperationReturn(Common::string(ATTR_VALUE_STATUS_FAILURE));
    const Common::string read = "logical drive " + Common::toString(*unseen) + ": read failed";
    Core::AttributePublisher::PublishAttribute(result, Core::Attribute(ATTR_NAME_REFUSED_READ, read));
    Core::WriteLedger::RequireRefresh();
    return false;
}

} // namespace Operations
