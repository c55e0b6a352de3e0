/*
 * Builds, for one logical drive, a tree of the RAID levels, group counts and stripe sizes it can
 * be changed to, and carries out one combination picked from it. GetCapability reads the present
 * figures of drive and array into a MigrationContext, walks the levels of the controller's RAID
 * class and keeps the stripe sizes that pass the checks. The filter and Visit each call
 * GetCapability again, so both judge by the tree as it is at that moment. Visit looks the
 * arguments up step by step and only then hands them to the array's plan.
 */
#include "operations/configuration/WriteMigrateLogicalDrive.h"

#include "operations/common/ArgumentCapability.h"
#include "operations/common/ArgumentNumber.h"
#include "operations/common/ArrayInfoVocabulary.h"
#include "operations/common/ControllerVocabulary.h"
#include "operations/common/FirstArrayController.h"
#include "operations/common/LogicalDriveVocabulary.h"
#include "operations/common/SetArgumentStatus.h"
#include "operations/common/StorageVocabulary.h"
#include "operations/common/TreeSearches.h"
#include "operations/configuration/AttributeNumber.h"
#include "operations/configuration/ConfigurationRefresh.h"
#include "operations/configuration/ConfigurationVocabulary.h"
#include "operations/configuration/ControllerRaidClass.h"
#include "operations/configuration/TransformationFilters.h"
#include "operations/configuration/UnreadInOffer.h"
#include "operations/configuration/VirtualArray.h"
#include "operations/configuration/Vocabulary.h"
#include "operations/discovery/switches/CapabilityMask.h"

#include "core/AttributePublisher.h"
#include "core/Filter.h"
#include "core/Vocabulary.h"
#include "foundation/NumberText.h"
#include "foundation/TextUtilities.h"
#include "schema/Array.h"
#include "schema/FindController.h"
#include "schema/LogicalDrive.h"
#include "schema/Vocabulary.h"

#include <algorithm>
#include <iterator>

