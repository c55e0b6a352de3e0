#include "operations/configuration/WriteDeleteArray.h"

#include "operations/configuration/ApplyControllerDefaults.h"
#include "operations/configuration/ConfigurationTree.h"
#include "operations/configuration/LogicalDriveRemoval.h"
#include "operations/configuration/PlanCheck.h"
#include "operations/configuration/Vocabulary.h"

#include "core/DeviceFinder.h"
#include "core/Vocabulary.h"
#include "schema/Array.h"
#include "schema/FindController.h"
#include "schema/Vocabulary.h"

namespace Operations {
namespace {

// Arrays marked deleted are not counted: the finder passes them over.
bool isOnlyArray(const Core::DevicePtr &controller)
{
    Core::DeviceFinder finder(controller);
    finder.AddAttribute(Core::Attribute(ATTR_NAME_TYPE, ATTR_VALUE_TYPE_ARRAY));
    Core::DeviceList arrays;
    finder.FindAll(arrays, Core::DeviceFinder::SCOPE_DESCENDANTS);
    return arrays.size() == 1;
}

} // namespace

WriteDeleteArray::WriteDeleteArray() : Core::DeviceOperation(7)
{
}

Core::OperationReturn WriteDeleteArray::Visit(Schema::Array &array)
{
    Core::OperationReturn result{Common::string(ATTR_VALUE_STATUS_SUCCESS)};
    const Core::DevicePtr self = array.GetSharedThis();
    const Core::DevicePtr controller = Schema::FindController(self);
    // Another host's drive made on the array's drives since the tree was read is not deleted; an
    // array that holds no logical drive is a plan of the tree, which sends nothing.
    PlanCheck check(self);
    for (const Core::DevicePtr &drive : DevicesOfTypeBelow(self, ATTR_VALUE_TYPE_LOGICAL_DRIVE))
        check.Changes(drive);
    if (array.GetLogicalDrives().Count() != 0 && !check.Around(self).Holds(array, result))
        return result;
    if (controller.get() != nullptr && isOnlyArray(controller))
        result = ApplyControllerDefaults(controller);
    if (!result.IsSuccess())
        return result;
    result = Schema::RemoveLogicalDrives(self);
    if (result.IsSuccess())
        array.SetPending(true);
    return result;
}

Common::string WriteDeleteArray::GetName()
{
    return OPERATION_WRITE_DELETE_ARRAY;
}

int WriteDeleteArray::GetKind()
{
    return KIND_WRITE;
}

} // namespace Operations
