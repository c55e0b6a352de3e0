#pragma once

#include "core/Device.h"
#include "core/DeviceOperationRegistry.h"
#include "schema/CloneableInherit.h"
#include "foundation/LocalStaticAllocator.h"
#include "transport/BMICForwardDevice.h"
#include "transport/ConcretePassThruDevice.h"

namespace Schema {

// An array controller reached through another one, found in that controller's report of
// physical LUNs. It is identified by its whole 8-byte address but numbered by the address's target
// byte (byte 4) alone, so two of them may share a unique id; callers may have stored ids, so the
// form stays.
class ExternalArrayController
    : public Common::CloneableInherit<Core::Device, Common::shared_ptr<Core::Device>, ExternalArrayController>,
      public BMICForwardDevice,
      public ConcretePassThruDevice,
      public DeviceOperationRegistry<ExternalArrayController>,
      public Common::LocalStaticAllocator<ExternalArrayController, 3, 8> {
public:
    static constexpr int kTargetByte = 4;

    explicit ExternalArrayController(const OSTREL_PASSTHRU_TARGET &target);
    ExternalArrayController(const ExternalArrayController &other);
    ~ExternalArrayController() override;

    unsigned short GetTargetNumber() const { return getTarget().address[kTargetByte]; }

    bool IsSameDevice(Core::Device *other) override;
    Common::string BuildUniqueId() override;
    Core::OperationReturn Accept(Core::VisitorDevice *visitor) override;
    using Core::Device::Accept;
};

} // namespace Schema