namespace Operations {
namespace {

constexpr uint64_t kSectorBytes = 512;

// Levels without parity: no parity layout to choose, and no full-stripe limit.
constexpr const char *kLevelsWithoutParity[] = {ATTR_VALUE_RAID_0, ATTR_VALUE_RAID_1, ATTR_VALUE_RAID_10,
                                                ATTR_VALUE_RAID_1E};
constexpr const char *kDistributions[] = {
    ATTR_VALUE_PARITY_DISTRIBUTION_LEFT_ASYMMETRIC, ATTR_VALUE_PARITY_DISTRIBUTION_RIGHT_ASYMMETRIC,
    ATTR_VALUE_PARITY_DISTRIBUTION_LEFT_SYMMETRIC, ATTR_VALUE_PARITY_DISTRIBUTION_RIGHT_SYMMETRIC};
constexpr const char *kShifts[] = {ATTR_VALUE_PARITY_SHIFT_EVERY_STRIPE, ATTR_VALUE_PARITY_SHIFT_EVERY_16_STRIPES,
                                   ATTR_VALUE_PARITY_SHIFT_NEVER};

// The parameter is a reference to an array of exactly four pointers, so a table with another
// number of entries does not compile until the bound is changed with it.
bool isOneOf(const Common::string &level, const char *const (&levels)[4])
{
    return std::any_of(std::begin(levels), std::end(levels), [&](const char *candidate) { return level == candidate; });
}

// Works by exclusion: a level missing from kLevelsWithoutParity counts as one with parity, so it
// gets the full-stripe check and, with the experimental switch, the parity choices. A new level
// without parity has to be entered in that table.
bool hasParity(const Common::string &level)
{
    return !isOneOf(level, kLevelsWithoutParity);
}

bool isGrouped(const Common::string &level)
{
    return level == ATTR_VALUE_RAID_50 || level == ATTR_VALUE_RAID_60;
}

// What the capability weighs a migration against, read afresh from the tree.
struct MigrationContext {
    Core::DevicePtr controller;
    Core::Device *arrayController = nullptr;
    uint16_t driveCount = 0;
    // Blocks over all data drives together, parity included, while useable counts only the blocks
    // that hold data.
    uint64_t room = 0;
    uint64_t useable = 0;
    Common::string level;
    Common::string stripeText;
    uint16_t stripe = 0;
    uint8_t groups = 0;
    uint16_t dataDrives = 0;
    Common::string distribution;
    Common::string shift;
};

// The blocks the drive may take: its own and the array's free blocks, less, while alignment is
// on, what aligning may cost on each drive.
uint64_t roomOf(const Core::Device &drive, const Core::Device &array, uint16_t driveCount)
{
    const uint64_t room =
        attributeNumber(drive, ATTR_NAME_TOTAL_BLOCKS) + attributeNumber(array, ATTR_NAME_FREE_BLOCKS);
    if (!CapabilityMask::IsLDAlignmentEnabled() || !array.HasAttribute(ATTR_NAME_MAX_LOGICAL_DRIVE_ALIGNMENT_SIZE))
        return room;
    const auto alignment = static_cast<uint32_t>(attributeNumber(array, ATTR_NAME_MAX_LOGICAL_DRIVE_ALIGNMENT_SIZE));
    // Alignment can cost each drive at most one block less than the alignment itself. With 262144
    // bytes and 4 drives that is (512 - 1) * 4 = 2044 blocks.
    const uint32_t reserve = (alignment / static_cast<uint32_t>(kSectorBytes) - 1) * driveCount;
    // The values are unsigned, so a reserve larger than the room has to be caught here; it gives
    // 0, which GetCapability treats as nothing to offer.
    return room > reserve ? room - reserve : 0;
}

// Fills the context and returns true, or returns false when no array is found above the drive, in
// which case the fields keep their initial values.
bool readContext(const Core::DevicePtr &drive, MigrationContext &context)
{
    const Core::DevicePtr arrayDevice = arrayAbove(drive);
    auto *array = dynamic_cast<Schema::Array *>(arrayDevice.get());
    if (array == nullptr)
        return false;
    context.controller = Schema::FindController(arrayDevice);
    if (context.controller.get() != nullptr)
        context.arrayController = firstArrayControllerAtOrBelow(*context.controller);
    context.driveCount = static_cast<uint16_t>(array->GetDataDrives().Count());
    context.room = roomOf(*drive, *array, context.driveCount);
    context.useable = attributeNumber(*drive, ATTR_NAME_USEABLE_BLOCKS);
    context.level = drive->GetAttribute(ATTR_NAME_RAID);
    context.stripeText = drive->GetAttribute(ATTR_NAME_STRIPE_SIZE);
    context.stripe = Common::toUInt16(context.stripeText);
    context.groups = drive->HasAttribute(ATTR_NAME_PARITY_GROUP_COUNT)
                         ? Common::toUInt8(drive->GetAttribute(ATTR_NAME_PARITY_GROUP_COUNT))
                         : uint8_t{0};
    unsigned short dataDrives = 0;
    Schema::LogicalDrive::GetDataDriveCount(context.level, context.driveCount, context.groups, dataDrives);
    context.dataDrives = dataDrives;
    context.distribution = drive->GetAttribute(ATTR_NAME_PARITY_DISTRIBUTION);
    context.shift = drive->GetAttribute(ATTR_NAME_PARITY_SHIFT);
    return true;
}

// Whether a stripe of s blocks on d data drives of the level with g groups fits the room, the
// transformation cache and the largest safe full stripe.
bool stripePasses(const MigrationContext &context, const Common::string &level, uint8_t groups, uint16_t dataDrives,
                  uint16_t stripe)
{
    // Each data drive's share of the useable blocks is needed on every drive, parity and mirror
    // drives included. With 3000000 useable blocks, 4 drives and 3 data drives, that is 1000000 *
    // 4 = 4000000 blocks of room. The division needs dataDrives above 0, which offerLevel checks
    // before it calls.
    if ((context.useable / dataDrives) * context.driveCount > context.room)
        return false;
    if (stripe != context.stripe) {
        // Without an array controller the cache counts as 0, so a nonzero multiple is refused and
        // only the present stripe size can pass.
        const uint32_t cache = context.arrayController == nullptr
                                   ? 0
                                   : static_cast<uint32_t>(Common::toInt32(
                                         context.arrayController->GetAttribute(ATTR_NAME_TRANSFORMATION_CACHE_SIZE)));
        const uint32_t now = static_cast<uint32_t>(context.stripe) * context.dataDrives;
        const uint32_t then = static_cast<uint32_t>(stripe) * dataDrives;
        // The old and the new data stripes end at the same block only at a common multiple, and
        // that much has to fit the cache. Going from stripe 256 on 3 data drives to 512 on 2 gives
        // 768 and 1024, with a least common multiple of 3072.
        if (Common::leastCommonMultiple(now, then) > cache)
            return false;
    }
    // The full-stripe limit is a private attribute that a controller need not have; without it, or
    // for a level without parity, the checks above decide alone.
    if (context.controller.get() == nullptr ||
        !context.controller->HasPrivateAttribute(ATTR_NAME_MAX_SAFE_FULL_STRIPE_SIZE) || !hasParity(level))
        return true;
    // Text that is not a whole decimal number becomes 0, a limit that no nonzero full stripe
    // meets, so the parity levels drop out of the offer instead of going unchecked.
    const uint64_t safe =
        wholeDecimal(context.controller->GetPrivateAttribute(ATTR_NAME_MAX_SAFE_FULL_STRIPE_SIZE).toString().c_str(),
                     UINT64_MAX)
            .value_or(0);
    // The limit applies to one parity set, not to the whole array. RAID 51 and 61 are divided by
    // 2, RAID 50 and 60 by their group count: 8 drives with stripe 512 in 2 groups give 8 * 512 /
    // 2 = 2048, parity drives included.
    uint64_t ways = 1;
    if (level == ATTR_VALUE_RAID_51 || level == ATTR_VALUE_RAID_61)
        ways = 2;
    else if (isGrouped(level))
        ways = groups;
    return uint64_t{context.driveCount} * stripe / ways <= safe;
}

Core::CapabilityPtr textChoices(const char *name, const char *const *values, std::size_t count, const char *preset,
                                const Common::string &current)
{
    Core::CapabilityPtr choices = closedTextArgument(name);
    for (std::size_t n = 0; n < count; ++n)
        choices->AddCapability(
            argumentValue(Core::AttributeValue(values[n]), Common::string(values[n]) == preset, current == values[n]));
    return choices;
}

// The stripe sizes of the controller's level that pass, as the controller lists them.
Core::CapabilityPtr passingStripes(const MigrationContext &context, const Core::CapabilityPtr &controllerLevel,
                                   const Common::string &level, uint8_t groups, uint16_t dataDrives)
{
    Core::CapabilityPtr stripes = closedTextArgument(ATTR_NAME_STRIPE_SIZE);
    const Core::CapabilityPtr offered =
        capabilityChildWith(controllerLevel, ATTR_NAME_ATTRIBUTE_NAME, ATTR_NAME_STRIPE_SIZE);
    if (offered.get() == nullptr)
        return stripes;
    for (Core::CapabilityList::iterator size = offered->BeginChildren(); size != offered->EndChildren(); ++size) {
        const Common::string text = (*size)->GetAttribute(ATTR_NAME_STRIPE_SIZE);
        if (!stripePasses(context, level, groups, dataDrives, Common::toUInt16(text)))
            continue;
        // The default mark is carried over from the controller's list, so it is lost when that
        // size does not pass; offerLevel makes up for this. A size is marked current only under
        // the drive's present level, since the same number under another level is a different
        // layout.
        stripes->AddCapability(argumentValue(Core::AttributeValue(text), (*size)->HasAttribute(ATTR_NAME_DEFAULT_VALUE),
                                             level == context.level && text == context.stripeText));
    }
    return stripes;
}

void addParityChoices(const MigrationContext &context, const Core::CapabilityPtr &levelInstance)
{
    levelInstance->AddCapability(textChoices(ATTR_NAME_PARITY_DISTRIBUTION, kDistributions, std::size(kDistributions),
                                             ATTR_VALUE_PARITY_DISTRIBUTION_LEFT_ASYMMETRIC, context.distribution));
    levelInstance->AddCapability(textChoices(ATTR_NAME_PARITY_SHIFT, kShifts, std::size(kShifts),
                                             ATTR_VALUE_PARITY_SHIFT_EVERY_16_STRIPES, context.shift));
}

// Adds to the RAID class what the controller's level offers on this array: for a grouped level
// one instance whose group-count class holds every count with a passing stripe size.
void offerLevel(const MigrationContext &context, const Core::CapabilityPtr &controllerLevel,
                const Core::CapabilityPtr &raidClass)
{
    const Common::string level = controllerLevel->GetAttribute(ATTR_NAME_RAID);
    const bool grouped = isGrouped(level);
    Core::CapabilityPtr groupClass;
    // A grouped level is tried with every count from 2 up to one below the drive count, at most
    // 254, and GetDataDriveCount tells which of them suit. With 8 drives that is 2 to 7. Another
    // level gets a single pass with count 0, and an array without data drives gets none.
    for (unsigned groups = grouped ? 2 : 0; groups < context.driveCount && groups != 255; ++groups) {
        unsigned short dataDrives = 0;
        const bool accepted = Schema::LogicalDrive::GetDataDriveCount(level, context.driveCount,
                                                                      static_cast<uint8_t>(groups), dataDrives);
        if (accepted && dataDrives != 0) {
            Core::CapabilityPtr levelInstance =
                argumentValue(Core::AttributeValue(level), false, level == context.level);
            Core::CapabilityPtr stripes =
                passingStripes(context, controllerLevel, level, static_cast<uint8_t>(groups), dataDrives);
            if (stripes->BeginChildren() != stripes->EndChildren()) {
                if (grouped) {
                    if (groupClass.get() == nullptr)
                        groupClass = closedTextArgument(ATTR_NAME_PARITY_GROUP_COUNT);
                    const Common::string count = Common::toString(groups);
                    // The first count to enter the still empty class becomes the default, which is
                    // the smallest one that passes.
                    Core::CapabilityPtr groupInstance = argumentValue(
                        Core::AttributeValue(count), groupClass->BeginChildren() == groupClass->EndChildren(),
                        level == context.level && groups == context.groups);
                    groupInstance->AddCapability(stripes);
                    groupClass->AddCapability(groupInstance);
                    levelInstance->AddCapability(groupClass);
                } else {
                    levelInstance->AddCapability(stripes);
                }
                raidClass->AddCapability(levelInstance);
                // With 64, 128 and 256 listed and 256 the default, a limit that lets only 64 and
                // 128 through leaves no default; the last one left, 128, then takes the mark.
                if (!hasDefaultChild(stripes))
                    markLastChildDefault(stripes);
            }
            if (IsCapabilityMaskExperimental() && hasParity(level))
                addParityChoices(context, levelInstance);
        }
        if (!grouped)
            break;
    }
}

class WriteMigrateLogicalDriveFilter : public Core::Filter {
public:
    explicit WriteMigrateLogicalDriveFilter(WriteMigrateLogicalDrive *operation) : operation_(operation) {}

