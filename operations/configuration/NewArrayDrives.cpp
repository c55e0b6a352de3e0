/*
 * Offers, checks, builds and withdraws new arrays made of unassigned drives. newArrayInterfaces
 * builds a capability tree: an interface class, one instance per interface with enough drives, and
 * below each a class of drive ids. publishTargetChoice hangs that tree under a root, and
 * offeredNewArrayDrives checks chosen ids against it and resolves them to devices. buildNewArray
 * plans an array from such devices and publishes it in the device tree, and withdrawPlannedArray
 * takes it out again and frees its drives. The remaining functions are small searches over
 * capabilities and drive states.
 */
#include "operations/configuration/NewArrayDrives.h"

#include "operations/common/ArgumentCapability.h"
#include "operations/common/AssociationVocabulary.h"
#include "operations/common/ControllerVocabulary.h"
#include "operations/common/DriveVocabulary.h"
#include "operations/common/FirstArrayController.h"
#include "operations/common/StorageVocabulary.h"
#include "operations/common/TreeSearches.h"
#include "operations/common/Vocabulary.h"
#include "operations/configuration/AttributeNumber.h"
#include "operations/configuration/ConfigurationTree.h"
#include "operations/configuration/ConfigurationVocabulary.h"
#include "operations/configuration/ControllerRaidClass.h"
#include "operations/configuration/FilterCreateArray.h"
#include "operations/configuration/NamedDrives.h"
#include "operations/configuration/PlanNewArray.h"
#include "operations/configuration/VirtualLogicalDrive.h"

#include "core/AttributePublisher.h"
#include "core/CapabilityPublisher.h"
#include "core/DeviceFinder.h"
#include "core/DevicePublisher.h"
#include "core/Vocabulary.h"
#include "foundation/NumberText.h"
#include "schema/Array.h"
#include "schema/FindController.h"
#include "schema/PhysicalDrive.h"
#include "schema/Vocabulary.h"
#include "transport/BMICDevice.h"

#include <algorithm>
#include <iterator>

