/*
 * Copies matching identifiers out of the device identification page into the caller's buffer. The
 * buffer is not cleared before the send, so a part without a matching descriptor keeps what it
 * held.
 */
#include "transport/VolumeIdentification.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint8_t kNaaType = 3;
constexpr uint8_t kNaaLength = 16;
constexpr unsigned char kNaaRegisteredExtended = 6;
constexpr uint8_t kVendorType = 0;
constexpr uint8_t kVendorLength = 4;

} // namespace

VolumeIdentification::VolumeIdentification(unsigned char *result) : result_(result)
{
}

bool VolumeIdentification::issue(SCSIDevice &device, ScsiRequest &request)
{
    // The send's answer is dropped, as only the first 16 result bytes decide; a vendor identifier
    // alone answers false.
    DeviceIdentificationPage::issue(device, request);
    return std::any_of(result_, result_ + kNaaLength, [](unsigned char b) { return b != 0; });
}

void VolumeIdentification::afterSuccess()
{
    forEachDescriptor([this](const IdentificationDescriptor &descriptor) {
        const unsigned char *identifier = reinterpret_cast<const unsigned char *>(descriptor.identifier.c_str());
        // A first byte of 0x60 to 0x6F carries NAA value 6 in its high four bits. If several
        // descriptors match, the last one stays.
        if (descriptor.identifierType == kNaaType && descriptor.identifierLength == kNaaLength &&
            (identifier[0] >> 4) == kNaaRegisteredExtended)
            std::memcpy(result_, identifier, kNaaLength);
        if (descriptor.identifierType == kVendorType && descriptor.identifierLength == kVendorLength)
            std::memcpy(result_ + kNaaLength, identifier, kVendorLength);
    });
}
