/*
 * Runs one command object at most twice, changing only its identifier in between; the second
 * outcome is then final.
 */
#include "operations/settings/AccessKeyFallback.h"

#include "operations/discovery/switches/AccessKey.h"

namespace Operations {

bool executeWithKeyFallback(AccessControlCommand &command, SCSIDevice &device)
{
    command.setIdentifier(GetAccessKey());
    if (command.execute(device))
        return true;
    command.setIdentifier("");
    return command.execute(device);
}

} // namespace Operations
