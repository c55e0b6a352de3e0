#include "transport/VPDPage83.h"

// Cleared before the send, so a repeated execute neither keeps nor adds to the descriptors of an
// earlier reply.
bool VPDPage83::issue(SCSIDevice &device, ScsiRequest &request)
{
    descriptors_.clear();
    return DeviceIdentificationPage::issue(device, request);
}

void VPDPage83::afterSuccess()
{
    forEachDescriptor([this](const IdentificationDescriptor &descriptor) { descriptors_.push_back(descriptor); });
}