    Core::FilterReturn Evaluate(Core::DevicePtr device) override
    {
        const Core::FilterReturn answer = arrayTransformationFilters(device);
        if (!answer.IsAvailable())
            return answer;
        const Core::CapabilityPtr capability = operation_->GetCapability(device);
        // No children means that no RAID class was published. Lack of space is the reason handed
        // to LackIn for this case.
        if (capability->BeginChildren() == capability->EndChildren())
            return UnreadInOffer::LackIn(*capability,
                                         ATTR_VALUE_UNAVAILABLE_REASON_SPACE_FOR_TRANSFORMATION_NOT_AVAILABLE);
        return Core::FilterReturn();
    }

private:
    WriteMigrateLogicalDrive *operation_;
};

// The argument's instance in the class of that name under the node; null when not offered.
Core::CapabilityPtr offeredValue(const Core::CapabilityPtr &node, const char *name, const Common::string &value)
{
    // Two steps down the tree: first the class whose attribute name is the wanted argument, then
    // the child that carries the value under that same name.
    return capabilityChildWith(capabilityChildWith(node, ATTR_NAME_ATTRIBUTE_NAME, name), name, value.c_str());
}

} // namespace

WriteMigrateLogicalDrive::WriteMigrateLogicalDrive() : Core::DeviceOperation(7)
{
}

Core::CapabilityPtr WriteMigrateLogicalDrive::GetCapability(Core::DevicePtr device)
{
    Core::CapabilityPtr capability = Core::DeviceOperation::GetCapability(device);
    // The levels come from a read of the controller: one it refused leaves none offered, named.
    const UnreadInOffer unread(device);
    MigrationContext context;
    if (!readContext(device, context) || context.room == 0) {
        unread.NameOn(*capability);
        return capability;
    }
    // Without a discovered array controller the controller offers no level: nothing is offered.
    const Core::CapabilityPtr offered = controllerRaidClass(context.controller);
    Core::CapabilityPtr raidClass = closedTextArgument(ATTR_NAME_RAID);
    if (offered.get() != nullptr)
        for (Core::CapabilityList::iterator level = offered->BeginChildren(); level != offered->EndChildren(); ++level)
            offerLevel(context, *level, raidClass);
    // The class is published only when it holds a level and no refused read was named. Otherwise
    // the capability stays without it, which the filter answers as unavailable and Visit as a
    // level that is not offered.
    if (unread.NameOn(*capability) || raidClass->BeginChildren() == raidClass->EndChildren())
        return capability;
    markLastChildDefault(raidClass);
    PublishCapability(capability.get(), raidClass);
    return capability;
}

Core::OperationReturn WriteMigrateLogicalDrive::Visit(Schema::LogicalDrive &drive)
{
    Core::OperationReturn result{Common::string(ATTR_VALUE_STATUS_SUCCESS)};
    const Core::DevicePtr self = drive.GetSharedThis();
    const Common::string level = GetArgument(ATTR_NAME_RAID);
    const Common::string groupText = GetArgument(ATTR_NAME_PARITY_GROUP_COUNT);
    const Common::string stripeText = GetArgument(ATTR_NAME_STRIPE_SIZE);
    // The plan divides by the stripe and by the data drives of the level and group count: only a
    // combination that the capability offers reaches it. The offer comes from a read of the
    // controller: one it refused ends the write, naming it.
    const Core::WriteLedger::Scope reads;
    // The scope above has to be open before this call, since the check that follows asks it about
    // the reads made here.
    const Core::CapabilityPtr capability = GetCapability(self);
    if (EndsAtRefusedRead(reads, result))
        return result;
    const Core::CapabilityPtr levelInstance = offeredValue(capability, ATTR_NAME_RAID, level);
    if (levelInstance.get() == nullptr) {
        SetArgumentStatus(HasArgument(ATTR_NAME_RAID) ? ATTR_VALUE_STATUS_ARGUMENT_INVALID
                                                      : ATTR_VALUE_STATUS_ARGUMENT_MISSING,
                          ATTR_NAME_RAID, result);
        return result;
    }
    Core::CapabilityPtr stripeHolder = levelInstance;
    // Descends to the node that holds the stripe sizes: level, then size for RAID 5, but level,
    // group count, then size for RAID 50. A size is thus checked for the very count it is meant to
    // go with.
    if (isGrouped(level)) {
        stripeHolder = offeredValue(levelInstance, ATTR_NAME_PARITY_GROUP_COUNT, groupText);
        if (stripeHolder.get() == nullptr) {
            SetArgumentStatus(HasArgument(ATTR_NAME_PARITY_GROUP_COUNT) ? ATTR_VALUE_STATUS_ARGUMENT_INVALID
                                                                        : ATTR_VALUE_STATUS_ARGUMENT_MISSING,
                              ATTR_NAME_PARITY_GROUP_COUNT, result);
            return result;
        }
    }
    if (offeredValue(stripeHolder, ATTR_NAME_STRIPE_SIZE, stripeText).get() == nullptr) {
        SetArgumentStatus(HasArgument(ATTR_NAME_STRIPE_SIZE) ? ATTR_VALUE_STATUS_ARGUMENT_INVALID
                                                             : ATTR_VALUE_STATUS_ARGUMENT_MISSING,
                          ATTR_NAME_STRIPE_SIZE, result);
        return result;
    }
    const bool parity = hasParity(level);
    const Common::string shift = parity ? GetArgument(ATTR_NAME_PARITY_SHIFT) : Common::string();
    const Common::string distribution = parity ? GetArgument(ATTR_NAME_PARITY_DISTRIBUTION) : Common::string();
    // The change is first entered in the array's plan, and Commit then carries it out and reports
    // through result. The plan is discarded after the commit, whatever the result says.
    const VirtualArrayPtr plan = VirtualArray::Get(arrayAbove(self));
    plan->MigrateLogicalDrive(drive.GetDriveNumber(), level, isGrouped(level) ? Common::toUInt8(groupText) : uint8_t{0},
                              Common::toUInt16(stripeText), shift, distribution);
    plan->Commit(result, false);
    VirtualArray::Discard(plan);
    return result;
}

Common::string WriteMigrateLogicalDrive::GetName()
{
    return OPERATION_WRITE_MIGRATE_LOGICAL_DRIVE;
}

int WriteMigrateLogicalDrive::GetKind()
{
    return KIND_WRITE;
}

Core::FilterPtr WriteMigrateLogicalDrive::pFilterImpl() const
{
    return Core::FilterPtr(new WriteMigrateLogicalDriveFilter(const_cast<WriteMigrateLogicalDrive *>(this)));
}

} // namespace Operations
