#include "operations/configuration/WriteMoveLogicalDrive.h"

#include "operations/common/ArgumentCapability.h"
#include "operations/common/ArrayInfoVocabulary.h"
#include "operations/common/ControllerVocabulary.h"
#include "operations/common/DriveVocabulary.h"
#include "operations/common/FirstArrayController.h"
#include "operations/common/LogicalDriveVocabulary.h"
#include "operations/common/SetArgumentStatus.h"
#include "operations/common/StorageVocabulary.h"
#include "operations/common/TreeSearches.h"
#include "operations/common/Vocabulary.h"
#include "operations/configuration/AttributeNumber.h"
#include "operations/configuration/ConfigurationVocabulary.h"
#include "operations/configuration/ControllerRaidClass.h"
#include "operations/configuration/NamedDrives.h"
#include "operations/configuration/FilterCreateArray.h"
#include "operations/configuration/PlanNewArray.h"
#include "operations/configuration/TransformationFilters.h"
#include "operations/configuration/VirtualArray.h"
#include "operations/configuration/Vocabulary.h"

#include "core/AttributePublisher.h"
#include "core/DeviceFinder.h"
#include "core/DevicePublisher.h"
#include "core/Filter.h"
#include "core/Vocabulary.h"
#include "foundation/NumberText.h"
#include "schema/Array.h"
#include "schema/FindController.h"
#include "schema/LogicalDrive.h"
#include "schema/PhysicalDrive.h"
#include "schema/Vocabulary.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace Operations {
namespace {

constexpr uint64_t kSectorBytes = 512;

// Drive states that keep an unassigned drive out of a new array.
constexpr const char *kUnsuitableStates[] = {ATTR_VALUE_STATUS_NOT_SUPPORTED,     ATTR_VALUE_STATUS_QUEUED_FOR_ERASE,
                                             ATTR_VALUE_STATUS_ERASE_IN_PROGRESS, ATTR_VALUE_STATUS_ERASE_COMPLETED,
                                             ATTR_VALUE_STATUS_ERASE_FAILED,      ATTR_VALUE_STATUS_ERASE_ABORTED,
                                             ATTR_VALUE_STATUS_SIZE_NOT_VALID};
// The interfaces a new array may be made of, in the order they are offered.
constexpr const char *kInterfaces[] = {ATTR_VALUE_INTERFACE_SATA, ATTR_VALUE_INTERFACE_SATA_SSD,
                                       ATTR_VALUE_INTERFACE_SAS, ATTR_VALUE_INTERFACE_SAS_SSD};

Core::DeviceList devicesBelow(const Core::DevicePtr &root, std::initializer_list<Core::Attribute> criteria)
{
    Core::DeviceList found;
    if (root.get() == nullptr)
        return found;
    Core::DeviceFinder finder(root);
    for (const Core::Attribute &criterion : criteria)
        finder.AddAttribute(criterion);
    finder.FindAll(found, Core::DeviceFinder::SCOPE_DESCENDANTS);
    return found;
}

uint16_t dataDriveCount(const Core::DevicePtr &array)
{
    auto *schemaArray = dynamic_cast<Schema::Array *>(array.get());
    return schemaArray == nullptr ? 0 : static_cast<uint16_t>(schemaArray->GetDataDrives().Count());
}

// What the move weighs its targets against, read afresh from the tree.
struct MoveContext {
    Core::DevicePtr drive;
    Core::DevicePtr source;
    Core::DevicePtr controller;
    Core::Device *arrayController = nullptr;
    uint16_t driveCount = 0;
    uint64_t driveTotal = 0;
    uint64_t blocksPerDrive = 0;
};

MoveContext readContext(const Core::DevicePtr &drive)
{
    MoveContext context;
    context.drive = drive;
    context.source = arrayAbove(drive);
    context.controller = Schema::FindController(context.source);
    if (context.controller.get() != nullptr)
        context.arrayController = firstArrayControllerAtOrBelow(*context.controller);
    context.driveCount = dataDriveCount(context.source);
    context.driveTotal = attributeNumber(*drive, ATTR_NAME_TOTAL_BLOCKS);
    context.blocksPerDrive = attributeNumber(*drive, ATTR_NAME_BLOCKS_PER_DRIVE);
    return context;
}

// The free blocks of the array less what aligning the drive there may cost.
uint64_t freeForDrive(const MoveContext &context, const Core::DevicePtr &array)
{
    const uint64_t free = attributeNumber(*array, ATTR_NAME_FREE_BLOCKS);
    if (!array->HasAttribute(ATTR_NAME_TOTAL_BLOCKS_FOR_ALIGNMENT))
        return free;
    const auto own = static_cast<uint32_t>(Common::toInt32(context.drive->GetAttribute(ATTR_NAME_ALIGNMENT_SIZE)));
    const auto there = static_cast<uint32_t>(Common::toInt32(array->GetAttribute(ATTR_NAME_ALIGNMENT_SIZE)));
    const uint64_t step = std::max(own, there) / kSectorBytes;
    const uint64_t reserve = (step == 0 ? 0 : step - 1) * dataDriveCount(array) +
                             attributeNumber(*array, ATTR_NAME_TOTAL_BLOCKS_FOR_ALIGNMENT);
    return free > reserve ? free - reserve : 0;
}

bool isTarget(const MoveContext &context, const Core::DevicePtr &array)
{
    return array.get() != context.source.get() && dataDriveCount(array) == context.driveCount &&
           array->HasAttributeValue(ATTR_NAME_STATUS, ATTR_VALUE_STATUS_OK) &&
           !hasLogicalDriveWithStatus(array, ATTR_VALUE_STATUS_FAILED) &&
           freeForDrive(context, array) >= context.driveTotal;
}

Core::CapabilityPtr targetArrays(const MoveContext &context)
{
    Core::CapabilityPtr targets = argumentClass(ATTR_NAME_UNIQUE_ID, ATTR_VALUE_INSTANCE_TYPE_DEVICE,
                                                ATTR_VALUE_CARDINALITY_SINGLE, ATTR_VALUE_INSTANCE_RANGE_CLOSED);
    for (const Core::DevicePtr &array :
         devicesBelow(context.controller, {Core::Attribute(ATTR_NAME_TYPE, ATTR_VALUE_TYPE_ARRAY)}))
        if (isTarget(context, array))
            targets->AddCapability(
                argumentValue(Core::AttributeValue(array->GetAttribute(ATTR_NAME_UNIQUE_ID)), false));
    return targets;
}

bool mayBuildArray(const MoveContext &context)
{
    const Core::FilterReturn answer = FilterCreateArray().Apply(context.controller);
    if (answer.IsAvailable())
        return true;
    auto *facet = dynamic_cast<BMICDevice *>(context.controller.get());
    if (facet == nullptr ||
        !answer.HasAttributeValue(ATTR_NAME_UNAVAILABLE_REASON, ATTR_VALUE_UNAVAILABLE_REASON_MAX_ARRAY_COUNT_REACHED))
        return false;
    const auto arrays = devicesBelow(context.controller, {Core::Attribute(ATTR_NAME_TYPE, ATTR_VALUE_TYPE_ARRAY)});
    const auto drives = logicalDrivesBelow(context.controller);
    return drives.size() <= facet->getMaxLogicalDrives() && arrays.size() <= facet->getMaxLogicalDrives();
}

bool isSuitable(const MoveContext &context, const Core::DevicePtr &drive, bool predictiveSpareRebuild)
{
    for (const char *state : kUnsuitableStates)
        if (drive->HasAttributeValue(ATTR_NAME_STATUS, state))
            return false;
    if (predictiveSpareRebuild && drive->HasAttributeValue(ATTR_NAME_STATUS, ATTR_VALUE_STATUS_PREDICTIVE_FAILURE))
        return false;
    const uint64_t total = attributeNumber(*drive, ATTR_NAME_TOTAL_BLOCKS);
    const uint64_t reserved = attributeNumber(*drive, ATTR_NAME_RIS_BLOCKS);
    return total >= reserved && total - reserved >= context.blocksPerDrive;
}

// One instance per interface with enough suitable unassigned drives, each holding those drives.
Core::CapabilityPtr newArrayDrives(const MoveContext &context)
{
    Core::CapabilityPtr interfaces = closedTextChoice(ATTR_NAME_INTERFACE);
    const bool predictive = context.arrayController != nullptr &&
                            context.arrayController->HasPrivateAttributeValue(
                                ATTR_NAME_PREDICTIVE_SPARE_REBUILD, ATTR_VALUE_PREDICTIVE_SPARE_REBUILD_ENABLED);
    const Core::DeviceList unassigned =
        devicesBelow(context.controller, {Core::Attribute(ATTR_NAME_TYPE, ATTR_VALUE_TYPE_PHYSICAL_DRIVE),
                                          Core::Attribute(ATTR_NAME_DRIVE_TYPE, ATTR_VALUE_DRIVE_TYPE_UNASSIGNED)});
    for (const char *interface : kInterfaces) {
        Core::CapabilityPtr drives = argumentClass(ATTR_NAME_UNIQUE_ID, ATTR_VALUE_INSTANCE_TYPE_DEVICE,
                                                   ATTR_VALUE_CARDINALITY_MULTIPLE, ATTR_VALUE_INSTANCE_RANGE_CLOSED);
        unsigned count = 0;
        for (const Core::DevicePtr &drive : unassigned) {
            if (!drive->HasAttributeValue(ATTR_NAME_INTERFACE, interface) || !isSuitable(context, drive, predictive))
                continue;
            drives->AddCapability(argumentValue(Core::AttributeValue(drive->GetAttribute(ATTR_NAME_UNIQUE_ID)), false));
            ++count;
        }
        if (context.driveCount == 0 || count < context.driveCount)
            continue;
        const Common::string n = Common::toString(context.driveCount);
        Core::AttributePublisher::PublishAttribute(drives.get(),
                                                   Core::Attribute(ATTR_NAME_CARDINALITY_MULTIPLE_MAXIMUM, n));
        Core::AttributePublisher::PublishAttribute(drives.get(),
                                                   Core::Attribute(ATTR_NAME_CARDINALITY_MULTIPLE_MINIMUM, n));
        Core::CapabilityPtr instance = argumentValue(Core::AttributeValue(interface), false);
        instance->AddCapability(drives);
        interfaces->AddCapability(instance);
    }
    return interfaces;
}

bool isEmpty(const Core::CapabilityPtr &node)
{
    return node->BeginChildren() == node->EndChildren();
}

class WriteMoveLogicalDriveFilter : public Core::Filter {
public:
    explicit WriteMoveLogicalDriveFilter(WriteMoveLogicalDrive *operation) : operation_(operation) {}

