/*
 * Answers the questions of a reenumeration from a device's type attribute alone. Two helpers sort
 * devices into controllers or storage systems and arrays or logical drives; a device of neither
 * kind gets false from every method.
 */
#include "operations/settings/LogicalReenumeratePredicate.h"

#include "operations/common/OperationVocabulary.h"

#include "core/Vocabulary.h"

namespace {

bool isControllerOrStorageSystem(const Core::DevicePtr &device)
{
    return device->HasAttributeValue(ATTR_NAME_TYPE, ATTR_VALUE_TYPE_ARRAY_CONTROLLER) ||
           device->HasAttributeValue(ATTR_NAME_TYPE, ATTR_VALUE_TYPE_STORAGE_SYSTEM);
}

bool isArrayOrLogicalDrive(const Core::DevicePtr &device)
{
    return device->HasAttributeValue(ATTR_NAME_TYPE, ATTR_VALUE_TYPE_ARRAY) ||
           device->HasAttributeValue(ATTR_NAME_TYPE, ATTR_VALUE_TYPE_LOGICAL_DRIVE);
}

} // namespace

bool LogicalReenumeratePredicate::RunDiscoverOperation(Core::DevicePtr device, const Common::string &name) const
{
    // Here the operation's name decides, while an array or logical drive accepts every name.
    if (isControllerOrStorageSystem(device))
        return name == OPERATION_DISCOVER_ARRAYS || name == OPERATION_DISCOVER_INITIATORS;
    return isArrayOrLogicalDrive(device);
}

bool LogicalReenumeratePredicate::Descend(Core::DevicePtr device) const
{
    return isControllerOrStorageSystem(device) || isArrayOrLogicalDrive(device);
}

bool LogicalReenumeratePredicate::OfferWriteOperation(Core::DevicePtr device, const Common::string &) const
{
    return Descend(device);
}

bool LogicalReenumeratePredicate::DropMissingChildren(Core::DevicePtr device) const
{
    // False for a controller or storage system although Descend enters it: its discovery is only
    // partial, so a child that was not found again may still exist.
    return isArrayOrLogicalDrive(device);
}
