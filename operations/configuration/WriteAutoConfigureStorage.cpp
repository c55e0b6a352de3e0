#include "operations/configuration/WriteAutoConfigureStorage.h"

#include "operations/common/StorageVocabulary.h"
#include "operations/configuration/AutoConfigurationVocabulary.h"
#include "operations/configuration/ConfigurationRefresh.h"
#include "operations/configuration/ConfigurationTree.h"
#include "operations/configuration/EveryLogicalDriveSeen.h"
#include "operations/configuration/FilterConfigureUnassignedPhysicalDrive.h"
#include "operations/configuration/FilterConfigureUnusedSpace.h"
#include "operations/configuration/MadeLogicalDrives.h"
#include "operations/configuration/PlannedArrays.h"
#include "operations/configuration/UnreadInOffer.h"
#include "operations/configuration/Vocabulary.h"

#include "core/AttributePublisher.h"
#include "core/Device.h"
#include "core/Vocabulary.h"
#include "schema/Array.h"
#include "schema/FindController.h"
#include "schema/Vocabulary.h"

#include <initializer_list>
#include <utility>

namespace Operations {
namespace {

// Asks configure unused space for the level its own capability marks as default.
constexpr char kAnyLevel[] = "Any";

class WriteAutoConfigureStorageFilter : public Core::Filter {
public:
    Core::FilterReturn Evaluate(Core::DevicePtr device) override
    {
        const Core::FilterReturn space = FilterConfigureUnusedSpace().Apply(device);
        if (space.IsAvailable())
            return space;
        return FilterConfigureUnassignedPhysicalDrive().Apply(device);
    }
};

bool hasDataDrives(const Core::DevicePtr &array)
{
    auto *schemaArray = dynamic_cast<Schema::Array *>(array.get());
    return schemaArray != nullptr && schemaArray->GetDataDrives().Count() > 0;
}

Core::OperationReturn performWithArguments(const Core::DevicePtr &device, const char *name,
                                           std::initializer_list<std::pair<const char *, Common::string>> arguments)
{
    const Core::DeviceOperationPtr operation = device->GetOperation(name);
    for (const auto &[argument, value] : arguments)
        operation->AddArgument(Core::DeviceOperation::ACTION_ABSOLUTE, argument, Core::AttributeValue(value));
    return device->Perform(operation);
}

Core::OperationReturn RunConfigureUnassignedPhysicalDrive(const Core::DevicePtr &controller, const Common::string &raid,
                                                          const Common::string &assignSpare)
{
    Core::OperationReturn result{Common::string(ATTR_VALUE_STATUS_SUCCESS)};
    if (!controller->HasOperation(OPERATION_WRITE_CONFIGURE_UNASSIGNED_PHYSICAL_DRIVE))
        return result;
    result = performWithArguments(controller, OPERATION_WRITE_CONFIGURE_UNASSIGNED_PHYSICAL_DRIVE,
                                  {{ATTR_NAME_RAID, raid}, {ATTR_NAME_ASSIGN_SPARE, assignSpare}});
    if (result.IsSuccess())
        RefreshController(controller, result);
    return result;
}

// The arrays are those of the controller when the stage starts: arrays that appear meanwhile are
// not visited.
Core::OperationReturn RunConfigureUnusedSpace(const Core::DevicePtr &controller, const Common::string &raid,
                                              bool anyRaid, MadeLogicalDrives &made)
{
    Core::OperationReturn result{Common::string(ATTR_VALUE_STATUS_SUCCESS)};
    const Common::string level = anyRaid ? Common::string(kAnyLevel) : raid;
    const Core::WriteLedger::Scope reads;
    for (const Core::DevicePtr &array : DevicesOfTypeBelow(controller, ATTR_VALUE_TYPE_ARRAY)) {
        if (!result.IsSuccess())
            break;
        // Whether the array is offered the write is itself read: checked before anything is sent.
        const bool offered = array->HasOperation(OPERATION_WRITE_CONFIGURE_UNUSED_SPACE);
        if (EndsAtRefusedRead(reads, result))
            break;
        if (!offered)
            continue;
        result = performWithArguments(array, OPERATION_WRITE_CONFIGURE_UNUSED_SPACE, {{ATTR_NAME_RAID, level}});
        made.Note(result);
        if (result.IsSuccess())
            RefreshController(controller, result);
    }
    return result;
}

// An array the first stage planned holds drives for the controller only once a logical drive is
// written on it. One the second stage could not fill (the controller takes no more logical drives,
// or the host offers no create on it) is configuration the run did not make: the run fails, with
// the reason the array gives for offering no create.
void FailOnUnfilledPlan(const PlannedArrays &planned, Core::OperationReturn &result)
{
    const Core::DeviceList unfilled = planned.NewPlans();
    if (unfilled.empty())
        return;
    const Common::shared_ptr<Core::AttributeSource> refused =
        (*unfilled.begin())->GetUnavailableOperation(OPERATION_WRITE_CREATE_LOGICAL_DRIVE);
    const Common::string reason = refused.get() != nullptr
                                      ? refused->GetAttribute(ATTR_NAME_UNAVAILABLE_REASON)
                                      : Common::string(ATTR_VALUE_UNAVAILABLE_REASON_NOT_SUPPORTED);
    result = Core::OperationReturn(Common::string(ATTR_VALUE_STATUS_FAILURE));
    Core::AttributePublisher::PublishAttribute(result, Core::Attribute(ATTR_NAME_UNAVAILABLE_REASON, reason));
}

} // namespace

WriteAutoConfigureStorage::WriteAutoConfigureStorage() : Core::DeviceOperation(7)
{
}

Core::CapabilityPtr WriteAutoConfigureStorage::GetCapability(Core::DevicePtr device)
{
    if (device->HasOperation(OPERATION_WRITE_CONFIGURE_UNASSIGNED_PHYSICAL_DRIVE))
        return device->GetOperation(OPERATION_WRITE_CONFIGURE_UNASSIGNED_PHYSICAL_DRIVE)->GetCapability(device);
    for (const Core::DevicePtr &array : DevicesOfTypeBelow(device, ATTR_VALUE_TYPE_ARRAY))
        if (hasDataDrives(array) && array->HasOperation(OPERATION_WRITE_CONFIGURE_UNUSED_SPACE))
            return array->GetOperation(OPERATION_WRITE_CONFIGURE_UNUSED_SPACE)->GetCapability(array);
    Core::CapabilityPtr capability = Core::DeviceOperation::GetCapability(device);
    UnreadInOffer(device).NameOn(*capability);
    return capability;
}

Core::OperationReturn WriteAutoConfigureStorage::Visit(Core::Device *device)
{
    const Common::string raid = GetArgument(ATTR_NAME_RAID);
    const Common::string assignSpare =
        HasArgument(ATTR_NAME_ASSIGN_SPARE) ? GetArgument(ATTR_NAME_ASSIGN_SPARE) : ATTR_VALUE_ASSIGN_SPARE_FALSE;
    const Core::DevicePtr controller = Schema::FindController(device->GetSharedThis());
    if (controller.get() == nullptr)
        return Core::OperationReturn(Common::string(ATTR_VALUE_STATUS_SUCCESS));
    // The passes read the controller again between them: a tree that lacks a logical drive or the
    // arrays would be whole only after the first pass, which planned from less than the controller
    // holds. The tree is checked once, before anything is sent.
    Core::OperationReturn result{Common::string(ATTR_VALUE_STATUS_SUCCESS)};
    if (!EveryLogicalDriveSeen(controller, result))
        return result;
    const PlannedArrays planned(controller);
    const Core::WriteLedger::Scope reads;
    result = RunConfigureUnassignedPhysicalDrive(controller, raid, assignSpare);
    MadeLogicalDrives made;
    if (result.IsSuccess() && !EndsAtRefusedRead(reads, result)) {
        const bool anyRaid = FilterConfigureUnassignedPhysicalDrive().Apply(controller).IsAvailable();
        result = RunConfigureUnusedSpace(controller, raid, anyRaid, made);
        if (result.IsSuccess() && !EndsAtRefusedRead(reads, result))
            FailOnUnfilledPlan(planned, result);
    }
    made.Name(result);
    // An array the first stage planned is the controller's only once a logical drive is written on
    // it: a run that stops leaves the others to no one, holding drives.
    if (!result.IsSuccess())
        planned.TakeBack();
    return result;
}

Common::string WriteAutoConfigureStorage::GetName()
{
    return OPERATION_WRITE_AUTO_CONFIGURE_STORAGE;
}

int WriteAutoConfigureStorage::GetKind()
{
    return KIND_WRITE;
}

Core::FilterPtr WriteAutoConfigureStorage::pFilterImpl() const
{
    return Core::FilterPtr(new WriteAutoConfigureStorageFilter());
}

} // namespace Operations
