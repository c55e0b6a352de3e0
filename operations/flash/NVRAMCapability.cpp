/*
 * Asks the controller which of its two buses have bays and turns the answers into the I2C ids a
 * caller may choose from. The capability builder uses that list either to offer the ids beside the
 * file argument or to give a reason for being unavailable.
 */
#include "operations/flash/NVRAMCapability.h"

#include "operations/common/ArgumentCapability.h"
#include "operations/flash/FirmwareFileArgument.h"
#include "operations/flash/ControllerFlashVocabulary.h"

#include "commands/ControllerCommand.h"
#include "commands/ReadCommandTraits.h"
#include "core/CapabilityPublisher.h"
#include "core/Device.h"
#include "core/Vocabulary.h"
#include "transport/BMICDevice.h"

namespace Operations {
namespace {

constexpr int FIRST_I2C_ID = 4; // bus 0's; bus 1's follows

bool busHasBays(BMICDevice &facet, uint32_t bus)
{
    SenseControllerCommand<SenseBusParametersTrait> command(bus, 0);
    // The payload is read only after the command succeeded; a failed command counts as a bus
    // without bays.
    return command.execute(facet) && command.payload()->bBayCount != 0;
}

} // namespace

std::vector<int> answeringI2CIds(const Core::DevicePtr &device)
{
    std::vector<int> ids;
    auto *facet = dynamic_cast<BMICDevice *>(device.get());
    // A device without the BMIC interface gives the same empty list as one whose buses have no
    // bays.
    if (facet == nullptr)
        return ids;
    for (uint32_t bus = 0; bus < 2; ++bus)
        if (busHasBays(*facet, bus))
            ids.push_back(static_cast<int>(bus) + FIRST_I2C_ID);
    // In bus order: {4, 5} when both buses have bays, {5} when only bus 1 has.
    return ids;
}

Core::CapabilityPtr buildNVRAMCapability(const Core::DevicePtr &device, const Core::CapabilityPtr &fileArgument)
{
    Core::CapabilityPtr root(new Core::Capability());
    const std::vector<int> ids = answeringI2CIds(device);
    if (ids.empty()) {
        // Returned before any argument is published, so the root carries the reason alone.
        root->SetAttribute(
            Core::Attribute(ATTR_NAME_UNAVAILABLE_REASON, ATTR_VALUE_UNAVAILABLE_REASON_NVRAM_NOT_FOUND));
        return root;
    }
    Core::CapabilityPtr i2c = closedTextArgument(ATTR_NAME_BMIC_I2C_ID);
    for (int id : ids)
        Core::CapabilityPublisher::PublishCapability(i2c.get(), argumentValue(Core::AttributeValue(id), false));
    Core::CapabilityPublisher::PublishCapability(root.get(), fileArgument);
    Core::CapabilityPublisher::PublishCapability(root.get(), i2c);
    return root;
}

} // namespace Operations
