/*
 * Gathers what a resize of an array has to weigh and supplies the helpers that turn it into an
 * offer or a write. The constructor reads the tree once, so a context describes the array as it
 * stood then and is built anew after a change. The number helpers keep divisors away from zero,
 * the publishing helpers build the argument classes of a capability, and commitChange carries a
 * change through the array's plan.
 */
#include "operations/configuration/ArrayResizeContext.h"

#include "operations/common/ControllerVocabulary.h"
#include "operations/common/FirstArrayController.h"
#include "operations/common/LogicalDriveVocabulary.h"
#include "operations/common/ArgumentCapability.h"
#include "operations/common/TreeSearches.h"

#include "operations/configuration/TransformationFilters.h"
#include "operations/configuration/VirtualArray.h"

#include "core/AttributePublisher.h"
#include "core/CapabilityPublisher.h"
#include "core/Vocabulary.h"
#include "foundation/NumberText.h"
#include "schema/Array.h"
#include "schema/FindController.h"
#include "schema/Vocabulary.h"

#include <algorithm>
#include <numeric>

namespace Operations {

ArrayResizeContext::ArrayResizeContext(const Core::DevicePtr &arrayDevice)
    : array(arrayDevice),
      controller(Schema::FindController(arrayDevice)),
      logicalDrives(logicalDrivesBelow(arrayDevice))
{
    // Without a controller the plain pointer stays null, which the two accessors below test before
    // they read an attribute.
    if (controller.get() != nullptr)
        arrayController = firstArrayControllerAtOrBelow(*controller);
    // A device that is no Schema::Array keeps a data drive count of 0.
    if (auto *schemaArray = dynamic_cast<Schema::Array *>(arrayDevice.get()))
        dataDriveCount = static_cast<uint16_t>(schemaArray->GetDataDrives().Count());
    multipleParityGroups = ArrayControllerHas(ATTR_NAME_MPG_SUPPORTED, ATTR_VALUE_MPG_SUPPORTED_TRUE);
    // One RAID 50 or 60 drive is enough: once the flag is true, the remaining drives' levels are
    // not read.
    for (const Core::DevicePtr &drive : logicalDrives)
        holdsGroupedLevel = holdsGroupedLevel || isGroupedLevel(drive->GetAttribute(ATTR_NAME_RAID));
}

bool ArrayResizeContext::ArrayControllerHas(const char *name, const char *text) const
{
    return arrayController != nullptr && arrayController->HasPrivateAttributeValue(name, text);
}

uint16_t ArrayResizeContext::MaxDrivesPerArray() const
{
    return arrayController == nullptr
               ? uint16_t{0}
               : arrayController->GetPrivateAttribute(ATTR_NAME_MAX_DRIVES_PER_ARRAY).as<unsigned short>();
}

bool isGroupedLevel(const Common::string &raid)
{
    return raid == ATTR_VALUE_RAID_50 || raid == ATTR_VALUE_RAID_60;
}

uint16_t parityGroupsOf(const Core::Device &logicalDrive)
{
    const uint16_t groups = Common::toUInt16(logicalDrive.GetAttribute(ATTR_NAME_PARITY_GROUP_COUNT));
    return groups != 0 ? groups : uint16_t{1};
}

uint16_t driveCountMultiple(unsigned a, unsigned b)
{
    // Computed in 64 bits, where the product of two 32-bit counts still fits. For example, 4 and 6
    // give 12, 0 and 5 give 5, and 65535 with 65534, which share no factor, would give 4294770690
    // and are held at 65535.
    const uint64_t multiple = std::lcm(uint64_t{a == 0 ? 1u : a}, uint64_t{b == 0 ? 1u : b});
    return static_cast<uint16_t>(std::min<uint64_t>(multiple, UINT16_MAX));
}

uint64_t signedBlocks(const Core::Device &device, const char *name)
{
    std::int64_t blocks = 0;
    Common::parseInt64(blocks, device.GetAttribute(name));
    // A negative count wraps to a huge one: -1 becomes 18446744073709551615 and so compares above
    // every real size.
    return static_cast<uint64_t>(blocks);
}

Core::FilterReturn arrayLayoutFilters(const Core::DevicePtr &device)
{
    auto *array = dynamic_cast<Schema::Array *>(device.get());
    // The cast is tested first, so a device of another type gets the same bare refusal as an array
    // without logical drives.
    if (array == nullptr || array->GetLogicalDrives().Count() == 0) {
        Core::FilterReturn answer;
        answer.SetAvailable(false);
        return answer;
    }
    return transformationFilters(device);
}

void publishTypes(const Core::CapabilityPtr &root, const char *argumentName, const char *first, const char *second,
                  bool trySecond, const TypeOffer &offer)
{
    Core::CapabilityPtr types = closedTextArgument(argumentName);
    Core::CapabilityPtr firstOffer = offer(first, true);
    if (firstOffer.get() != nullptr)
        types->AddCapability(firstOffer);
    // The second type becomes the default only when the first was not offered, so the class does
    // not end up with two defaults.
    const bool none = types->BeginChildren() == types->EndChildren();
    Core::CapabilityPtr secondOffer = trySecond ? offer(second, none) : Core::CapabilityPtr();
    if (secondOffer.get() != nullptr)
        types->AddCapability(secondOffer);
    // With nothing offered the root keeps the reason that an offer left on it, and no empty
    // argument class is published.
    if (types->BeginChildren() == types->EndChildren())
        return;
    // The first type may have put its reason on the root before the second was offered; left
    // there, it would make a usable operation read as unavailable.
    Core::AttributePublisher::Unpublish(*root, ATTR_NAME_UNAVAILABLE_REASON);
    Core::CapabilityPublisher::PublishCapability(root.get(), types);
}

void publishCounts(Core::Capability &drives, unsigned short minimum, unsigned short maximum, unsigned short increment)
{
    Core::AttributePublisher::PublishAttribute(
        drives, Core::Attribute(ATTR_NAME_CARDINALITY_MULTIPLE_MINIMUM, Common::toString(minimum)));
    Core::AttributePublisher::PublishAttribute(
        drives, Core::Attribute(ATTR_NAME_CARDINALITY_MULTIPLE_MAXIMUM, Common::toString(maximum)));
    Core::AttributePublisher::PublishAttribute(
        drives, Core::Attribute(ATTR_NAME_CARDINALITY_MULTIPLE_INCREMENT, Common::toString(increment)));
}

void commitChange(const Core::DevicePtr &array, const std::function<void(VirtualArray &)> &change,
                  Core::OperationReturn &result)
{
    // The change must be made before the commit, which works from the plan; the outcome reaches
    // the caller through the result alone.
    const VirtualArrayPtr plan = VirtualArray::Get(array);
    change(*plan);
    plan->Commit(result, false);
    VirtualArray::Discard(plan);
}

} // namespace Operations
