#pragma once

#include "transport/SingleTransferCommand.h"

// Reads an enclosure processor's configuration modes into the caller's 4 bytes: byte 0 the mode
// kept in NVRAM, byte 1 the current mode.
class ReadSEPConfigurationMode : public SingleTransferCommand {
public:
    explicit ReadSEPConfigurationMode(unsigned char *reply);
};
