#pragma once

#include "transport/IdentificationDescriptor.h"
#include "transport/SingleTransferCommand.h"

#include <functional>

// INQUIRY of the device identification page (0x83) into a 157-byte buffer of the command's own,
// and the walk over its identification descriptors.
class DeviceIdentificationPage : public SingleTransferCommand {
public:
    static constexpr uint32_t kReplyLength = 157;

protected:
    DeviceIdentificationPage();

    bool issue(SCSIDevice &device, ScsiRequest &request) override;
    // Calls visit for each descriptor of a page 0x83 whose page length is at least 28, in page
    // order. The walk stays within the page length and the buffer; a descriptor that would pass
    // either ends it.
    void forEachDescriptor(const std::function<void(const IdentificationDescriptor &)> &visit) const;

private:
    unsigned char reply_[kReplyLength] = {};
};
