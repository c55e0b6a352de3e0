/*
 * Offers unassigned drives grouped by interface and plans a new array from the ones named. The
 * write checks its arguments against the same capability that callers are shown, built afresh at
 * that moment, so the rules for usable drives live in one place. Accepted ids become devices, then
 * bits in a drive map, and the map is what the plan is made from. The tree is changed here only
 * after the plan succeeded: first the drives are marked as data drives, then the array is
 * attached.
 */
#include "operations/configuration/WriteCreateArray.h"

#include "operations/common/ArgumentCapability.h"
#include "operations/common/ArgumentNumber.h"
#include "operations/common/ControllerVocabulary.h"
#include "operations/common/DriveVocabulary.h"
#include "operations/common/FirstArrayController.h"
#include "operations/common/SetArgumentStatus.h"
#include "operations/common/Vocabulary.h"
#include "operations/configuration/ConfigurationTree.h"
#include "operations/configuration/ConfigurationVocabulary.h"
#include "operations/configuration/ControllerRaidClass.h"
#include "operations/configuration/FilterCreateArray.h"
#include "operations/configuration/PlanNewArray.h"
#include "operations/configuration/UnreadInOffer.h"
#include "operations/configuration/Vocabulary.h"

#include "commands/PhysicalDriveMap.h"
#include "core/AttributePublisher.h"
#include "core/DeviceFinder.h"
#include "core/Vocabulary.h"
#include "foundation/NumberText.h"
#include "schema/ArrayController.h"
#include "schema/FindController.h"
#include "schema/StorageSystem.h"
#include "schema/Vocabulary.h"
#include "transport/BMICDevice.h"

#include <algorithm>
#include <array>
#include <vector>

