/*
 * Builds the offer of spare drives for one array and carries out the request that names them. The
 * filter, the offer and the request each read a new SpareContext from the tree, so no state passes
 * from one to the next. The filter calls the operation's own GetCapability, which ties
 * availability to what the offer really holds. A request runs in a fixed order: judge every named
 * drive, check tree and controller against the plan, show the chosen drives as spares, then
 * rewrite the logical drives' configurations. Up to the showing step, a refusal leaves the drive
 * types in the tree untouched.
 */
#include "operations/configuration/WriteManageSpareDrive.h"

#include "operations/common/ArgumentCapability.h"
#include "operations/common/ArrayInfoVocabulary.h"
#include "operations/common/ControllerVocabulary.h"
#include "operations/common/DriveVocabulary.h"
#include "operations/common/FilterControllerStatus.h"
#include "operations/common/LogicalDriveVocabulary.h"
#include "operations/common/SetArgumentStatus.h"
#include "operations/common/StorageVocabulary.h"
#include "operations/common/TreeSearches.h"
#include "operations/common/Vocabulary.h"
#include "operations/configuration/AttributeNumber.h"
#include "operations/configuration/EditLogicalDriveConfiguration.h"
#include "operations/configuration/EveryLogicalDriveSeen.h"
#include "operations/configuration/PlanCheck.h"
#include "operations/configuration/ArrayResizeVocabulary.h"
#include "operations/configuration/SpareVocabulary.h"
#include "operations/configuration/UnreadInOffer.h"
#include "operations/configuration/VirtualLogicalDrive.h"
#include "operations/configuration/Vocabulary.h"
#include "operations/discovery/switches/CapabilityMask.h"

#include "commands/FieldMaps.h"
#include "core/AttributePublisher.h"
#include "core/CapabilityFinder.h"
#include "core/DeviceFinder.h"
#include "core/Filter.h"
#include "core/Vocabulary.h"
#include "foundation/NumberText.h"
#include "schema/Array.h"
#include "schema/FindController.h"
#include "schema/LogicalDrive.h"
#include "schema/PhysicalDrive.h"
#include "schema/Vocabulary.h"

#include <utility>
#include <vector>

