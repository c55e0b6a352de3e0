// The argument description of creating a logical drive on an array.

#include "operations/configuration/WriteCreateLogicalDrive.h"

#include "operations/common/ArgumentCapability.h"
#include "operations/common/ArrayInfoVocabulary.h"
#include "operations/common/ControllerVocabulary.h"
#include "operations/common/LogicalDriveVocabulary.h"
#include "operations/common/StorageVocabulary.h"
#include "operations/configuration/AttributeNumber.h"
#include "operations/configuration/ConfigurationTree.h"
#include "operations/configuration/ControllerRaidClass.h"
#include "operations/configuration/LogicalDriveCreationVocabulary.h"
#include "operations/configuration/UnreadInOffer.h"
#include "operations/discovery/switches/CapabilityMask.h"

#include "core/AttributePublisher.h"
#include "core/Vocabulary.h"
#include "foundation/NumberText.h"
#include "schema/Array.h"
#include "schema/ArrayController.h"
#include "schema/FindController.h"
#include "schema/LogicalDrive.h"
#include "schema/Vocabulary.h"

#include <algorithm>
#include <iterator>
#include <optional>

namespace Operations {
namespace {

// Divides the alignment size, which is read in bytes, into blocks, the unit of the free space and
// of the sizes offered. An alignment of 4096 bytes is 8 blocks; one of 256 bytes divides to 0,
// which inputsOf lifts to 1.
constexpr uint64_t kSectorBytes = 512;

// A number of sectors with the smallest drive offered for it. Each number stands beside its own
// text, and the two must stay equal: the numbers go into the sizing and the comparisons, the texts
// into the published description.
struct SectorsChoice {
    unsigned char sectors;
    const char *text;
    uint64_t minimum;
    const char *minimumText;
};
constexpr SectorsChoice k63Sectors{63, "63", 32130, "32130"};
constexpr SectorsChoice k32Sectors{32, "32", 32640, "32640"};

// Published in this order by textChoices. The preset is named separately in offerLevel and must be
// one of these texts, or no value is marked as the default.
constexpr const char *kDistributions[] = {
    ATTR_VALUE_PARITY_DISTRIBUTION_LEFT_ASYMMETRIC, ATTR_VALUE_PARITY_DISTRIBUTION_RIGHT_ASYMMETRIC,
    ATTR_VALUE_PARITY_DISTRIBUTION_LEFT_SYMMETRIC, ATTR_VALUE_PARITY_DISTRIBUTION_RIGHT_SYMMETRIC};
constexpr const char *kShifts[] = {ATTR_VALUE_PARITY_SHIFT_EVERY_STRIPE, ATTR_VALUE_PARITY_SHIFT_EVERY_16_STRIPES,
                                   ATTR_VALUE_PARITY_SHIFT_NEVER};

// What every path of the description is computed from.
struct Inputs {
    // A reference, so the struct must not outlive the array. GetCapability holds the device
    // pointer for as long as it uses the inputs.
    Core::Device &array;
    Core::DevicePtr controller;
    // A different device from the controller above, and the attributes are split between them: the
    // controller has the logical drive count and the full-stripe limit, this one the volume
    // maximum, the large-drive support and the cache state.
    Core::DevicePtr arrayController;
    unsigned short driveCount = 0;
    // Already less the blocks kept for alignment when alignment is enabled, so users of it must
    // not subtract them again.
    uint64_t freeBlocks = 0;
    bool large = false;
    // At least 1, because volumeLimit divides by it. It stays 1 when alignment is disabled.
    uint64_t alignmentBlocks = 1;
    uint64_t volumeRoom = 0; // the controller's most logical drives less those it has, wrapping
};

// Gives 0 for a null device and for an absent attribute. A caller to whom absent means "no limit"
// has to test for the attribute itself first, as fullStripeFits does.
uint64_t privateDecimal(const Core::DevicePtr &device, const char *name)
{
    if (device.get() == nullptr || !device->HasPrivateAttribute(name))
        return 0;
    return Common::parseUInt64(device->GetPrivateAttribute(name).toString());
}

Inputs inputsOf(Schema::Array &array)
{
    Inputs inputs{array, Schema::FindController(array.GetSharedThis()), Core::DevicePtr()};
    inputs.arrayController = FirstArrayControllerBelow(inputs.controller);
    inputs.driveCount = static_cast<unsigned short>(array.GetDataDrives().Count());
    inputs.freeBlocks = attributeNumber(array, ATTR_NAME_FREE_BLOCKS);
    if (CapabilityMask::IsLDAlignmentEnabled()) {
        const uint64_t kept = attributeNumber(array, ATTR_NAME_TOTAL_BLOCKS_FOR_ALIGNMENT);
        // Clamped because the numbers are unsigned: with 40 blocks free and 100 kept, the
        // subtraction would wrap to an enormous free space instead of giving 0.
        inputs.freeBlocks = kept >= inputs.freeBlocks ? 0 : inputs.freeBlocks - kept;
        // An alignment under one block cannot count volumes: it counts as one block.
        inputs.alignmentBlocks = std::max<uint64_t>(1, attributeNumber(array, ATTR_NAME_ALIGNMENT_SIZE) / kSectorBytes);
    }
    // The cast of a null pointer is null, so an absent array controller simply counts as one
    // without large logical drives.
    auto *controller = dynamic_cast<Schema::ArrayController *>(inputs.arrayController.get());
    inputs.large = controller != nullptr && controller->SupportsLargeLogicalDrives();
    const uint64_t configured =
        inputs.controller.get() != nullptr ? attributeNumber(*inputs.controller, ATTR_NAME_LOGICAL_DRIVE_COUNT) : 0;
    // A maximum of 64 with 3 drives configured leaves room for 61.
    inputs.volumeRoom = privateDecimal(inputs.arrayController, ATTR_NAME_MAX_LOGICAL_VOLUMES) - configured;
    return inputs;
}

// The levels that get a parity-group count to choose. RAID 51 and 61 are not among them:
// fullStripeFits gives those a fixed division by two.
bool isGrouped(const Common::string &level)
{
    return level == ATTR_VALUE_RAID_50 || level == ATTR_VALUE_RAID_60;
}

// Works by exclusion, so any level not named here counts as having a parity layout, the JMV
// mirrors included. That is why fullStripeFits has to name those two itself.
bool hasParityLayout(const Common::string &level)
{
    return level != ATTR_VALUE_RAID_0 && level != ATTR_VALUE_RAID_1 && level != ATTR_VALUE_RAID_10 &&
           level != ATTR_VALUE_RAID_1E;
}

// Tells whether a class offers anything to pick. Stripes, levels and the whole RAID class are left
// out of the description when it is false.
bool hasChildren(const Core::CapabilityPtr &node)
{
    return node->BeginChildren() != node->EndChildren();
}

// For a default that is known only after the value was built, as with the sectors, where it
// depends on whether the other choice fits.
void markDefault(Core::Capability &node)
{
    Core::AttributePublisher::PublishAttribute(node,
                                               Core::Attribute(ATTR_NAME_DEFAULT_VALUE, ATTR_VALUE_DEFAULT_VALUE_TRUE));
}

Core::CapabilityPtr textChoices(const char *name, const char *const *values, std::size_t count, const char *preset)
{
    Core::CapabilityPtr choices = closedTextArgument(name);
    // Both sides are compared as text, not as pointers, so the preset need not be the same literal
    // as the entry.
    for (std::size_t n = 0; n < count; ++n)
        choices->AddCapability(argumentValue(Core::AttributeValue(values[n]), Common::string(values[n]) == preset));
    return choices;
}

// A range the user may answer freely between the two bounds. Its single child is the suggested
// answer, marked as the default.
Core::CapabilityPtr openRange(const char *name, const Common::string &minimum, const Common::string &maximum,
                              const Common::string &value)
{
    Core::CapabilityPtr range = argumentClass(name, ATTR_VALUE_INSTANCE_TYPE_BLOCK, ATTR_VALUE_CARDINALITY_SINGLE,
                                              ATTR_VALUE_INSTANCE_RANGE_OPEN);
    Core::AttributePublisher::PublishAttribute(*range, Core::Attribute(ATTR_NAME_MINIMUM_VALUE, minimum));
    Core::AttributePublisher::PublishAttribute(*range, Core::Attribute(ATTR_NAME_MAXIMUM_VALUE, maximum));
    range->AddCapability(argumentValue(Core::AttributeValue(value), true));
    return range;
}

// How many volumes of at least the minimum the largest size holds, with each but the last rounded
// up to the alignment, and no more than the controller has room for.
uint64_t volumeLimit(const Inputs &inputs, uint64_t minimum, uint64_t largest)
{
    // The minimum comes from the two sectors choices and is not 0. This plain division stands when
    // alignment is disabled or the minimum is already a multiple of the unit, as 32640 is of 8.
    uint64_t volumes = largest / minimum;
    const uint64_t unit = inputs.alignmentBlocks;
    if (CapabilityMask::IsLDAlignmentEnabled() && minimum % unit != 0) {
        // Rounds up to the next multiple: 32130 blocks with a unit of 8 become 32136. The
        // remainder is known not to be 0 here, so adding one unit does not overshoot.
        const uint64_t rounded = (minimum / unit + 1) * unit;
        volumes = largest / rounded;
        // The last volume needs no rounding. With 128540 blocks, three volumes of 32136 take 96408
        // and the 32132 left still hold one of 32130, so the answer is 4 where the division alone
        // gives 3.
        if (largest >= volumes * rounded + minimum)
            ++volumes;
    }
    return std::min(volumes, inputs.volumeRoom);
}

// The sectors value with the sizes and volume counts under it; null when the largest size is
// under the minimum.
Core::CapabilityPtr sectorsValue(const Inputs &inputs, const SectorsChoice &choice, unsigned short stripe,
                                 unsigned short dataDrives)
{
    // If the sizing leaves this at 0, it is below either minimum and the choice is dropped.
    uint64_t largest = 0;
    Schema::LogicalDrive::ComputeSize(inputs.large, true, inputs.freeBlocks, choice.sectors, stripe, inputs.driveCount,
                                      dataDrives, largest, false);
    if (largest < choice.minimum)
        return Core::CapabilityPtr();
    // Not marked as the default yet: stripeChoices decides that once it knows which of the two
    // sectors values exist.
    Core::CapabilityPtr value = argumentValue(Core::AttributeValue(choice.text), false);
    const Common::string largestText = Common::toString(static_cast<unsigned long long>(largest));
    // The largest size is both the upper bound and the suggestion, so accepting the default fills
    // the free space.
    value->AddCapability(openRange(ATTR_NAME_USEABLE_BLOCKS, choice.minimumText, largestText, largestText));
    // Under this mask only the size is described, without a volume count or a size modifier.
    // GetCapability leaves out the reenumeration choice under the same mask.
    if (IsCapabilityMaskKorr())
        return value;
    const uint64_t limit = volumeLimit(inputs, choice.minimum, largest);
    value->AddCapability(
        openRange(ATTR_NAME_VOLUMES_TO_CREATE, "1", Common::toString(static_cast<unsigned long long>(limit)), "1"));
    const char *const modifiers[] = {ATTR_VALUE_USEABLE_BLOCKS_MODIFIER_TOTAL,
                                     ATTR_VALUE_USEABLE_BLOCKS_MODIFIER_PER_VOLUME};
    value->AddCapability(textChoices(ATTR_NAME_USEABLE_BLOCKS_MODIFIER, modifiers, std::size(modifiers),
                                     ATTR_VALUE_USEABLE_BLOCKS_MODIFIER_TOTAL));
    return value;
}

// Whether a full stripe of the level stays within the controller's safe full-stripe size.
bool fullStripeFits(const Inputs &inputs, const Common::string &level, unsigned groups, unsigned short stripe)
{
    // Without a published limit every stripe size passes. The test has to come before
    // privateDecimal, whose 0 for an absent attribute would refuse them all.
    if (inputs.controller.get() == nullptr ||
        !inputs.controller->HasPrivateAttribute(ATTR_NAME_MAX_SAFE_FULL_STRIPE_SIZE))
        return true;
    const char *const mirrored[] = {ATTR_VALUE_RAID_1JMV, ATTR_VALUE_RAID_10JMV};
    if (!hasParityLayout(level) || level == mirrored[0] || level == mirrored[1])
        return true;
    // The number of parts the drives are split into, each carrying its own full stripe. With 12
    // drives and a stripe of 512, RAID 5 compares 6144 with the limit, and RAID 50 in 2 groups
    // compares 3072. The group count is at least 2 for a grouped level, so the division below is
    // defined.
    uint64_t ways = 1;
    if (level == ATTR_VALUE_RAID_51 || level == ATTR_VALUE_RAID_61)
        ways = 2;
    else if (isGrouped(level))
        ways = groups;
    // Widened before multiplying, because two 16-bit numbers multiply as int, which their product
    // can exceed.
    return uint64_t{inputs.driveCount} * stripe / ways <=
           privateDecimal(inputs.controller, ATTR_NAME_MAX_SAFE_FULL_STRIPE_SIZE);
}

// The stripe sizes of the controller's level that leave room for a drive, each with its sectors.
Core::CapabilityPtr stripeChoices(const Inputs &inputs, const Core::CapabilityPtr &controllerLevel,
                                  const Common::string &level, unsigned groups, unsigned short dataDrives)
{
    Core::CapabilityPtr stripes = closedTextArgument(ATTR_NAME_STRIPE_SIZE);
    const Core::CapabilityPtr offered =
        capabilityChildWith(controllerLevel, ATTR_NAME_ATTRIBUTE_NAME, ATTR_NAME_STRIPE_SIZE);
    // The empty class makes offerLevel drop the level, so a level without stripe sizes is not
    // offered.
    if (offered.get() == nullptr)
        return stripes;
    for (Core::CapabilityList::iterator size = offered->BeginChildren(); size != offered->EndChildren(); ++size) {
        const Common::string text = (*size)->GetAttribute(ATTR_NAME_STRIPE_SIZE);
        const unsigned short stripe = Common::toUInt16(text);
        // A stripe of 0 blocks cannot size a drive.
        if (stripe == 0 || !fullStripeFits(inputs, level, groups, stripe))
            continue;
        // The drive is sized with the stripe this returns, while the value published below keeps
        // the controller's own text for the stripe.
        const std::optional<unsigned short> sizing = Schema::LogicalDrive::GetMaxStripeSize(inputs.array, stripe);
        if (!sizing)
            continue;
        Core::CapabilityPtr sectors = closedTextArgument(ATTR_NAME_SECTORS);
        const Core::CapabilityPtr with63 = sectorsValue(inputs, k63Sectors, *sizing, dataDrives);
        const Core::CapabilityPtr with32 = sectorsValue(inputs, k32Sectors, *sizing, dataDrives);
        // 32 sectors is the default whenever it fits, and 63 only when it stands alone. Exactly
        // one default results if either fits.
        if (with63.get() != nullptr) {
            if (with32.get() == nullptr)
                markDefault(*with63);
            sectors->AddCapability(with63);
        }
        if (with32.get() != nullptr) {
            markDefault(*with32);
            sectors->AddCapability(with32);
        }
        // Neither sectors choice reached its minimum size, so this stripe could not lead to any
        // drive.
        if (!hasChildren(sectors))
            continue;
        Core::CapabilityPtr value =
            argumentValue(Core::AttributeValue(text),
                          (*size)->HasAttributeValue(ATTR_NAME_DEFAULT_VALUE, ATTR_VALUE_DEFAULT_VALUE_TRUE));
        value->AddCapability(sectors);
        stripes->AddCapability(value);
    }
    // The controller's default stripe may have been filtered out above; the last one kept then
    // takes its place.
    if (!hasDefaultChild(stripes))
        markLastChildDefault(stripes);
    return stripes;
}

// Adds the level to the RAID class when the array's drives take it, for a grouped level with a
// group-count class of every count that does.
void offerLevel(const Inputs &inputs, const Core::CapabilityPtr &controllerLevel, const Core::CapabilityPtr &raidClass)
{
    const Common::string level = controllerLevel->GetAttribute(ATTR_NAME_RAID);
    const bool grouped = isGrouped(level);
    Core::CapabilityPtr groupClass;
    // An ungrouped level makes a single pass with 0 groups. A grouped one tries 2 up to one less
    // than the drive count, so 12 drives try 2 to 11. The stop before 255 keeps the count within
    // the unsigned char it is cast to. An array without data drives makes no pass and offers
    // nothing.
    for (unsigned groups = grouped ? 2 : 0; groups < inputs.driveCount && groups != 255; ++groups) {
        unsigned short dataDrives = 0;
        if (!Schema::LogicalDrive::GetDataDriveCount(level, inputs.driveCount, static_cast<unsigned char>(groups),
                                                     dataDrives)) {
            // For an ungrouped level the refusal is final; for a grouped one a later count may
            // still divide the drives.
            if (!grouped)
                break;
            continue;
        }
        Core::CapabilityPtr levelValue = argumentValue(Core::AttributeValue(level), false);
        Core::CapabilityPtr stripes = stripeChoices(inputs, controllerLevel, level, groups, dataDrives);
        if (hasChildren(stripes)) {
            if (grouped) {
                // Created only with the first count that has a usable stripe, so that no empty
                // class appears.
                if (groupClass.get() == nullptr)
                    groupClass = closedTextArgument(ATTR_NAME_PARITY_GROUP_COUNT);
                // The class is still empty when the smallest usable count arrives, which makes
                // that count the default.
                Core::CapabilityPtr groupValue =
                    argumentValue(Core::AttributeValue(Common::toString(groups)), !hasChildren(groupClass));
                groupValue->AddCapability(stripes);
                groupClass->AddCapability(groupValue);
                levelValue->AddCapability(groupClass);
            } else {
                levelValue->AddCapability(stripes);
            }
            if (IsCapabilityMaskExperimental() && hasParityLayout(level)) {
                levelValue->AddCapability(textChoices(ATTR_NAME_PARITY_DISTRIBUTION, kDistributions,
                                                      std::size(kDistributions),
                                                      ATTR_VALUE_PARITY_DISTRIBUTION_LEFT_ASYMMETRIC));
                levelValue->AddCapability(textChoices(ATTR_NAME_PARITY_SHIFT, kShifts, std::size(kShifts),
                                                      ATTR_VALUE_PARITY_SHIFT_EVERY_16_STRIPES));
            }
            raidClass->AddCapability(levelValue);
        }
        if (!grouped)
            break;
    }
}

// Needs a cache board that is present and a cache not disabled by the removal of its battery.
// Without an array controller the accelerator is not offered.
bool offersAccelerator(const Core::DevicePtr &arrayController)
{
    return arrayController.get() != nullptr &&
           arrayController->HasAttributeValue(ATTR_NAME_CACHE_BOARD_PRESENT, ATTR_VALUE_CACHE_BOARD_PRESENT_TRUE) &&
           !arrayController->HasAttributeValue(ATTR_NAME_CACHE_STATE,
                                               ATTR_VALUE_CACHE_STATE_DISABLED_BATTERY_WAS_HOT_REMOVED);
}

} // namespace

// Builds the description as nested choices: RAID level, group count for grouped levels, stripe
// size, sectors, then sizes and volume counts. A branch that ends in no possible size is cut from
// the bottom up, so a level appears only if some drive can be made with it.
Core::CapabilityPtr WriteCreateLogicalDrive::GetCapability(Core::DevicePtr device)
{
    Core::CapabilityPtr root(new Core::Capability());
    if (!IsCapabilityMaskKorr()) {
        const char *const answers[] = {ATTR_VALUE_AUTO_REENUMERATE_YES, ATTR_VALUE_AUTO_REENUMERATE_NO};
        root->AddCapability(
            textChoices(ATTR_NAME_AUTO_REENUMERATE, answers, std::size(answers), ATTR_VALUE_AUTO_REENUMERATE_NO));
    }
    // A null device or one that is not an array gets just the reenumeration choice, if the mask
    // allows that.
    auto *array = dynamic_cast<Schema::Array *>(device.get());
    if (array == nullptr)
        return root;
    const Inputs inputs = inputsOf(*array);
    // The levels and sizes come from reads of the controller: one it refused would have them offered
    // from a reply it did not fill, so none is offered and the description names the read.
    const UnreadInOffer unread(device);
    const Core::CapabilityPtr controllerLevels = controllerRaidClass(inputs.controller);
    Core::CapabilityPtr raidClass = closedTextArgument(ATTR_NAME_RAID);
    if (controllerLevels.get() != nullptr)
        for (Core::CapabilityList::iterator level = controllerLevels->BeginChildren();
             level != controllerLevels->EndChildren(); ++level)
            offerLevel(inputs, *level, raidClass);
    // NameOn stands first so that it runs even when no level was offered; swapped, the short
    // circuit would skip it and the description would not name the refused read.
    if (unread.NameOn(*root) || !hasChildren(raidClass))
        return root;
    // offerLevel marks no level as the default, so the last one in the controller's order takes
    // it. The class is known to have a child here.
    markLastChildDefault(raidClass);
    root->AddCapability(raidClass);
    if (offersAccelerator(inputs.arrayController)) {
        const char *const states[] = {ATTR_VALUE_ARRAY_ACCELERATOR_ENABLED, ATTR_VALUE_ARRAY_ACCELERATOR_DISABLED};
        root->AddCapability(
            textChoices(ATTR_NAME_ARRAY_ACCELERATOR, states, std::size(states), ATTR_VALUE_ARRAY_ACCELERATOR_ENABLED));
    }
    return root;
}

} // namespace Operations