    Core::FilterReturn Evaluate(Core::DevicePtr device) override
    {
        const Core::FilterReturn answer = transformationFilters(device);
        if (!answer.IsAvailable())
            return answer;
        const MoveContext context = readContext(device);
        if (context.source.get() == nullptr ||
            !context.source->HasAttributeValue(ATTR_NAME_STATUS, ATTR_VALUE_STATUS_OK))
            return Core::FilterReturn(ATTR_VALUE_UNAVAILABLE_REASON_ARRAY_STATUS_NOT_OK);
        if (context.arrayController == nullptr || !context.arrayController->HasPrivateAttributeValue(
                                                      ATTR_NAME_MOVE_LUN_SUPPORTED, ATTR_VALUE_MOVE_LUN_SUPPORTED_TRUE))
            return Core::FilterReturn(ATTR_VALUE_UNAVAILABLE_REASON_NOT_SUPPORTED);
        if (hasLogicalDriveWithStatus(context.source, ATTR_VALUE_STATUS_FAILED))
            return Core::FilterReturn(ATTR_VALUE_UNAVAILABLE_REASON_ARRAY_HAS_FAILED_LOGICAL_DRIVE);
        const Core::CapabilityPtr capability = operation_->GetCapability(device);
        if (capability->HasAttribute(ATTR_NAME_UNAVAILABLE_REASON))
            return Core::FilterReturn(capability->GetAttribute(ATTR_NAME_UNAVAILABLE_REASON).c_str());
        return Core::FilterReturn();
    }

private:
    WriteMoveLogicalDrive *operation_;
};

// The class of that argument name under the instance of the value in the class under the node.
Core::CapabilityPtr classUnder(const Core::CapabilityPtr &node, const char *name, const char *value,
                               const char *childName)
{
    const Core::CapabilityPtr instance =
        capabilityChildWith(capabilityChildWith(node, ATTR_NAME_ATTRIBUTE_NAME, name), name, value);
    return capabilityChildWith(instance, ATTR_NAME_ATTRIBUTE_NAME, childName);
}

bool offers(const Core::CapabilityPtr &drives, const Common::string &id)
{
    return capabilityChildWith(drives, ATTR_NAME_UNIQUE_ID, id.c_str()).get() != nullptr;
}

// The drives named for a new array, when they are exactly n distinct drives that one interface
// offers; otherwise none.
Core::DeviceList chosenDrives(const MoveContext &context, const Core::CapabilityPtr &capability,
                              const std::vector<Common::string> &ids)
{
    if (context.driveCount == 0 || ids.size() != context.driveCount)
        return Core::DeviceList();
    for (auto id = ids.begin(); id != ids.end(); ++id)
        if (std::find(std::next(id), ids.end(), *id) != ids.end())
            return Core::DeviceList();
    const Core::CapabilityPtr interfaces =
        classUnder(capability, ATTR_NAME_MOVE_TYPE, ATTR_VALUE_MOVE_TYPE_NEW_ARRAY, ATTR_NAME_INTERFACE);
    if (interfaces.get() == nullptr)
        return Core::DeviceList();
    for (Core::CapabilityList::iterator interface = interfaces->BeginChildren(); interface != interfaces->EndChildren();
         ++interface) {
        const Core::CapabilityPtr drives =
            capabilityChildWith(*interface, ATTR_NAME_ATTRIBUTE_NAME, ATTR_NAME_UNIQUE_ID);
        if (!std::all_of(ids.begin(), ids.end(), [&](const Common::string &id) { return offers(drives, id); }))
            continue;
        Core::DeviceList found;
        for (const Common::string &id : ids)
            found.push_back(deviceWithId(context.controller, id));
        return found;
    }
    return Core::DeviceList();
}

// Plans a new array of the drives under the controller, adds it to the tree and discovers it;
// null, with the result failed, when no array is planned.
Core::DevicePtr buildNewArray(const MoveContext &context, const Core::DeviceList &drives, Core::OperationReturn &result)
{
    auto *facet = dynamic_cast<BMICDevice *>(context.controller.get());
    if (facet == nullptr) {
        result = failureWithReason(ATTR_VALUE_OPERATION_FAILURE_REASON_ARRAY_STATUS_NOT_OK);
        return Core::DevicePtr();
    }
    PhysicalDriveMap map(VirtualLogicalDrive::ControllerMap(context.source));
    for (const Core::DevicePtr &drive : drives) {
        Core::AttributePublisher::PublishAttribute(*drive,
                                                   Core::Attribute(ATTR_NAME_DRIVE_TYPE, ATTR_VALUE_DRIVE_TYPE_DATA));
        // Device numbers pass 255 on large controllers: read at full width.
        auto *physical = dynamic_cast<Schema::PhysicalDrive *>(drive.get());
        if (physical != nullptr)
            map.SetBit(physical->GetDeviceNumber(), true);
    }
    Core::DevicePtr planned;
    result = PlanNewArray(map, context.controller, *facet, planned);
    if (!result.IsSuccess() || planned.get() == nullptr)
        return Core::DevicePtr();
    Core::DevicePublisher::Publish(context.controller.get(), planned);
    Core::DeviceFinder finder(context.controller);
    finder.AddAttribute(Core::Attribute(ATTR_NAME_TYPE, ATTR_VALUE_TYPE_ARRAY));
    finder.AddAttribute(Core::Attribute(ATTR_NAME_ARRAY_NUMBER, result.GetAttribute(ATTR_NAME_ARRAY_NUMBER)));
    Core::DevicePtr target = finder.FindFirst(Core::DeviceFinder::SCOPE_DESCENDANTS);
    if (target.get() != nullptr)
        target->Reenumerate(Core::Device::ReenumeratePredicate());
    return target;
}

// A planned array that the move could not fill holds nothing: pending, the next discovery drops it.
void abandon(const Core::DevicePtr &target)
{
    auto *array = dynamic_cast<Schema::Array *>(target.get());
    if (array != nullptr)
        array->SetPending(true);
}

Core::OperationReturn commitPlan(const VirtualArrayPtr &plan)
{
    Core::OperationReturn result;
    plan->Commit(result, false);
    VirtualArray::Discard(plan);
    return result;
}

} // namespace