namespace Operations {
namespace {

// Drive states that are never offered as spares, whatever the spare mode.
constexpr const char *kNeverOffered[] = {ATTR_VALUE_STATUS_NOT_SUPPORTED,     ATTR_VALUE_STATUS_QUEUED_FOR_ERASE,
                                         ATTR_VALUE_STATUS_ERASE_IN_PROGRESS, ATTR_VALUE_STATUS_ERASE_COMPLETED,
                                         ATTR_VALUE_STATUS_ERASE_FAILED,      ATTR_VALUE_STATUS_ERASE_ABORTED};

// What the spares of one array are weighed against, read afresh from the tree.
struct SpareContext {
    // Kept together with schemaArray, which is a plain pointer to the same device and owns
    // nothing.
    Core::DevicePtr array;
    // Null when the device is no Schema::Array. The helpers below dereference it untested, so
    // GetCapability and the filter test it first; Visit starts from an array and needs no test.
    Schema::Array *schemaArray = nullptr;
    // The controlling device: the storage system above the array, else its array controller.
    Core::DevicePtr controller;
    // The least size, in blocks, that a drive needs to serve as a new spare of this array.
    uint64_t blocksPerDrive = 0;
    Common::string interface;
    // Loosens the demands on the array (one data drive or RAID 0 will do) and tightens those on
    // the spare (a predicted failure rules it out).
    bool predictiveSpareRebuild = false;
};

// Works for any non-null device: one that is not an array leaves schemaArray null, and one without
// a controlling device counts as having predictive spare rebuild off.
SpareContext readContext(const Core::DevicePtr &array)
{
    SpareContext context;
    context.array = array;
    context.schemaArray = dynamic_cast<Schema::Array *>(array.get());
    context.controller = Schema::FindController(array);
    context.blocksPerDrive = Common::parseUInt64(array->GetAttribute(ATTR_NAME_TOTAL_BLOCKS_PER_PHYSICAL_DRIVE));
    context.interface = array->GetAttribute(ATTR_NAME_INTERFACE);
    // The null test has to come first, since FindController's result is dereferenced right after
    // it.
    context.predictiveSpareRebuild =
        context.controller.get() != nullptr &&
        context.controller->HasPrivateAttributeValue(ATTR_NAME_PREDICTIVE_SPARE_REBUILD,
                                                     ATTR_VALUE_PREDICTIVE_SPARE_REBUILD_ENABLED);
    return context;
}

// A null controller gives an empty list, so an array without one ends up with no drives on offer.
Core::DeviceList drivesOfType(const Core::DevicePtr &controller, const char *driveType)
{
    Core::DeviceList found;
    if (controller.get() == nullptr)
        return found;
    Core::DeviceFinder finder(controller);
    finder.AddAttribute(Core::Attribute(ATTR_NAME_TYPE, ATTR_VALUE_TYPE_PHYSICAL_DRIVE));
    finder.AddAttribute(Core::Attribute(ATTR_NAME_DRIVE_TYPE, driveType));
    finder.FindAll(found, Core::DeviceFinder::SCOPE_DESCENDANTS);
    return found;
}

// Spares of any array first, then unassigned drives; data drives never.
Core::DeviceList candidates(const Core::DevicePtr &controller)
{
    Core::DeviceList found = drivesOfType(controller, ATTR_VALUE_DRIVE_TYPE_SPARE);
    for (const Core::DevicePtr &drive : drivesOfType(controller, ATTR_VALUE_DRIVE_TYPE_UNASSIGNED))
        found.push_back(drive);
    return found;
}

// Names the same two types that candidates() collects. Keep both in step, or judgeDrive would
// refuse drives that were offered or accept some that never were.
bool isCandidateType(const Core::Device &drive)
{
    return drive.HasAttributeValue(ATTR_NAME_DRIVE_TYPE, ATTR_VALUE_DRIVE_TYPE_SPARE) ||
           drive.HasAttributeValue(ATTR_NAME_DRIVE_TYPE, ATTR_VALUE_DRIVE_TYPE_UNASSIGNED);
}

// The fallback of 0 looks like an ordinary number to a map. judgeDrive therefore tests the type
// before using it, and Visit sets bits only for drives that passed judgeDrive.
uint16_t deviceNumberOf(const Core::DevicePtr &drive)
{
    auto *physical = dynamic_cast<Schema::PhysicalDrive *>(drive.get());
    return physical == nullptr ? 0 : physical->GetDeviceNumber();
}

// A drive with a predicted failure is held back only when predictive spare rebuild is on; with it
// off the drive stays on offer, and statusAccepted draws the same line.
bool neverOffered(const SpareContext &context, const Core::Device &drive)
{
    for (const char *state : kNeverOffered)
        if (drive.HasAttributeValue(ATTR_NAME_STATUS, state))
            return true;
    return context.predictiveSpareRebuild &&
           drive.HasAttributeValue(ATTR_NAME_STATUS, ATTR_VALUE_STATUS_PREDICTIVE_FAILURE);
}

// Needs a non-null schemaArray. The count goes out through the reference so that GetCapability can
// leave the argument off when no drive fits.
Core::CapabilityPtr spareDrives(const SpareContext &context, uint16_t &offered)
{
    Core::CapabilityPtr drives = argumentClass(ATTR_NAME_UNIQUE_ID, ATTR_VALUE_INSTANCE_TYPE_DEVICE,
                                               ATTR_VALUE_CARDINALITY_MULTIPLE, ATTR_VALUE_INSTANCE_RANGE_CLOSED);
    offered = 0;
    for (const Core::DevicePtr &drive : candidates(context.controller)) {
        if (neverOffered(context, *drive))
            continue;
        // With 1000 blocks per drive, an unassigned drive of 1000 on the array's interface fits,
        // while one of 999 or 0 does not. A current spare of 0 blocks still fits, but one of 999
        // does not.
        const uint64_t size = Common::parseUInt64(drive->GetAttribute(ATTR_NAME_TOTAL_BLOCKS));
        const bool current = context.schemaArray->GetSpareDrives().IsSet(deviceNumberOf(drive));
        // A current spare stays on offer whatever its interface, so that it can be named again.
        const bool fits = current ? (size == 0 || size >= context.blocksPerDrive)
                                  : (size >= context.blocksPerDrive &&
                                     drive->HasAttributeValue(ATTR_NAME_INTERFACE, context.interface.c_str()));
        if (!fits)
            continue;
        // The present spares are marked both as default and as current, so the offer taken as it
        // stands names the spares the array already has.
        Core::CapabilityPublisher::PublishCapability(
            drives.get(),
            argumentValue(Core::AttributeValue(drive->GetAttribute(ATTR_NAME_UNIQUE_ID)), current, current));
        ++offered;
    }
    // The bounds follow the drives just published: with three offered, a request may name from 0
    // to 3.
    Core::AttributePublisher::PublishAttribute(
        drives.get(), Core::Attribute(ATTR_NAME_CARDINALITY_MULTIPLE_MAXIMUM, Common::toString(offered)));
    // Zero allows a request that names no drive at all; Visit then has nothing to judge and goes
    // on with the map it started from.
    Core::AttributePublisher::PublishAttribute(drives.get(),
                                               Core::Attribute(ATTR_NAME_CARDINALITY_MULTIPLE_MINIMUM, "0"));
    return drives;
}

// Intersects a copy of the data map, so the array's own map stays as it is. Data drives 1, 2, 3
// with failed drives 3 and 7 leave drive 3, hence true; with only 7 failed, a drive outside the
// data set, the answer is false.
bool hasFailedDataDrive(Schema::Array &array)
{
    PhysicalDriveMap failedData(array.GetDataDrives());
    failedData &= array.GetFailedDrives();
    return failedData.Count() != 0;
}

// The filter's tests after the controller's status, in order; null when the array passes them all.
const char *unavailableReason(const SpareContext &context, WriteManageSpareDrive &operation)
{
    // The first test that fails supplies the reason, so the order decides what the user is told
    // when several apply.
    Schema::Array &array = *context.schemaArray;
    const bool legacy = !context.predictiveSpareRebuild;
    if (context.array->HasAttributeValue(ATTR_NAME_IS_ARRAY_TRANSFORMING, ATTR_VALUE_IS_ARRAY_TRANSFORMING_TRUE))
        return ATTR_VALUE_UNAVAILABLE_REASON_ARRAY_IS_TRANSFORMING;
    if (legacy && array.GetDataDrives().Count() < 2)
        return ATTR_VALUE_UNAVAILABLE_REASON_ARRAY_HAS_ONE_PHYSICAL_DRIVE;
    // An array without logical drives passes: there is no volume yet whose fault tolerance could
    // be judged, and Visit handles such an array without rewriting any configuration.
    if (legacy && array.GetLogicalDrives().Count() != 0 &&
        !context.array->HasAttributeValue(ATTR_NAME_HAS_FAULT_TOLERANT_DRIVE, ATTR_VALUE_HAS_FAULT_TOLERANT_DRIVE_TRUE))
        return ATTR_VALUE_UNAVAILABLE_REASON_NEEDS_FAULT_TOLERANT_LOGICAL_DRIVE;
    if (hasFailedDataDrive(array))
        return ATTR_VALUE_UNAVAILABLE_REASON_HAS_FAILED_DATA_DRIVE;
    if (context.array->HasAttributeValue(ATTR_NAME_STATUS, ATTR_VALUE_STATUS_HAS_ERASING_DRIVE))
        return ATTR_VALUE_UNAVAILABLE_REASON_ARRAY_STATUS_NOT_OK;
    // Builds the whole offer again and looks for the unique-id argument. GetCapability publishes
    // it only when at least one drive fits, so its absence means there is nothing to assign.
    Core::CapabilityFinder finder(operation.GetCapability(context.array));
    finder.AddAttribute(Core::Attribute(ATTR_NAME_ATTRIBUTE_NAME, ATTR_NAME_UNIQUE_ID));
    if (finder.FindFirst().get() == nullptr)
        return ATTR_VALUE_UNAVAILABLE_REASON_ASSIGNABLE_SPARES_NOT_AVAILABLE;
    if (array.GetActiveSpares().Count() != 0)
        return ATTR_VALUE_UNAVAILABLE_REASON_ARRAY_HAS_ACTIVE_SPARE;
    return nullptr;
}

// Runs the cheap checks on the device and controller first, then the array tests, which rely on
// the cast to Schema::Array having succeeded.
class WriteManageSpareDriveFilter : public Core::Filter {
public:
    explicit WriteManageSpareDriveFilter(WriteManageSpareDrive *operation) : operation_(operation) {}

