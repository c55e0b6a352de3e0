#pragma once

#include "foundation/CopyPtr.h"
#include "transport/BMICDevice.h"
#include "transport/BmicCommand.h"
#include "transport/BmicRequest.h"

#include <cstdint>

// Lists the devices logged in to a controller (BMIC 0xD8, the selector in bits 24-31 of the
// parameter). A first 8-byte transfer brings the number of entries, big-endian; the second
// transfer asks for that many 16-byte entries behind an 8-byte header. A count whose reply would
// exceed the largest transfer the commands accept fails the command as a buffer overrun, without
// a second transfer.
class GetLoggedInDevices : public BmicCommand {
public:
    static constexpr uint8_t opcode = 0xD8;
    static constexpr uint32_t entryBytes = 16;
    static constexpr uint32_t headerBytes = 8;

    explicit GetLoggedInDevices(const uint8_t &selector);

    Common::copy_ptr<unsigned char> &payload() { return payload_; }
    const Common::copy_ptr<unsigned char> &payload() const { return payload_; }

    // The entries that the reply holds: the count it reports, but no more than its bytes carry.
    uint32_t entryCount() const;
    // Entry i, or null beyond the entries.
    const unsigned char *entry(uint32_t i) const;

protected:
    bool issue(BMICDevice &device, BmicRequest &request) override;

private:
    uint32_t parameter_;
    Common::copy_ptr<unsigned char> payload_;
};