WriteMoveLogicalDrive::WriteMoveLogicalDrive() : Core::DeviceOperation(7)
{
}

Core::CapabilityPtr WriteMoveLogicalDrive::GetCapability(Core::DevicePtr device)
{
    Core::CapabilityPtr capability = Core::DeviceOperation::GetCapability(device);
    const MoveContext context = readContext(device);
    Core::CapabilityPtr moveType = closedTextArgument(ATTR_NAME_MOVE_TYPE);
    if (context.controller.get() != nullptr) {
        const Core::CapabilityPtr targets = targetArrays(context);
        if (!isEmpty(targets)) {
            Core::CapabilityPtr existing =
                argumentValue(Core::AttributeValue(ATTR_VALUE_MOVE_TYPE_EXISTING_ARRAY), true);
            existing->AddCapability(targets);
            moveType->AddCapability(existing);
        }
        const Core::CapabilityPtr interfaces =
            mayBuildArray(context) ? newArrayDrives(context) : closedTextChoice(ATTR_NAME_INTERFACE);
        if (!isEmpty(interfaces)) {
            Core::AttributePublisher::PublishAttribute(
                interfaces->BeginChildren()->get(),
                Core::Attribute(ATTR_NAME_DEFAULT_VALUE, ATTR_VALUE_DEFAULT_VALUE_TRUE));
            Core::CapabilityPtr fresh =
                argumentValue(Core::AttributeValue(ATTR_VALUE_MOVE_TYPE_NEW_ARRAY), isEmpty(moveType));
            fresh->AddCapability(interfaces);
            moveType->AddCapability(fresh);
        }
    }
    if (isEmpty(moveType))
        Core::AttributePublisher::PublishAttribute(
            capability.get(), Core::Attribute(ATTR_NAME_UNAVAILABLE_REASON,
                                              ATTR_VALUE_UNAVAILABLE_REASON_VALID_TARGET_ARRAY_NOT_AVAILABLE));
    else
        PublishCapability(capability.get(), moveType);
    return capability;
}

