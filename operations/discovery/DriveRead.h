#pragma once

#include "transport/SCSIDevice.h"
#include "transport/ScsiCommand.h"

namespace Operations {

// Sends a read to a drive once, past the library's read cache and with the request word that
// discovery's drive commands carry; true when it succeeded.
inline bool readFromDrive(ScsiCommand &command, SCSIDevice &drive)
{
    constexpr uint32_t kDiscoveryRequestWord = 15;
    command.setOption2(1);
    command.setRequestWord(kDiscoveryRequestWord);
    return command.execute(drive);
}

} // namespace Operations
