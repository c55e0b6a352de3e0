#pragma once

#include "foundation/List.h"
#include "transport/DeviceIdentificationPage.h"

// The device identification page, parsed into its identification descriptors. A page that is
// not 0x83 or shorter than 28 bytes leaves the list empty and still succeeds.
class VPDPage83 : public DeviceIdentificationPage {
public:
    using const_iterator = Common::list<IdentificationDescriptor>::const_iterator;

    const_iterator begin() const { return descriptors_.begin(); }
    const_iterator end() const { return descriptors_.end(); }

protected:
    bool issue(SCSIDevice &device, ScsiRequest &request) override;
    void afterSuccess() override;

private:
    Common::list<IdentificationDescriptor> descriptors_;
};
