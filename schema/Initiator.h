#pragma once

#include "core/Device.h"
#include "core/DeviceOperationRegistry.h"
#include "schema/CloneableInherit.h"
#include "foundation/LocalStaticAllocator.h"
#include "transport/BMICForwardDevice.h"
#include "transport/SCSIForwardDevice.h"

namespace Schema {

// A host connection known to a storage system. Its identity and its unique id come from its
// published initiator id, not from the id it was built with.
class Initiator : public Common::CloneableInherit<Core::Device, Common::shared_ptr<Core::Device>, Initiator>,
                  public BMICForwardDevice,
                  public SCSIForwardDevice,
                  public DeviceOperationRegistry<Initiator>,
                  public Common::LocalStaticAllocator<Initiator, 1, 8> {
public:
    explicit Initiator(const Common::string &initiatorId);
    Initiator(const Initiator &other);
    ~Initiator() override;

    // Reads attributes only: any device whose type reads initiator with the same initiator id.
    bool IsSameDevice(Core::Device *other) override;
    Common::string BuildUniqueId() override;
    Core::OperationReturn Accept(Core::VisitorDevice *visitor) override;
    using Core::Device::Accept;

private:
    Common::string initiatorId_;
};

} // namespace Schema
