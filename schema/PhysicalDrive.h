#pragma once

#include "commands/payloads/PhysicalDriveStatus.h"
#include "core/DeviceComposite.h"
#include "core/DeviceOperationRegistry.h"
#include "schema/CloneableInherit.h"
#include "foundation/CopyPtr.h"
#include "foundation/LocalStaticAllocator.h"
#include "schema/OstrelDeviceRecord.h"
#include "transport/BMICForwardDevice.h"
#include "transport/ConcreteSCSIDevice.h"

namespace Schema {

// A disk drive behind an array controller, addressed by the controller's 16-bit device number,
// which identifies it and never changes. BMIC requests go to the parent; SCSI requests use the
// drive's own library handle (0 when the library lists no drive with that number).
class PhysicalDrive
    : public Common::CloneableInherit<Core::DeviceComposite, Common::shared_ptr<Core::Device>, PhysicalDrive>,
      public BMICForwardDevice,
      public ConcreteSCSIDevice,
      public DeviceOperationRegistry<PhysicalDrive>,
      public Common::LocalStaticAllocator<PhysicalDrive, 129, 8> {
public:
    // Drive types 0, 1 and 2 are data, spare and unassigned; any other publishes no drive type.
    PhysicalDrive(const OstrelDeviceRecord &record, const unsigned short &deviceNumber, const int &driveType);
    PhysicalDrive(const PhysicalDrive &other);
    ~PhysicalDrive() override;

    unsigned short GetDeviceNumber() const { return deviceNumber_; }

    // Compares the device number only, whatever the controller.
    bool IsSameDevice(Core::Device *other) override;
    // Drops every public and private attribute, so after the tree's merge the drive holds
    // exactly what the new discovery published.
    void UpdateFrom(Core::DevicePtr twin) override;
    Common::string BuildUniqueId() override;
    Core::OperationReturn Accept(Core::VisitorDevice *visitor) override;
    using Core::Device::Accept;

    static Common::string DecodeDeviceType(const unsigned char &code);
    // The device type's interface, with its solid-state form for a serial drive whose RPM reads 1
    // or whose extra device flags have bit 5.
    static Common::string DecodeInterface(const Common::copy_ptr<_PHYSICAL_DRIVE_STATUS> &reply);
    static Common::string DecodeLastFailureReason(const unsigned char &code);
    static Common::string DecodeNegotiatedLinkRate(const unsigned char &code);

private:
    unsigned short deviceNumber_;
};

} // namespace Schema
