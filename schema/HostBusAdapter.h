#pragma once

#include "core/Device.h"
#include "core/DeviceOperationRegistry.h"
#include "schema/CloneableInherit.h"
#include "foundation/LocalStaticAllocator.h"
#include "transport/ConcreteSCSIDevice.h"

namespace Schema {

// A host bus adapter of the machine, a leaf below the root. It keeps nothing but its library
// handle: it names itself from whichever identifying attribute discovery has published on it, so
// its unique id follows its attributes, and two adapters are the same when their ids are.
class HostBusAdapter : public Common::CloneableInherit<Core::Device, Common::shared_ptr<Core::Device>, HostBusAdapter>,
                       public ConcreteSCSIDevice,
                       public DeviceOperationRegistry<HostBusAdapter>,
                       public Common::LocalStaticAllocator<HostBusAdapter, 1, 8> {
public:
    explicit HostBusAdapter(void *handle);
    HostBusAdapter(const HostBusAdapter &other);
    ~HostBusAdapter() override;

    bool IsSameDevice(Core::Device *other) override;
    // "HBA:" and the first of: the port world-wide name; slot "_" access id; the first SAS
    // address; the PCI location parts present. Adapters without any of them all read "HBA:".
    Common::string BuildUniqueId() override;
    Core::OperationReturn Accept(Core::VisitorDevice *visitor) override;
    using Core::Device::Accept;

private:
    Common::string PciLocation() const;
};

} // namespace Schema
