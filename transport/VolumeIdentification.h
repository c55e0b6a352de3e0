#pragma once

#include "transport/DeviceIdentificationPage.h"

// The identifiers of a volume from its device identification page, into the caller's 20 bytes:
// a 16-byte NAA identifier (type 3, NAA value 6), then a 4-byte vendor identifier (type 0). The
// answer is whether the result holds an NAA identifier, also one it held before a failed send.
class VolumeIdentification : public DeviceIdentificationPage {
public:
    explicit VolumeIdentification(unsigned char *result);

protected:
    bool issue(SCSIDevice &device, ScsiRequest &request) override;
    void afterSuccess() override;

private:
    unsigned char *result_;
};
