#pragma once

#include "core/Device.h"
#include "core/DeviceOperationRegistry.h"
#include "schema/CloneableInherit.h"
#include "foundation/LocalStaticAllocator.h"
#include "transport/BMICForwardDevice.h"

namespace Schema {

// One phy of an expander, physical drive or enclosure processor, keyed by its number under its
// own parent. The number is published as a 16-bit number, not as text.
class Phy : public Common::CloneableInherit<Core::Device, Common::shared_ptr<Core::Device>, Phy>,
            public BMICForwardDevice,
            public DeviceOperationRegistry<Phy>,
            public Common::LocalStaticAllocator<Phy, 1, 8> {
public:
    explicit Phy(const unsigned short &phyNumber);
    Phy(const Phy &other);
    ~Phy() override;

    unsigned short GetPhyNumber() const { return phyNumber_; }

    bool IsSameDevice(Core::Device *other) override;
    Common::string BuildUniqueId() override;
    Core::OperationReturn Accept(Core::VisitorDevice *visitor) override;
    using Core::Device::Accept;

private:
    unsigned short phyNumber_;
};

} // namespace Schema
