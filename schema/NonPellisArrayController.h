#pragma once

#include "core/DeviceComposite.h"
#include "core/DeviceOperationRegistry.h"
#include "schema/CloneableInherit.h"
#include "foundation/LocalStaticAllocator.h"
#include "schema/OstrelDeviceRecord.h"
#include "transport/ConcreteOstrelDevice.h"
#include "transport/ConcreteSCSIDevice.h"

namespace Schema {

// A storage controller outside the family: it speaks SCSI only, through both of its facets on
// its library handle, and is identified by a text of hexadecimal digits wherever it stands.
class NonPellisArrayController
    : public Common::CloneableInherit<Core::DeviceComposite, Common::shared_ptr<Core::Device>,
                                      NonPellisArrayController>,
      public ConcreteOstrelDevice,
      public ConcreteSCSIDevice,
      public DeviceOperationRegistry<NonPellisArrayController>,
      public Common::LocalStaticAllocator<NonPellisArrayController, 3, 8> {
public:
    NonPellisArrayController(const OstrelDeviceRecord &record, const Common::string &identity);
    NonPellisArrayController(const NonPellisArrayController &other);
    ~NonPellisArrayController() override;

    bool IsSameDevice(Core::Device *other) override;
    // Drops the public attributes only: the private ones and the identity stay.
    void UpdateFrom(Core::DevicePtr twin) override;
    Common::string BuildUniqueId() override;
    Core::OperationReturn Accept(Core::VisitorDevice *visitor) override;
    using Core::Device::Accept;

private:
    Common::string identity_;
};

} // namespace Schema
