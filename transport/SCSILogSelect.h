#pragma once

#include "transport/SingleTransferCommand.h"

// LOG SELECT of the caller's parameter list for a page and subpage, with the parameter-code-reset
// and save flags and the page control value. The CDB carries the parameter list length only for
// page 0, subpage 0.
class SCSILogSelect : public SingleTransferCommand {
public:
    SCSILogSelect(const unsigned char *parameters, uint32_t length, unsigned char page, unsigned char subpage,
                  bool parameterCodeReset, bool saveParameters, unsigned char pageControl);
};
