/*
 * Builds a capability tree with a RAID choice at the top, the offered levels below it and a
 * stripe-size choice under each level. The first controller of the group answers for the whole
 * group. Its identify reply selects one of two level tables: limits come from the reply when it
 * carries a RAID 0/1 maximum, and otherwise from constants steered by the stripe selection. Each
 * table row then passes the offer test, gets its limit and becomes a branch. If the controller or
 * the reply cannot be had, the root is returned without children.
 */
#include "operations/discovery/BuildArrayControllerCapability.h"

#include "operations/common/ArgumentCapability.h"
#include "operations/common/ControllerGroup.h"
#include "operations/common/ControllerVocabulary.h"
#include "operations/common/StorageVocabulary.h"
#include "operations/discovery/StripeSizeSelection.h"

#include "commands/ControllerCommand.h"
#include "commands/ReadCommandTraits.h"
#include "foundation/NumberText.h"
#include "schema/ArrayController.h"

#include <algorithm>
#include <cstdint>
#include <span>

namespace Operations {

namespace {

// Whether a level is offered; every level past RAID 5 also needs the RAID 5 flag.
enum class Offer { Always, TripleMirror, Raid5, DualParity, Raid50, Raid60, ParityGroups };

// Which maximum-stripe-size field limits a level, and in the fixed lists which wide flag lengthens it.
enum class Field { Raid01, Raid45, Raid6 };

// One row ties a level to the default stripe size it takes, the limit that bounds it and the
// condition for offering it. Levels may share a default slot, as RAID 1 and its JMV form do.
struct Level {
    const char *value;
    StripeDefault defaultSlot;
    Field field;
    Offer offer;
};

// Used when the reply carries limits. Rows are added to the tree in this order. The JMV levels
// appear only here, and RAID 50 and RAID 60 each depend on an enable flag of their own.
const Level computedLevels[] = {
    {ATTR_VALUE_RAID_0, StripeDefault::Raid0, Field::Raid01, Offer::Always},
    {ATTR_VALUE_RAID_1, StripeDefault::Raid1, Field::Raid01, Offer::Always},
    {ATTR_VALUE_RAID_1JMV, StripeDefault::Raid1, Field::Raid01, Offer::TripleMirror},
    {ATTR_VALUE_RAID_10, StripeDefault::Raid10, Field::Raid01, Offer::Always},
    {ATTR_VALUE_RAID_10JMV, StripeDefault::Raid10, Field::Raid01, Offer::TripleMirror},
    {ATTR_VALUE_RAID_5, StripeDefault::Raid5, Field::Raid45, Offer::Raid5},
    {ATTR_VALUE_RAID_6, StripeDefault::Raid6, Field::Raid6, Offer::DualParity},
    {ATTR_VALUE_RAID_50, StripeDefault::Raid50, Field::Raid45, Offer::Raid50},
    {ATTR_VALUE_RAID_60, StripeDefault::Raid60, Field::Raid6, Offer::Raid60},
};

// Used when the reply has no RAID 0/1 maximum. RAID 50 and RAID 60 share one condition here, the
// MPG flag, so they are offered or withheld together.
const Level fixedLevels[] = {
    {ATTR_VALUE_RAID_0, StripeDefault::Raid0, Field::Raid01, Offer::Always},
    {ATTR_VALUE_RAID_1, StripeDefault::Raid1, Field::Raid01, Offer::Always},
    {ATTR_VALUE_RAID_10, StripeDefault::Raid10, Field::Raid01, Offer::Always},
    {ATTR_VALUE_RAID_5, StripeDefault::Raid5, Field::Raid45, Offer::Raid5},
    {ATTR_VALUE_RAID_6, StripeDefault::Raid6, Field::Raid6, Offer::DualParity},
    {ATTR_VALUE_RAID_50, StripeDefault::Raid50, Field::Raid45, Offer::ParityGroups},
    {ATTR_VALUE_RAID_60, StripeDefault::Raid60, Field::Raid6, Offer::ParityGroups},
};

// A missing private attribute counts as a mismatch, so a level that depends on it is withheld.
bool hasPrivateText(Core::Device &device, const char *name, const char *value)
{
    return device.HasPrivateAttribute(name) && device.GetPrivateAttribute(name).toString() == value;
}

bool offered(Offer offer, Schema::ArrayController &controller)
{
    switch (offer) {
    case Offer::Always:
        return true;
    case Offer::TripleMirror:
        return controller.SupportsRaidJmv();
    case Offer::Raid5:
        return controller.SupportsRaid5();
    case Offer::DualParity:
        return controller.SupportsRaid5() &&
               controller.HasAttributeValue(ATTR_NAME_IS_VKT_SUPPORTED, ATTR_VALUE_IS_VKT_SUPPORTED_TRUE);
    case Offer::Raid50:
        return controller.SupportsRaid5() &&
               hasPrivateText(controller, ATTR_NAME_RAID_50_ENABLED, ATTR_VALUE_RAID_50_ENABLED_TRUE);
    case Offer::Raid60:
        return controller.SupportsRaid5() &&
               hasPrivateText(controller, ATTR_NAME_RAID_60_ENABLED, ATTR_VALUE_RAID_60_ENABLED_TRUE);
    case Offer::ParityGroups:
        return controller.SupportsRaid5() &&
               hasPrivateText(controller, ATTR_NAME_MPG_SUPPORTED, ATTR_VALUE_MPG_SUPPORTED_TRUE);
    }
    // Reached only by a value outside the enumerators, and the level is then withheld.
    return false;
}

uint16_t controllerField(Field field, const _IDENTIFY_CONTROLLER &identify)
{
    switch (field) {
    case Field::Raid01:
        return identify.wMaximumRAID01StripeSize;
    case Field::Raid45:
        return identify.wMaximumRAID45StripeSize;
    case Field::Raid6:
        return identify.wMaximumRAID6StripeSize;
    }
    return 0;
}

// The level's instance with its stripe-size class: 16, 32, 64, ... up to the limit.
Core::CapabilityPtr levelWithSizes(const char *level, uint32_t limit, const Common::string &defaultText)
{
    Core::CapabilityPtr sizes = closedTextChoice(ATTR_NAME_STRIPE_SIZE);
    // Sizes double, so a limit between two steps rounds down: 100 gives 16, 32 and 64. A limit
    // below 16 leaves the size choice empty, yet the level is still added.
    for (uint32_t size = 16; size <= limit; size *= 2) {
        const Common::string text = Common::toString(size);
        // The default is matched as text, so a default above the limit, or an empty one, marks
        // none of the sizes.
        sizes->AddCapability(argumentValue(Core::AttributeValue(text), text == defaultText));
    }
    // The level itself is passed false, so no RAID level is marked the way the default size is.
    Core::CapabilityPtr instance = argumentValue(Core::AttributeValue(level), false);
    instance->AddCapability(sizes);
    return instance;
}

uint32_t computedLimit(const Level &level, const StripeSelection &selection, const _IDENTIFY_CONTROLLER &identify)
{
    const bool mirror = level.field == Field::Raid01;
    // The local cap is 512 only for the RAID 0/1 field without the large-mirror flag, and 2048
    // otherwise. With a reported maximum of 1024, RAID 10 therefore stops at 512 without the flag
    // and reaches 1024 with it, while RAID 5 reaches its own reported maximum up to 2048.
    const uint32_t local = mirror && !selection.largeMirrorMaximum ? 512 : 2048;
    return std::min<uint32_t>(local, controllerField(level.field, identify));
}

// The reply plays no part here. A parity level ends at 128, giving 16, 32, 64 and 128, unless its
// wide flag adds 256 and 512; the RAID 5 and RAID 6 fields have separate flags.
uint32_t fixedLimit(const Level &level, const StripeSelection &selection)
{
    switch (level.field) {
    case Field::Raid01:
        return 512;
    case Field::Raid45:
        return selection.wideParity ? 512 : 128;
    case Field::Raid6:
        return selection.wideDualParity ? 512 : 128;
    }
    return 0;
}

} // namespace

Core::CapabilityPtr BuildArrayControllerCapability(Core::DevicePtr device)
{
    Core::CapabilityPtr root(new Core::Capability());
    Core::DevicePtr found = FindControllerGroup(device).FirstController();
    auto *controller = dynamic_cast<Schema::ArrayController *>(found.get());
    // This covers both a group without a controller and a first device of another type, because
    // casting a null pointer yields null.
    if (controller == nullptr)
        return root;
    const Common::string family = controller->HasPrivateAttribute(ATTR_NAME_CONTROLLER_FIRMWARE_FAMILY)
                                      ? controller->GetPrivateAttribute(ATTR_NAME_CONTROLLER_FIRMWARE_FAMILY).toString()
                                      : Common::string();
    // The selection depends on the controller's name and firmware family; a missing family is
    // passed as empty text.
    const StripeSelection selection = selectStripeSizes(controller->GetAttribute(ATTR_NAME_CONTROLLER_NAME), family);

    SenseControllerCommand<IdentifyControllerTrait> identify(0, 0);
    // The payload is read only after the command succeeds. A failure returns before the RAID
    // choice is attached, so the caller sees an empty root and not an empty list of levels.
    if (!identify.execute(*controller))
        return root;
    const _IDENTIFY_CONTROLLER &reply = *identify.payload();
    Core::CapabilityPtr raid = closedTextChoice(ATTR_NAME_RAID);
    root->AddCapability(raid);
    // This one field switches the table and the limit rule for all levels, so the RAID 5 and RAID
    // 6 maxima are ignored when it is zero.
    const bool computed = reply.wMaximumRAID01StripeSize != 0;
    // Wrapping both arrays in spans gives the conditional a single type, although the tables
    // differ in length.
    for (const Level &level : computed ? std::span<const Level>(computedLevels) : std::span<const Level>(fixedLevels)) {
        if (!offered(level.offer, *controller))
            continue;
        const uint32_t limit = computed ? computedLimit(level, selection, reply) : fixedLimit(level, selection);
        raid->AddCapability(levelWithSizes(level.value, limit, selection.defaultText(level.defaultSlot)));
    }
    return root;
}

} // namespace Operations
