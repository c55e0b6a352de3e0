#pragma once

#include "transport/SingleTransferCommand.h"

// READ BUFFER mode 1, buffer 1: the 352-byte switch configuration into the caller's buffer, its
// two 16-bit fields turned to host order in place.
class ReadSwitchConfiguration : public SingleTransferCommand {
public:
    explicit ReadSwitchConfiguration(unsigned char *reply);

protected:
    void afterSuccess() override;

private:
    unsigned char *reply_;
};
