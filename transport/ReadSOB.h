#pragma once

#include "transport/SingleTransferCommand.h"

#include <vector>

// READ BUFFER mode 5 of a buffer whose length the device tells in bytes 8 to 11 of its own
// reply: read with 1024 bytes, then again with the told length until it stays the same. The last
// reply is kept by the command. The told length is capped by what the CDB can carry.
class ReadSOB : public SingleTransferCommand {
public:
    ReadSOB();

    // The kept reply; null before a successful execution.
    const unsigned char *getBuffer() const { return buffer_.empty() ? nullptr : buffer_.data(); }
    uint32_t getLength() const { return static_cast<uint32_t>(buffer_.size()); }

protected:
    bool issue(SCSIDevice &device, ScsiRequest &request) override;

private:
    bool read(SCSIDevice &device, ScsiRequest &request, uint32_t length);
    uint32_t toldLength() const;

    std::vector<unsigned char> buffer_;
};
