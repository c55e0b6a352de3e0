#pragma once

#include "core/OperationReturn.h"
#include "transport/BMICDevice.h"
#include "transport/BmicCommand.h"
#include "transport/SCSIDevice.h"
#include "transport/SCSIStatus.h"
#include "transport/ScsiCommand.h"

// How operations run commands in a chain that reports into one result. A command runs only while
// the result is still a success; a failed command leaves its details and a status text in the
// result, so the caller sees why and the rest of the chain is skipped. A skipped command counts as
// gone well (true): callers test the result before they read a later command's reply, which is
// still its default payload.
namespace Operations {

// Publishes a failed command's outcome into the result: the library's error, or the command
// status, SCSI status and sense codes, then the status text of the status tables, which replaces
// the result's status. True when that text still reads as a success.
bool publishCommandFailure(const SCSIStatus &outcome, Core::OperationReturn &result);

// A device without a facet to send through fails the chain; nothing is sent.
void publishMissingFacet(Core::OperationReturn &result);

// Runs the command through the device's facet of the given kind.
template <class Facet, class Command, class Device>
bool runCommand(Command &command, Device *device, Core::OperationReturn &result)
{
    if (!result.IsSuccess()) {
        return true;
    }
    if (device == nullptr) {
        publishMissingFacet(result);
        return false;
    }
    Facet &facet = *device;
    if (command.execute(facet)) {
        return true;
    }
    return publishCommandFailure(command, result);
}

// Runs a BMIC command (with its retries) through the BMIC facet of the device.
template <class Device>
bool runBmicCommand(BmicCommand &command, Device *device, Core::OperationReturn &result)
{
    return runCommand<BMICDevice>(command, device, result);
}

// Runs a SCSI command (one attempt) through the device's SCSI facet. Not a template: the
// enclosure processor's runner (operations/common/RunScsiCommand.h) overloads this name for
// Schema::SEP *, and the better conversion, not a deduced near match, picks the route.
inline bool runScsiCommand(ScsiCommand &command, SCSIDevice *device, Core::OperationReturn &result)
{
    return runCommand<SCSIDevice>(command, device, result);
}

} // namespace Operations
