#pragma once

#include "core/Device.h"
#include "core/DeviceOperationRegistry.h"
#include "schema/CloneableInherit.h"
#include "foundation/LocalStaticAllocator.h"

namespace Schema {

// An array controller that the library reports but that cannot be used: a leaf below the root,
// keyed by the decimal text of its library handle. No command is ever sent to it.
class FailedArrayController
    : public Common::CloneableInherit<Core::Device, Common::shared_ptr<Core::Device>, FailedArrayController>,
      public DeviceOperationRegistry<FailedArrayController>,
      public Common::LocalStaticAllocator<FailedArrayController, 3, 8> {
public:
    explicit FailedArrayController(const Common::string &key);
    FailedArrayController(const FailedArrayController &other);
    ~FailedArrayController() override;

    bool IsSameDevice(Core::Device *other) override;
    Common::string BuildUniqueId() override;
    Core::OperationReturn Accept(Core::VisitorDevice *visitor) override;
    using Core::Device::Accept;

private:
    Common::string key_;
};

} // namespace Schema
