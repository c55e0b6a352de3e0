#pragma once

#include "transport/SingleTransferCommand.h"

// Sets an enclosure processor's configuration mode; no data goes with it.
class WriteSEPConfigurationMode : public SingleTransferCommand {
public:
    explicit WriteSEPConfigurationMode(unsigned char mode);
};
