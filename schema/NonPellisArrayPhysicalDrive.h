#pragma once

#include "core/DeviceComposite.h"
#include "core/DeviceOperationRegistry.h"
#include "schema/CloneableInherit.h"
#include "foundation/LocalStaticAllocator.h"
#include "schema/OstrelDeviceRecord.h"
#include "transport/ConcreteOstrelDevice.h"
#include "transport/ConcreteSCSIDevice.h"

namespace Schema {

// A drive that a controller outside the family presents to the host. Discovery reads it first and
// then sets its identity (its world-wide id as text, else its serial number) before adding it, so
// drives in the tree carry what the read found, or "" when it found neither; drives without an
// identity are all one device.
class NonPellisArrayPhysicalDrive
    : public Common::CloneableInherit<Core::DeviceComposite, Common::shared_ptr<Core::Device>,
                                      NonPellisArrayPhysicalDrive>,
      public ConcreteSCSIDevice,
      public ConcreteOstrelDevice,
      public DeviceOperationRegistry<NonPellisArrayPhysicalDrive>,
      public Common::LocalStaticAllocator<NonPellisArrayPhysicalDrive, 129, 8> {
public:
    explicit NonPellisArrayPhysicalDrive(const OstrelDeviceRecord &record);
    NonPellisArrayPhysicalDrive(const NonPellisArrayPhysicalDrive &other);
    ~NonPellisArrayPhysicalDrive() override;

    void SetIdentity(const Common::string &identity) { identity_ = identity; }
    Common::string GetIdentity() const { return identity_; }

    bool IsSameDevice(Core::Device *other) override;
    // Drops every public and private attribute; the identity stays.
    void UpdateFrom(Core::DevicePtr twin) override;
    Common::string BuildUniqueId() override;
    Core::OperationReturn Accept(Core::VisitorDevice *visitor) override;
    using Core::Device::Accept;

private:
    Common::string identity_;
};

} // namespace Schema
