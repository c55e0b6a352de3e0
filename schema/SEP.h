#pragma once

#include "core/DeviceComposite.h"
#include "core/DeviceOperationRegistry.h"
#include "schema/CloneableInherit.h"
#include "foundation/LocalStaticAllocator.h"
#include "transport/BMICForwardDevice.h"
#include "transport/ConcretePassThruDevice.h"

namespace Schema {

// An enclosure processor, reached through the array controller or storage system in front of it;
// the device that the firmware flash works on. Built either from a target record (the
// controller's handle and the processor's LUN address), whose address gives its number, or from
// a number alone (handle 0, zero address), as a storage system lists its processors. Neither the
// number nor the target changes after construction.
class SEP : public Common::CloneableInherit<Core::DeviceComposite, Common::shared_ptr<Core::Device>, SEP>,
            public BMICForwardDevice,
            public ConcretePassThruDevice,
            public DeviceOperationRegistry<SEP>,
            public Common::LocalStaticAllocator<SEP, 1, 8> {
public:
    explicit SEP(const OSTREL_PASSTHRU_TARGET &target);
    explicit SEP(unsigned short number);
    SEP(const SEP &other);
    ~SEP() override;

    // From the address when the target has a handle, else the number given at construction
    // (65535 for a processor built from a target record).
    unsigned short GetSEPNumber() const;

    // Not symmetric on purpose: a processor built from a target record compares addresses, one
    // built from a number compares numbers, so the two kinds may disagree about each other.
    bool IsSameDevice(Core::Device *other) override;
    Common::string BuildUniqueId() override;
    Core::OperationReturn Accept(Core::VisitorDevice *visitor) override;
    using Core::Device::Accept;

    // Whether the processor's product and firmware revision offer the configuration mode. The
    // product id is compared exactly as published, blanks included.
    static bool SupportsConfigurationMode(Core::Device &device);

private:
    unsigned short number_;
};

// The name of a SEP device-type code of a SENSE BUS PARAMETERS reply; unknown codes, and a
// missing one, name the simple type.
Common::string GetSEPTypeName(const unsigned char *code);

} // namespace Schema