namespace Operations {
namespace {

// Drive states that keep an unassigned drive out of a new array.
constexpr const char *kExcludedStates[] = {ATTR_VALUE_STATUS_NOT_SUPPORTED,     ATTR_VALUE_STATUS_QUEUED_FOR_ERASE,
                                           ATTR_VALUE_STATUS_ERASE_IN_PROGRESS, ATTR_VALUE_STATUS_ERASE_COMPLETED,
                                           ATTR_VALUE_STATUS_ERASE_FAILED,      ATTR_VALUE_STATUS_ERASE_ABORTED,
                                           ATTR_VALUE_STATUS_SIZE_NOT_VALID};
// The interfaces a new array may be made of, in the order they are offered; the first offered is
// the default, and automatic configuration works through them in this order.
constexpr const char *kInterfaces[] = {ATTR_VALUE_INTERFACE_PARALLEL,   ATTR_VALUE_INTERFACE_SATA,
                                       ATTR_VALUE_INTERFACE_SATA_SSD,   ATTR_VALUE_INTERFACE_SAS,
                                       ATTR_VALUE_INTERFACE_SAS_SSD,    ATTR_VALUE_INTERFACE_SATA_LOGICAL,
                                       ATTR_VALUE_INTERFACE_SAS_LOGICAL};
// Sizes the per-interface table in interfaceChoice and also serves as the index that means an
// interface was not found.
constexpr std::size_t kInterfaceCount = std::size(kInterfaces);

// Decides by status alone; the caller has already tested that the drive is unassigned. A drive in
// predictive failure is offered when predictive spare rebuild is off and held back when it is on.
bool isOffered(const Core::Device &drive, bool predictiveSpareRebuild)
{
    for (const char *state : kExcludedStates)
        if (drive.HasAttributeValue(ATTR_NAME_STATUS, state))
            return false;
    // A drive in predictive failure is kept for the rebuild while that is enabled.
    return !predictiveSpareRebuild || !drive.HasAttributeValue(ATTR_NAME_STATUS, ATTR_VALUE_STATUS_PREDICTIVE_FAILURE);
}

// Returns the position in kInterfaces, or kInterfaceCount for an interface that is not listed,
// because the search then stops at the end. Callers must test for that value before using the
// result as an index.
std::size_t interfaceIndex(const Core::Device &drive)
{
    const Common::string interface = drive.GetAttribute(ATTR_NAME_INTERFACE);
    return static_cast<std::size_t>(std::find_if(std::begin(kInterfaces), std::end(kInterfaces),
                                                 [&](const char *each) { return interface == each; }) -
                                    std::begin(kInterfaces));
}

bool hasChildren(const Core::CapabilityPtr &node)
{
    return node->BeginChildren() != node->EndChildren();
}

// One interface instance per interface with offered drives, each over the class of its drives.
Core::CapabilityPtr interfaceChoice(const Core::DevicePtr &controller)
{
    // This may be null. Predictive rebuild then counts as off and the drive limit becomes 0, while
    // the drives themselves are still listed.
    const Core::Device *arrayController = firstArrayControllerAtOrBelow(*controller);
    const bool predictive = arrayController != nullptr &&
                            arrayController->HasPrivateAttributeValue(ATTR_NAME_PREDICTIVE_SPARE_REBUILD,
                                                                      ATTR_VALUE_PREDICTIVE_SPARE_REBUILD_ENABLED);
    const unsigned short limit =
        arrayController == nullptr
            ? 0
            : arrayController->GetPrivateAttribute(ATTR_NAME_MAX_DRIVES_PER_ARRAY).as<unsigned short>();
    // Slot i collects the drives of kInterfaces[i], so the table and the list must keep the same
    // order and length.
    std::array<Core::CapabilityPtr, kInterfaceCount> drives;
    for (Core::CapabilityPtr &each : drives)
        each = argumentClass(ATTR_NAME_UNIQUE_ID, ATTR_VALUE_INSTANCE_TYPE_DEVICE, ATTR_VALUE_CARDINALITY_MULTIPLE,
                             ATTR_VALUE_INSTANCE_RANGE_CLOSED);
    for (const Core::DevicePtr &drive : DevicesOfTypeBelow(controller, ATTR_VALUE_TYPE_PHYSICAL_DRIVE)) {
        if (!drive->HasAttributeValue(ATTR_NAME_DRIVE_TYPE, ATTR_VALUE_DRIVE_TYPE_UNASSIGNED) ||
            !isOffered(*drive, predictive))
            continue;
        const std::size_t index = interfaceIndex(*drive);
        // A drive whose interface is not listed is left out of the offer, which also makes the
        // write refuse it.
        if (index < kInterfaceCount)
            drives[index]->AddCapability(
                argumentValue(Core::AttributeValue(drive->GetAttribute(ATTR_NAME_UNIQUE_ID)), false));
    }
    Core::CapabilityPtr interfaces = closedTextChoice(ATTR_NAME_INTERFACE);
    for (std::size_t index = 0; index < kInterfaceCount; ++index) {
        // An interface without usable drives is skipped, so each interface shown has at least one
        // drive to choose, matching the minimum of 1 published below.
        if (!hasChildren(drives[index]))
            continue;
        Core::AttributePublisher::PublishAttribute(
            drives[index].get(), Core::Attribute(ATTR_NAME_CARDINALITY_MULTIPLE_MAXIMUM, Common::toString(limit)));
        Core::AttributePublisher::PublishAttribute(drives[index].get(),
                                                   Core::Attribute(ATTR_NAME_CARDINALITY_MULTIPLE_MINIMUM, "1"));
        // The default goes to the first interface added, as the choice has no children until then.
        // With only SATA SSD and SAS drives present, indexes 2 and 3 are filled and SATA SSD
        // becomes the default.
        Core::CapabilityPtr instance =
            argumentValue(Core::AttributeValue(kInterfaces[index]), !hasChildren(interfaces));
        instance->AddCapability(drives[index]);
        interfaces->AddCapability(instance);
    }
    return interfaces;
}

// The named drives, each once in the order first named.
std::vector<Common::string> namedDrives(const Core::DeviceOperation &operation)
{
    // The operation holds one argument per drive, so ids are gathered from the whole argument
    // list. Naming A, B, A yields A, B.
    std::vector<Common::string> ids;
    for (Core::DeviceOperation::ArgumentList::const_iterator argument = operation.BeginArguments();
         argument != operation.EndArguments(); ++argument) {
        // Arguments with another action or another name are passed over without an error.
        if (argument->first != Core::DeviceOperation::ACTION_ABSOLUTE || argument->second.first != ATTR_NAME_UNIQUE_ID)
            continue;
        const Common::string id = argument->second.second.toString();
        if (std::find(ids.begin(), ids.end(), id) == ids.end())
            ids.push_back(id);
    }
    return ids;
}

// Whether one interface of the choice offers every named drive.
bool oneInterfaceOffers(const Core::CapabilityPtr &capability, const std::vector<Common::string> &ids)
{
    const Core::CapabilityPtr interfaces =
        capabilityChildWith(capability, ATTR_NAME_ATTRIBUTE_NAME, ATTR_NAME_INTERFACE);
    // GetCapability publishes no interface choice when no drive is usable, so the missing node
    // means that nothing can be accepted.
    if (interfaces.get() == nullptr)
        return false;
    for (Core::CapabilityList::iterator interface = interfaces->BeginChildren(); interface != interfaces->EndChildren();
         ++interface) {
        const Core::CapabilityPtr drives =
            capabilityChildWith(*interface, ATTR_NAME_ATTRIBUTE_NAME, ATTR_NAME_UNIQUE_ID);
        // The ids must all be found under the same interface: one SAS and one SATA drive are each
        // offered, yet no single interface holds both, so the pair is refused. An empty list would
        // pass this test wherever an interface exists, which is why createArray turns it away
        // earlier.
        if (std::all_of(ids.begin(), ids.end(), [&](const Common::string &id) {
                return capabilityChildWith(drives, ATTR_NAME_UNIQUE_ID, id.c_str()).get() != nullptr;
            }))
            return true;
    }
    return false;
}

Core::DevicePtr deviceWithId(const Core::DevicePtr &controller, const Common::string &id)
{
    // The search is by unique id alone and does not test the device type. It relies on the caller
    // having matched the id against the offered physical drives first.
    Core::DeviceFinder finder(controller);
    finder.AddAttribute(Core::Attribute(ATTR_NAME_UNIQUE_ID, id));
    return finder.FindFirst(Core::DeviceFinder::SCOPE_DESCENDANTS);
}

// Sets the drives' bits, their device numbers read at full width; false, with the map unfinished,
// when a drive's number is missing or lies beyond the map, where it would name no drive or another.
bool placeDrives(const Core::DeviceList &drives, PhysicalDriveMap &map)
{
    for (const Core::DevicePtr &drive : drives) {
        const std::optional<uint64_t> number =
            wholeDecimal(drive->GetAttribute(ATTR_NAME_DEVICE_NUMBER).c_str(), UINT16_MAX);
        // Valid numbers run from 0 to BitCount() - 1: a map of 128 bits takes 127 and refuses 128.
        if (!number || *number >= map.BitCount())
            return false;
        // The cast loses nothing, since the number was read with an upper limit of UINT16_MAX.
        map.SetBit(static_cast<uint32_t>(*number), true);
    }
    return true;
}

} // namespace

WriteCreateArray::WriteCreateArray() : Core::DeviceOperation(7)
{
}

Core::OperationReturn WriteCreateArray::Visit(Schema::StorageSystem &storageSystem)
{
    return createArray(storageSystem);
}

Core::OperationReturn WriteCreateArray::Visit(Schema::ArrayController &controller)
{
    return createArray(controller);
}

Core::CapabilityPtr WriteCreateArray::GetCapability(Core::DevicePtr device)
{
    Core::CapabilityPtr capability = Core::DeviceOperation::GetCapability(device);
    UnreadInOffer(device).NameOn(*capability);
    const Core::DevicePtr controller = Schema::FindController(device);
    if (controller.get() == nullptr)
        return capability;
    const Core::CapabilityPtr interfaces = interfaceChoice(controller);
    // An empty choice is not published, so a controller without usable drives shows no interface
    // argument at all.
    if (hasChildren(interfaces))
        PublishCapability(capability.get(), interfaces);
    return capability;
}

Common::string WriteCreateArray::GetName()
{
    return OPERATION_WRITE_CREATE_ARRAY;
}

int WriteCreateArray::GetKind()
{
    return KIND_WRITE;
}

Core::FilterPtr WriteCreateArray::pFilterImpl() const
{
    return Core::FilterPtr(new FilterCreateArray());
}

Core::OperationReturn WriteCreateArray::createArray(Core::Device &device)
{
    Core::OperationReturn result{Common::string(ATTR_VALUE_STATUS_SUCCESS)};
    // The ids are read and tested for emptiness before the controller is looked up, so a request
    // naming no drive is reported as a missing argument, not an invalid one.
    const std::vector<Common::string> ids = namedDrives(*this);
    if (ids.empty()) {
        SetArgumentStatus(ATTR_VALUE_STATUS_ARGUMENT_MISSING, ATTR_NAME_UNIQUE_ID, result);
        return result;
    }
    const Core::DevicePtr self = device.GetSharedThis();
    const Core::DevicePtr controller = Schema::FindController(self);
    // The drive map and the plan both need the device's BMIC interface, so a device without it is
    // refused below with the same status as a drive that is not offered.
    auto *facet = dynamic_cast<BMICDevice *>(&device);
    // Only drives the capability offers may form the array: a data drive of another array, a
    // drive being erased or any other device named here would have its data overwritten.
    if (controller.get() == nullptr || facet == nullptr || !oneInterfaceOffers(GetCapability(self), ids)) {
        SetArgumentStatus(ATTR_VALUE_STATUS_ARGUMENT_INVALID, ATTR_NAME_UNIQUE_ID, result);
        return result;
    }
    Core::DeviceList drives;
    for (const Common::string &id : ids)
        drives.push_back(deviceWithId(controller, id));
    PhysicalDriveMap map(*facet);
    // A map that could not be finished is dropped by this return, before any plan is made from it.
    if (!placeDrives(drives, map)) {
        SetArgumentStatus(ATTR_VALUE_STATUS_ARGUMENT_INVALID, ATTR_NAME_UNIQUE_ID, result);
        return result;
    }
    Core::DevicePtr planned;
    result = PlanNewArray(map, controller, *facet, planned);
    // A success that yields no array is passed on as it is, with no drive marked and no child
    // added.
    if (!result.IsSuccess() || planned.get() == nullptr)
        return result;
    // The drives are marked only once the array is planned, so a refused plan leaves them offered.
    for (const Core::DevicePtr &drive : drives)
        Core::AttributePublisher::PublishAttribute(*drive,
                                                   Core::Attribute(ATTR_NAME_DRIVE_TYPE, ATTR_VALUE_DRIVE_TYPE_DATA));
    // Attaching comes last, so none of the early returns above adds an array to the device.
    device.AddChildDevice(planned);
    return result;
}

} // namespace Operations
