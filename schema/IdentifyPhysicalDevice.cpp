/*
 * Works out the drive index that the controller expects, runs the identify command through the
 * facet and hands back payload and outcome separately.
 */
#include "schema/IdentifyPhysicalDevice.h"

#include "commands/CommandRunners.h"
#include "commands/ReadCommandTraits.h"
#include "commands/SensePhysicalDriveCommand.h"
#include "schema/SASFeaturesFilter.h"

namespace Schema {

namespace {

constexpr unsigned short kWithoutSASFeatures = 128;

bool offersSASFeatures(const Core::DevicePtr &device)
{
    // A null filter counts as lacking the SAS features, so the shifted index is used.
    Core::FilterPtr filter = GetSASFeaturesFilter();
    return filter.get() != nullptr && filter->Apply(device).IsAvailable();
}

} // namespace

Core::OperationReturn IdentifyPhysicalDevice(const Core::DevicePtr &device, BMICDevice &facet,
                                             const unsigned short &deviceNumber,
                                             Common::copy_ptr<_PHYSICAL_DRIVE_STATUS> &reply, const char *tag)
{
    // Device 5 becomes 133; the cast wraps large numbers, so 65535 becomes 127.
    unsigned short driveIndex = static_cast<unsigned short>(deviceNumber + kWithoutSASFeatures);
    if (offersSASFeatures(device))
        driveIndex = deviceNumber;
    SensePhysicalDriveCommand<IdentifyPhysicalDriveTrait, 1> command(driveIndex, 0);
    // Takes the caller's device number, not the shifted index, so a message names the device as
    // callers know it.
    command.nameSubject(tag, deviceNumber);
    Core::OperationReturn result;
    Operations::runBmicCommand<BMICDevice>(command, &facet, result);
    reply = command.payload();
    return result;
}

} // namespace Schema