    Core::FilterReturn Evaluate(Core::DevicePtr device) override
    {
        // readContext parses this attribute into the least spare size, so a device without it is
        // turned away before any size is compared.
        if (!device->HasAttribute(ATTR_NAME_TOTAL_BLOCKS_PER_PHYSICAL_DRIVE))
            return Core::FilterReturn(ATTR_VALUE_UNAVAILABLE_REASON_UNKNOWN);
        const Core::FilterReturn status = FilterControllerStatus().Apply(device);
        if (!status.IsAvailable())
            return status;
        const SpareContext context = readContext(device);
        // Must stay ahead of unavailableReason, which dereferences the pointer at once.
        if (context.schemaArray == nullptr)
            return Core::FilterReturn(ATTR_VALUE_UNAVAILABLE_REASON_UNKNOWN);
        const char *reason = unavailableReason(context, *operation_);
        if (reason == nullptr)
            return Core::FilterReturn();
        // No drive to offer may be a drive that discovery could not read.
        if (Common::string(reason) == ATTR_VALUE_UNAVAILABLE_REASON_ASSIGNABLE_SPARES_NOT_AVAILABLE)
            return UnreadInOffer(device).Lack(reason);
        return Core::FilterReturn(reason);
    }

private:
    // Not owned: the operation that created the filter must outlive it.
    WriteManageSpareDrive *operation_;
};

// Builds a new result, so assigning it drops any reason that the old one carried.
Core::OperationReturn failure(const char *reason)
{
    Core::OperationReturn result{Common::string(ATTR_VALUE_STATUS_FAILURE)};
    Core::AttributePublisher::PublishAttribute(result, Core::Attribute(ATTR_NAME_OPERATION_FAILURE_REASON, reason));
    return result;
}

// Looks for the id alone, so a device of any type may come back; judgeDrive checks that it is a
// physical drive. Null when the controller is null.
Core::DevicePtr deviceWithId(const Core::DevicePtr &controller, const Common::string &id)
{
    if (controller.get() == nullptr)
        return Core::DevicePtr();
    Core::DeviceFinder finder(controller);
    finder.AddAttribute(Core::Attribute(ATTR_NAME_UNIQUE_ID, id));
    return finder.FindFirst(Core::DeviceFinder::SCOPE_DESCENDANTS);
}

// Takes only absolute unique-id arguments, in the order given; arguments with another action or
// name are passed over without an error.
std::vector<Common::string> namedDrives(const Core::DeviceOperation &operation)
{
    std::vector<Common::string> ids;
    for (Core::DeviceOperation::ArgumentList::const_iterator argument = operation.BeginArguments();
         argument != operation.EndArguments(); ++argument)
        if (argument->first == Core::DeviceOperation::ACTION_ABSOLUTE && argument->second.first == ATTR_NAME_UNIQUE_ID)
            ids.push_back(argument->second.second.toString());
    return ids;
}

// Admits by list where neverOffered excludes by list, so a state that neither of them names is
// refused here.
bool statusAccepted(const SpareContext &context, const Core::Device &drive)
{
    if (drive.HasAttributeValue(ATTR_NAME_STATUS, ATTR_VALUE_STATUS_OK))
        return true;
    return !context.predictiveSpareRebuild &&
           drive.HasAttributeValue(ATTR_NAME_STATUS, ATTR_VALUE_STATUS_PREDICTIVE_FAILURE);
}

// Judges one named drive; the result stays a success when it may become a spare.
Core::DevicePtr judgeDrive(const SpareContext &context, const Common::string &id, Core::OperationReturn &result)
{
    // An unknown id gives a null pointer, on which the cast also yields null. That test must stay
    // first in the condition below, because the later ones dereference the drive.
    const Core::DevicePtr drive = deviceWithId(context.controller, id);
    // A data drive, of this array or another, would be rebuilt over while it holds data.
    if (dynamic_cast<Schema::PhysicalDrive *>(drive.get()) == nullptr || !isCandidateType(*drive) ||
        context.schemaArray->GetDataDrives().IsSet(deviceNumberOf(drive))) {
        SetArgumentStatus(ATTR_VALUE_STATUS_ARGUMENT_INVALID, ATTR_NAME_UNIQUE_ID, result);
        return Core::DevicePtr();
    }
    // A refused drive is still returned here and below, so the caller has to look at the result,
    // not at the pointer, to learn the verdict.
    if (!statusAccepted(context, *drive)) {
        result = failure(ATTR_VALUE_OPERATION_FAILURE_REASON_DRIVE_STATUS_NOT_OK);
        return drive;
    }
    // A drive that publishes no size is not refused for it. Neither this test nor the next returns
    // early: a drive both too small and on another interface reports the interface.
    if (drive->HasAttribute(ATTR_NAME_TOTAL_BLOCKS) &&
        Common::parseUInt64(drive->GetAttribute(ATTR_NAME_TOTAL_BLOCKS)) < context.blocksPerDrive)
        result = failure(ATTR_VALUE_OPERATION_FAILURE_REASON_SPARE_DRIVE_SIZE_TOO_SMALL);
    if (!drive->HasAttributeValue(ATTR_NAME_INTERFACE, context.interface.c_str()))
        result = failure(ATTR_VALUE_OPERATION_FAILURE_REASON_INVALID_DRIVE_TYPE);
    return drive;
}

// The logical drives of the array that carry spares, in tree order.
Core::DeviceList drivesWithSpares(const SpareContext &context)
{
    Core::DeviceList drives;
    for (const Core::DevicePtr &device : logicalDrivesBelow(context.array)) {
        if (dynamic_cast<Schema::LogicalDrive *>(device.get()) == nullptr)
            continue;
        // RAID 0 holds no redundancy from which a spare could be rebuilt after a failure, so
        // without predictive spare rebuild its drives are left out and their configurations are
        // not rewritten.
        if (!context.predictiveSpareRebuild && device->HasAttributeValue(ATTR_NAME_RAID, ATTR_VALUE_RAID_0))
            continue;
        drives.push_back(device);
    }
    return drives;
}

// Every logical drive of the array that carries spares gets the new map, in tree order; the
// first failed command ends the rewrite and what was written stays.
void writeSpareMaps(const SpareContext &context, const Core::DeviceList &drives, const PhysicalDriveMap &spares,
                    Core::OperationReturn &result)
{
    Schema::Array &array = *context.schemaArray;
    // Alignment takes both the program-wide switch and an array that is marked as having space
    // between adjacent drives.
    const bool alignment = CapabilityMask::IsLDAlignmentEnabled() &&
                           context.array->HasAttributeValue(ATTR_NAME_ARRAY_HAS_SPACE_BETWEEN_ADJACENT_DRIVES,
                                                            ATTR_VALUE_ARRAY_HAS_SPACE_BETWEEN_ADJACENT_DRIVES_TRUE);
    // One edit serves every logical drive. The mode is chosen last, on a configuration that
    // already holds both the data drives and the new spares.
    const auto edit = [&](Common::copy_ptr<_LOGICAL_DRIVE_CONFIG> &configuration) {
        DriveAssignmentMap(array, configuration).Store(configuration);
        SpareAssignmentMap(array, spares).Store(configuration);
        Schema::LogicalDrive::ChooseConfigMode(array, configuration, alignment);
    };
    for (const Core::DevicePtr &device : drives) {
        // A reference cast throws on a wrong type; drivesWithSpares has already dropped every
        // device that is not a Schema::LogicalDrive.
        const uint16_t number = dynamic_cast<Schema::LogicalDrive &>(*device).GetDriveNumber();
        if (!editLogicalDriveConfiguration(array, number, attributeNumber(*device, ATTR_NAME_USEABLE_BLOCKS), result,
                                           edit))
            return;
    }
}

// Each drive that gets the map is the one the tree shows, no other is on the array's drives, and
// each new spare is no data drive of any logical drive (a spare may serve other arrays too).
bool controllerHoldsPlan(const SpareContext &context, const Core::DeviceList &drives, const PhysicalDriveMap &spares,
                         Core::OperationReturn &result)
{
    PlanCheck check(context.array);
    for (const Core::DevicePtr &drive : drives)
        check.Changes(drive);
    // Leaves only the drives that are new as spares: with present spare 4 and a request for 4 and
    // 5, the inverted map lacks 4, and the intersection is 5 alone. Drive 4 is thus not checked as
    // a new spare.
    PhysicalDriveMap added(context.schemaArray->GetSpareDrives());
    added.Invert();
    added &= spares;
    return check.Around(context.array).MakesSpares(added).Holds(*context.schemaArray, result);
}

} // namespace

WriteManageSpareDrive::WriteManageSpareDrive() : Core::DeviceOperation(7)
{
}

Common::string WriteManageSpareDrive::GetName()
{
    return OPERATION_WRITE_MANAGE_SPARE_DRIVE;
}

int WriteManageSpareDrive::GetKind()
{
    return KIND_WRITE;
}

Core::FilterPtr WriteManageSpareDrive::pFilterImpl() const
{
    // The filter calls GetCapability through a non-const pointer, while this hook is const, hence
    // the cast.
    return Core::FilterPtr(new WriteManageSpareDriveFilter(const_cast<WriteManageSpareDrive *>(this)));
}

// When no drive fits, or the device is not an array, the root comes back without a unique-id
// argument. The filter depends on that absence, so an empty argument must not be published
// instead.
Core::CapabilityPtr WriteManageSpareDrive::GetCapability(Core::DevicePtr device)
{
    Core::CapabilityPtr root(new Core::Capability());
    UnreadInOffer(device).NameOn(*root);
    const SpareContext context = readContext(device);
    if (context.schemaArray == nullptr)
        return root;
    uint16_t offered = 0;
    const Core::CapabilityPtr drives = spareDrives(context, offered);
    if (offered != 0)
        PublishCapability(root.get(), drives);
    return root;
}

Core::OperationReturn WriteManageSpareDrive::Visit(Schema::Array &array)
{
    Core::OperationReturn result{Common::string(ATTR_VALUE_STATUS_SUCCESS)};
    const SpareContext context = readContext(array.GetSharedThis());
    // Bits are set below for the named drives alone; the array's own spare map is not consulted
    // while this one is built.
    PhysicalDriveMap spares(VirtualLogicalDrive::ControllerMap(context.array));
    Core::DeviceList chosen;
    for (const Common::string &id : namedDrives(*this)) {
        const Core::DevicePtr drive = judgeDrive(context, id, result);
        // The first refused drive ends the request. Nothing has been published or sent by then, so
        // there is nothing to undo.
        if (!result.IsSuccess())
            break;
        chosen.push_back(drive);
        spares.SetBit(deviceNumberOf(drive), true);
    }
    if (!result.IsSuccess())
        return result;
    // Every drive of the array gets the map: one the tree lacks would keep the spares it had.
    if (!EveryLogicalDriveSeen(context.array, result))
        return result;
    // A drive that its configuration, written back with the new map, would cut short or lay out
    // over the drive behind it fails the operation before anything is sent or shown.
    const Core::DeviceList drives = drivesWithSpares(context);
    if (!ConfigurationWrite::RewritesHold(drives))
        return Core::OperationReturn(Common::string(ATTR_VALUE_STATUS_FAILURE));
    // An array without logical drives skips the comparison with the controller, since no
    // configuration will be written for it.
    if (array.GetLogicalDrives().Count() != 0 && !controllerHoldsPlan(context, drives, spares, result))
        return result;
    // Each type is saved before the next statement overwrites it, as the tree would otherwise have
    // no trace of whether the drive was unassigned or already a spare.
    std::vector<std::pair<Core::DevicePtr, Common::string>> formerTypes;
    for (const Core::DevicePtr &drive : chosen) {
        formerTypes.emplace_back(drive, drive->GetAttribute(ATTR_NAME_DRIVE_TYPE));
        Core::AttributePublisher::PublishAttribute(*drive,
                                                   Core::Attribute(ATTR_NAME_DRIVE_TYPE, ATTR_VALUE_DRIVE_TYPE_SPARE));
    }
    // With no configuration to carry the map, the spares are recorded only on the array object in
    // the tree and no command is sent.
    if (array.GetLogicalDrives().Count() == 0) {
        array.SetSpareDrives(spares);
        return result;
    }
    writeSpareMaps(context, drives, spares, result);
    // A rewrite refused before the controller took any of it leaves no one to read the tree again:
    // the drives are shown as they were. One it took part of is read again from the controller.
    if (!result.IsSuccess()) {
        for (const auto &[drive, type] : formerTypes)
            Core::AttributePublisher::PublishAttribute(*drive, Core::Attribute(ATTR_NAME_DRIVE_TYPE, type));
    }
    return result;
}

} // namespace Operations