Core::OperationReturn WriteMoveLogicalDrive::Visit(Schema::LogicalDrive &drive)
{
    Core::OperationReturn result{Common::string(ATTR_VALUE_STATUS_SUCCESS)};
    if (!HasArgument(ATTR_NAME_UNIQUE_ID))
        SetArgumentStatus(ATTR_VALUE_STATUS_ARGUMENT_MISSING, ATTR_NAME_UNIQUE_ID, result);
    if (!HasArgument(ATTR_NAME_MOVE_TYPE))
        SetArgumentStatus(ATTR_VALUE_STATUS_ARGUMENT_MISSING, ATTR_NAME_MOVE_TYPE, result);
    if (!result.IsSuccess())
        return result;
    const Core::DevicePtr self = drive.GetSharedThis();
    const MoveContext context = readContext(self);
    auto *source = dynamic_cast<Schema::Array *>(context.source.get());
    if (source == nullptr || context.controller.get() == nullptr)
        return failureWithReason(ATTR_VALUE_OPERATION_FAILURE_REASON_ARRAY_STATUS_NOT_OK);
    // Every named device is checked against what the description offers before the tree changes.
    const Core::CapabilityPtr capability = GetCapability(self);
    const bool newArray = GetArgument(ATTR_NAME_MOVE_TYPE) == ATTR_VALUE_MOVE_TYPE_NEW_ARRAY;
    Core::DevicePtr target;
    if (newArray) {
        const Core::DeviceList drives =
            chosenDrives(context, capability, absoluteArgumentValues(*this, ATTR_NAME_UNIQUE_ID));
        if (drives.empty()) {
            SetArgumentStatus(ATTR_VALUE_STATUS_ARGUMENT_INVALID, ATTR_NAME_UNIQUE_ID, result);
            return result;
        }
        target = buildNewArray(context, drives, result);
        if (!result.IsSuccess())
            return result;
    } else {
        const Common::string id = GetArgument(ATTR_NAME_UNIQUE_ID);
        if (!offers(
                classUnder(capability, ATTR_NAME_MOVE_TYPE, ATTR_VALUE_MOVE_TYPE_EXISTING_ARRAY, ATTR_NAME_UNIQUE_ID),
                id)) {
            SetArgumentStatus(ATTR_VALUE_STATUS_ARGUMENT_INVALID, ATTR_NAME_UNIQUE_ID, result);
            return result;
        }
        target = deviceWithId(context.controller, id);
    }
    if (target.get() == nullptr || !target->HasAttributeValue(ATTR_NAME_STATUS, ATTR_VALUE_STATUS_OK)) {
        if (newArray)
            abandon(target);
        return failureWithReason(ATTR_VALUE_OPERATION_FAILURE_REASON_ARRAY_STATUS_NOT_OK);
    }
    const uint32_t sourceDrives = source->GetLogicalDrives().Count();
    VirtualLogicalDrive moved(self);
    moved.SetDriveMaps(source->GetDataDrives(),
                       Common::toUInt16(context.controller->GetAttribute(ATTR_NAME_PHYSICAL_DRIVE_COUNT)));
    const VirtualArrayPtr targetPlan = VirtualArray::Get(target);
    targetPlan->AppendLogicalDrive(moved);
    result = commitPlan(targetPlan);
    if (!result.IsSuccess()) {
        if (newArray)
            abandon(target);
        return result;
    }
    source->RemoveLogicalDrive(drive.GetDriveNumber());
    if (context.source->GetAttribute(ATTR_NAME_LAST_DELETEABLE_LOGICAL_DRIVE) !=
        self->GetAttribute(ATTR_NAME_DRIVE_NUMBER)) {
        const VirtualArrayPtr sourcePlan = VirtualArray::Get(context.source);
        sourcePlan->DeleteLogicalDrive(drive.GetDriveNumber());
        result = commitPlan(sourcePlan);
    }
    if (result.IsSuccess() && sourceDrives == 1)
        source->SetPending(true);
    return result;
}

Common::string WriteMoveLogicalDrive::GetName()
{
    return OPERATION_WRITE_MOVE_LOGICAL_DRIVE;
}

int WriteMoveLogicalDrive::GetKind()
{
    return KIND_WRITE;
}

Core::FilterPtr WriteMoveLogicalDrive::pFilterImpl() const
{
    return Core::FilterPtr(new WriteMoveLogicalDriveFilter(const_cast<WriteMoveLogicalDrive *>(this)));
}

} // namespace Operations