namespace Operations {
namespace {

// Drive states that keep an unassigned drive out of a new array.
constexpr const char *kUnsuitableStates[] = {ATTR_VALUE_STATUS_NOT_SUPPORTED,     ATTR_VALUE_STATUS_QUEUED_FOR_ERASE,
                                             ATTR_VALUE_STATUS_ERASE_IN_PROGRESS, ATTR_VALUE_STATUS_ERASE_COMPLETED,
                                             ATTR_VALUE_STATUS_ERASE_FAILED,      ATTR_VALUE_STATUS_ERASE_ABORTED,
                                             ATTR_VALUE_STATUS_SIZE_NOT_VALID};
// The interfaces a new array may be made of, in the order they are offered.
constexpr const char *kInterfaces[] = {ATTR_VALUE_INTERFACE_SATA, ATTR_VALUE_INTERFACE_SATA_SSD,
                                       ATTR_VALUE_INTERFACE_SAS, ATTR_VALUE_INTERFACE_SAS_SSD};

// Combines the state check with a size check on the blocks left after the reserved ones.
bool isSuitable(const Core::DevicePtr &drive, uint64_t blocksPerDrive, bool predictiveSpareRebuild)
{
    if (isExcludedDrive(drive, kUnsuitableStates, predictiveSpareRebuild))
        return false;
    const uint64_t total = attributeNumber(*drive, ATTR_NAME_TOTAL_BLOCKS);
    const uint64_t reserved = attributeNumber(*drive, ATTR_NAME_RIS_BLOCKS);
    // The first comparison keeps the unsigned subtraction from wrapping. With 1000 blocks in total
    // and 100 reserved, a need of 900 per drive passes and 901 does not.
    return total >= reserved && total - reserved >= blocksPerDrive;
}

bool predictiveSpareRebuildOn(const Core::DevicePtr &controller)
{
    // The setting is a private attribute of the array controller, which may be the given device or
    // lie below it; without an array controller it counts as off.
    const Core::Device *arrayController = firstArrayControllerAtOrBelow(*controller);
    return arrayController != nullptr &&
           arrayController->HasPrivateAttributeValue(ATTR_NAME_PREDICTIVE_SPARE_REBUILD,
                                                     ATTR_VALUE_PREDICTIVE_SPARE_REBUILD_ENABLED);
}

// Whether a new array may be planned under the controller.
bool mayPlanNewArray(const Core::DevicePtr &controller)
{
    // A refusal by the filter is final except for one reason, the maximum array count. In that
    // case the numbers of arrays and logical drives are each compared with the controller's
    // logical drive limit instead.
    const Core::FilterReturn answer = FilterCreateArray().Apply(controller);
    if (answer.IsAvailable())
        return true;
    auto *facet = dynamic_cast<BMICDevice *>(controller.get());
    if (facet == nullptr ||
        !answer.HasAttributeValue(ATTR_NAME_UNAVAILABLE_REASON, ATTR_VALUE_UNAVAILABLE_REASON_MAX_ARRAY_COUNT_REACHED))
        return false;
    const auto arrays = DevicesOfTypeBelow(controller, ATTR_VALUE_TYPE_ARRAY);
    const auto drives = logicalDrivesBelow(controller);
    return drives.size() <= facet->getMaxLogicalDrives() && arrays.size() <= facet->getMaxLogicalDrives();
}

} // namespace

// Gives an interface class without children when nothing can be offered, never null, so callers
// test it with hasNoChild.
Core::CapabilityPtr newArrayInterfaces(const Core::DevicePtr &controller, uint16_t count, uint64_t blocksPerDrive)
{
    Core::CapabilityPtr interfaces = closedTextChoice(ATTR_NAME_INTERFACE);
    if (count == 0 || controller.get() == nullptr || !mayPlanNewArray(controller))
        return interfaces;
    // Read once, since the setting is the same for every drive tested below.
    const bool predictive = predictiveSpareRebuildOn(controller);
    Core::DeviceList unassigned;
    Core::DeviceFinder finder(controller);
    finder.AddAttribute(Core::Attribute(ATTR_NAME_TYPE, ATTR_VALUE_TYPE_PHYSICAL_DRIVE));
    finder.AddAttribute(Core::Attribute(ATTR_NAME_DRIVE_TYPE, ATTR_VALUE_DRIVE_TYPE_UNASSIGNED));
    finder.FindAll(unassigned, Core::DeviceFinder::SCOPE_DESCENDANTS);
    // Each interface is counted on its own, so an offered array never mixes them. With a count of
    // 3, two SATA and four SAS drives that are suitable give a SAS instance only, listing all
    // four.
    for (const char *interface : kInterfaces) {
        Core::CapabilityPtr drives = argumentClass(ATTR_NAME_UNIQUE_ID, ATTR_VALUE_INSTANCE_TYPE_DEVICE,
                                                   ATTR_VALUE_CARDINALITY_MULTIPLE, ATTR_VALUE_INSTANCE_RANGE_CLOSED);
        unsigned found = 0;
        for (const Core::DevicePtr &drive : unassigned) {
            if (!drive->HasAttributeValue(ATTR_NAME_INTERFACE, interface) ||
                !isSuitable(drive, blocksPerDrive, predictive))
                continue;
            drives->AddCapability(argumentValue(Core::AttributeValue(drive->GetAttribute(ATTR_NAME_UNIQUE_ID)), false));
            ++found;
        }
        if (found < count)
            continue;
        // The same number as minimum and maximum makes the choice exactly that many drives.
        const Common::string n = Common::toString(count);
        Core::AttributePublisher::PublishAttribute(drives.get(),
                                                   Core::Attribute(ATTR_NAME_CARDINALITY_MULTIPLE_MAXIMUM, n));
        Core::AttributePublisher::PublishAttribute(drives.get(),
                                                   Core::Attribute(ATTR_NAME_CARDINALITY_MULTIPLE_MINIMUM, n));
        // The flag is true only while the class is still empty, so just the first interface that
        // qualifies gets it, and the order of kInterfaces decides which one that is.
        Core::CapabilityPtr instance = argumentValue(Core::AttributeValue(interface), hasNoChild(interfaces));
        instance->AddCapability(drives);
        interfaces->AddCapability(instance);
    }
    return interfaces;
}

// Publishes a choice between an existing target and a new array, leaving out a side that has
// nothing to offer. If both sides are empty, the root gets the reason and no choice at all.
void publishTargetChoice(Core::Capability &root, const char *typeName, const char *existing, const char *fresh,
                         const Core::CapabilityPtr &targets, const Core::CapabilityPtr &interfaces,
                         const char *unavailableReason)
{
    Core::CapabilityPtr choice = closedTextArgument(typeName);
    if (!hasNoChild(targets)) {
        Core::CapabilityPtr instance = argumentValue(Core::AttributeValue(existing), true);
        instance->AddCapability(targets);
        choice->AddCapability(instance);
    }
    if (!hasNoChild(interfaces)) {
        // The new array gets the flag only when no existing target was added above, so exactly one
        // instance in the choice has it.
        Core::CapabilityPtr instance = argumentValue(Core::AttributeValue(fresh), hasNoChild(choice));
        instance->AddCapability(interfaces);
        choice->AddCapability(instance);
    }
    if (hasNoChild(choice))
        Core::AttributePublisher::PublishAttribute(&root,
                                                   Core::Attribute(ATTR_NAME_UNAVAILABLE_REASON, unavailableReason));
    else
        Core::CapabilityPublisher::PublishCapability(&root, choice);
}

// Accepts the ids only if one single interface offers them all. Every refusal is an empty list,
// which cannot be mistaken for success because a count of zero is refused too.
Core::DeviceList offeredNewArrayDrives(const Core::DevicePtr &controller, const Core::CapabilityPtr &interfaces,
                                       const std::vector<Common::string> &ids, uint16_t count)
{
    if (count == 0 || ids.size() != count || interfaces.get() == nullptr)
        return Core::DeviceList();
    // Compares each id with those after it; a repeated id would satisfy the count while naming
    // fewer drives.
    for (auto id = ids.begin(); id != ids.end(); ++id)
        if (std::find(std::next(id), ids.end(), *id) != ids.end())
            return Core::DeviceList();
    for (Core::CapabilityList::iterator interface = interfaces->BeginChildren(); interface != interfaces->EndChildren();
         ++interface) {
        const Core::CapabilityPtr drives =
            capabilityChildWith(*interface, ATTR_NAME_ATTRIBUTE_NAME, ATTR_NAME_UNIQUE_ID);
        // Ids spread over two interfaces fail this test for both, so they end in the empty list.
        if (!std::all_of(ids.begin(), ids.end(), [&](const Common::string &id) { return offersId(drives, id); }))
            continue;
        Core::DeviceList found;
        // The devices are listed in the order of the ids given.
        for (const Common::string &id : ids)
            found.push_back(deviceWithId(controller, id));
        return found;
    }
    return Core::DeviceList();
}

// Returns the published array, with the plan's answer in result. Callers have to check both: the
// search at the end can come back null although the plan succeeded.
Core::DevicePtr buildNewArray(const Core::DevicePtr &controller, const Core::DevicePtr &sizedLike,
                              const Core::DeviceList &drives, Core::OperationReturn &result)
{
    auto *facet = dynamic_cast<BMICDevice *>(controller.get());
    // Without a command facet nothing can be planned, and the tree has not been changed yet.
    if (facet == nullptr) {
        result = Core::OperationReturn(Common::string(ATTR_VALUE_STATUS_FAILURE));
        Core::AttributePublisher::PublishAttribute(
            result, Core::Attribute(ATTR_NAME_OPERATION_FAILURE_REASON,
                                    ATTR_VALUE_OPERATION_FAILURE_REASON_ARRAY_STATUS_NOT_OK));
        return Core::DevicePtr();
    }
    // The map is made from sizedLike and the chosen drives' bits are then added by device number.
    PhysicalDriveMap map(VirtualLogicalDrive::ControllerMap(sizedLike));
    for (const Core::DevicePtr &drive : drives) {
        // Device numbers pass 255 on large controllers: read at full width.
        auto *physical = dynamic_cast<Schema::PhysicalDrive *>(drive.get());
        if (physical != nullptr)
            map.SetBit(physical->GetDeviceNumber(), true);
    }
    Core::DevicePtr planned;
    result = PlanNewArray(map, controller, *facet, planned);
    if (!result.IsSuccess() || planned.get() == nullptr)
        return Core::DevicePtr();
    // Marked only once the array is planned, so a refused plan leaves the drives offered.
    for (const Core::DevicePtr &drive : drives)
        Core::AttributePublisher::PublishAttribute(*drive,
                                                   Core::Attribute(ATTR_NAME_DRIVE_TYPE, ATTR_VALUE_DRIVE_TYPE_DATA));
    // The array has to be in the tree before the search below, which looks it up by the number the
    // plan answered and so returns the device as the tree holds it.
    Core::DevicePublisher::Publish(controller.get(), planned);
    Core::DeviceFinder finder(controller);
    finder.AddAttribute(Core::Attribute(ATTR_NAME_TYPE, ATTR_VALUE_TYPE_ARRAY));
    finder.AddAttribute(Core::Attribute(ATTR_NAME_ARRAY_NUMBER, result.GetAttribute(ATTR_NAME_ARRAY_NUMBER)));
    Core::DevicePtr target = finder.FindFirst(Core::DeviceFinder::SCOPE_DESCENDANTS);
    // Enumerated here so that the caller receives the array with whatever enumeration puts below
    // it.
    if (target.get() != nullptr)
        target->Reenumerate(Core::Device::ReenumeratePredicate());
    return target;
}

// Undoes what buildNewArray did to the tree and sends no command itself. A device that is no
// array, or has no controller above it, is left as it is.
void withdrawPlannedArray(const Core::DevicePtr &array)
{
    auto *planned = dynamic_cast<Schema::Array *>(array.get());
    const Core::DevicePtr controller = Schema::FindController(array);
    if (planned == nullptr || controller.get() == nullptr)
        return;
    // Drives are matched by their bit in the array's data map, so all of this runs while the array
    // object is still at hand and published.
    for (const Core::DevicePtr &drive : DevicesOfTypeBelow(controller, ATTR_VALUE_TYPE_PHYSICAL_DRIVE)) {
        auto *physical = dynamic_cast<Schema::PhysicalDrive *>(drive.get());
        if (physical == nullptr || !planned->GetDataDrives().IsSet(physical->GetDeviceNumber()))
            continue;
        Core::AttributePublisher::PublishAttribute(*drive,
                                                   Core::Attribute(ATTR_NAME_DRIVE_TYPE, ATTR_VALUE_DRIVE_TYPE_UNASSIGNED));
        // Besides the drive type, the links that tie a drive to an array must go, or the drive
        // would be unassigned and still associated.
        for (const char *name : {ASSOCIATION_DATA_DRIVE, ASSOCIATION_SPARE_DRIVE, ASSOCIATION_TRANSIENT_DATA_DRIVE})
            drive->RemoveAssociation(name);
    }
    // An array that has no parent is not published anywhere, so there is nothing to take it out
    // of.
    const Core::DevicePtr parent = array->GetParent();
    if (parent.get() != nullptr)
        Core::DevicePublisher::UnpublishDevice(parent.get(), array);
}

// Goes down three levels: the class called name under the node, its instance with the value, and
// the class called childName under that instance. For instance, an interface class, its SATA
// instance and the id class below it.
Core::CapabilityPtr classUnder(const Core::CapabilityPtr &node, const char *name, const char *value,
                               const char *childName)
{
    const Core::CapabilityPtr instance =
        capabilityChildWith(capabilityChildWith(node, ATTR_NAME_ATTRIBUTE_NAME, name), name, value);
    return capabilityChildWith(instance, ATTR_NAME_ATTRIBUTE_NAME, childName);
}

// The listed states always exclude a drive; a predicted failure does so only while predictive
// spare rebuild is on.
bool isExcludedDrive(const Core::DevicePtr &drive, std::span<const char *const> states, bool predictiveSpareRebuild)
{
    for (const char *state : states)
        if (drive->HasAttributeValue(ATTR_NAME_STATUS, state))
            return true;
    return predictiveSpareRebuild && drive->HasAttributeValue(ATTR_NAME_STATUS, ATTR_VALUE_STATUS_PREDICTIVE_FAILURE);
}

// Looks for a value child with exactly this id in the class.
bool offersId(const Core::CapabilityPtr &idClass, const Common::string &id)
{
    return capabilityChildWith(idClass, ATTR_NAME_UNIQUE_ID, id.c_str()).get() != nullptr;
}

// The node must not be null, as it is dereferenced without a test.
bool hasNoChild(const Core::CapabilityPtr &node)
{
    return node->BeginChildren() == node->EndChildren();
}

} // namespace Operations
