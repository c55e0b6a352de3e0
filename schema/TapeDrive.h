#pragma once

#include "core/Device.h"
#include "core/DeviceOperationRegistry.h"
#include "schema/CloneableInherit.h"
#include "foundation/LocalStaticAllocator.h"
#include "transport/BMICForwardDevice.h"
#include "transport/ConcreteSCSIDevice.h"

namespace Schema {

// A tape drive behind an array controller, keyed by the controller's device number for it: a
// drive cage between them adds nothing to its id. BMIC requests go to the parent, SCSI requests
// to the drive's own handle.
class TapeDrive : public Common::CloneableInherit<Core::Device, Common::shared_ptr<Core::Device>, TapeDrive>,
                  public BMICForwardDevice,
                  public ConcreteSCSIDevice,
                  public DeviceOperationRegistry<TapeDrive>,
                  public Common::LocalStaticAllocator<TapeDrive, 129, 8> {
public:
    // The number is published as text.
    TapeDrive(void *handle, unsigned short deviceNumber);
    TapeDrive(const TapeDrive &other);
    ~TapeDrive() override;

    unsigned short GetDeviceNumber() const { return deviceNumber_; }

    bool IsSameDevice(Core::Device *other) override;
    Common::string BuildUniqueId() override;
    Core::OperationReturn Accept(Core::VisitorDevice *visitor) override;
    using Core::Device::Accept;

private:
    unsigned short deviceNumber_;
};

} // namespace Schema
