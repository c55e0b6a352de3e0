#pragma once

#include "core/DeviceComposite.h"
#include "core/DeviceOperationRegistry.h"
#include "schema/CloneableInherit.h"
#include "foundation/LocalStaticAllocator.h"
#include "transport/BMICForwardDevice.h"

namespace Schema {

// The partner of an array controller in a redundant pair, as that controller reports it. Any two
// are the same device, so a controller has at most one in the tree.
class PairedController
    : public Common::CloneableInherit<Core::DeviceComposite, Common::shared_ptr<Core::Device>, PairedController>,
      public BMICForwardDevice,
      public DeviceOperationRegistry<PairedController>,
      public Common::LocalStaticAllocator<PairedController, 33, 8> {
public:
    PairedController();
    PairedController(const PairedController &other);
    ~PairedController() override;

    bool IsSameDevice(Core::Device *other) override;
    // Drops the public attributes, so what a fresh discovery no longer publishes does not survive
    // the tree's merge; the private ones stay.
    void UpdateFrom(Core::DevicePtr twin) override;
    // Under its own parent's id, not the controlling device's; the digit is always 0.
    Common::string BuildUniqueId() override;
    Core::OperationReturn Accept(Core::VisitorDevice *visitor) override;
    using Core::Device::Accept;
};

} // namespace Schema
