#pragma once

#include "transport/SingleTransferCommand.h"

// READ BUFFER of vendor buffer 0xD0, 24 bytes, into the caller's buffer; the expander's ASIC
// revision (bytes 20 to 23) is turned to host order in place.
class ReadExpanderAsicRevision : public SingleTransferCommand {
public:
    static constexpr uint32_t kReplyLength = 24;

    explicit ReadExpanderAsicRevision(unsigned char *reply);

protected:
    void afterSuccess() override;

private:
    unsigned char *reply_;
};
