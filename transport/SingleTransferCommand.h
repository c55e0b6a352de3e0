#pragma once

#include "transport/ScsiCommand.h"

#include <cstdint>
#include <initializer_list>

// A SCSI command of one CDB and at most one data phase, sent once. The derived command sets its
// CDB and transfer when it is built (or before it sends); afterSuccess converts or parses the
// reply, and runs only when the send answered true with SCSI status 0.
class SingleTransferCommand : public ScsiCommand {
protected:
    SingleTransferCommand(std::initializer_list<unsigned char> cdb, uint32_t direction, void *data, uint32_t length);

    bool issue(SCSIDevice &device, ScsiRequest &request) override;
    virtual void afterSuccess() {}

    // Sends the CDB and transfer as they stand; true when the send answered true with status 0.
    bool sendOnce(SCSIDevice &device, ScsiRequest &request);

    unsigned char *cdb() { return cdb_; }
    void setCdb(std::initializer_list<unsigned char> cdb);
    void setTransfer(uint32_t direction, void *data, uint32_t length);

private:
    unsigned char cdb_[16] = {};
    uint8_t cdbLength_ = 0;
    uint32_t direction_ = 0;
    void *data_ = nullptr;
    uint32_t length_ = 0;
};
