#pragma once

#include "transport/SingleTransferCommand.h"

// MODE SELECT(6) of the caller's parameter list.
class ModeSelect6 : public SingleTransferCommand {
public:
    ModeSelect6(const unsigned char *parameters, unsigned char length);
};
