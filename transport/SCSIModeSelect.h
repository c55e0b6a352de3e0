#pragma once

#include "transport/SingleTransferCommand.h"

// MODE SELECT(10) of the caller's parameter list, with the page-format and save-pages flags.
class SCSIModeSelect : public SingleTransferCommand {
public:
    SCSIModeSelect(const unsigned char *parameters, uint32_t length, bool pageFormat, bool savePages);
};
