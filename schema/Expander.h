#pragma once

#include "core/DeviceComposite.h"
#include "core/DeviceOperationRegistry.h"
#include "schema/CloneableInherit.h"
#include "foundation/LocalStaticAllocator.h"
#include "transport/BMICForwardDevice.h"
#include "transport/ConcretePassThruDevice.h"

namespace Schema {

// A SAS expander behind an array controller or storage system, built from a target record (the
// controller's handle and the expander's LUN address). Its number always comes from the address,
// whatever the handle; it is identified by the address alone.
class Expander : public Common::CloneableInherit<Core::DeviceComposite, Common::shared_ptr<Core::Device>, Expander>,
                 public BMICForwardDevice,
                 public ConcretePassThruDevice,
                 public DeviceOperationRegistry<Expander>,
                 public Common::LocalStaticAllocator<Expander, 1, 8> {
public:
    explicit Expander(const OSTREL_PASSTHRU_TARGET &target);
    Expander(const Expander &other);
    ~Expander() override;

    unsigned short GetExpanderNumber() const;

    bool IsSameDevice(Core::Device *other) override;
    Common::string BuildUniqueId() override;
    Core::OperationReturn Accept(Core::VisitorDevice *visitor) override;
    using Core::Device::Accept;
};

} // namespace Schema
