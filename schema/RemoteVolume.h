#pragma once

#include "core/Device.h"
#include "core/DeviceOperationRegistry.h"
#include "schema/CloneableInherit.h"
#include "foundation/LocalStaticAllocator.h"

namespace Schema {

// A logical volume that the library lists as remote for an array controller. It takes no
// commands and keeps nothing but its attributes. Its unique id carries no controller part, so
// volumes of two controllers with the same identifier and number share one; the form stays,
// since callers keep ids.
class RemoteVolume : public Common::CloneableInherit<Core::Device, Common::shared_ptr<Core::Device>, RemoteVolume>,
                     public DeviceOperationRegistry<RemoteVolume>,
                     public Common::LocalStaticAllocator<RemoteVolume, 3, 8> {
public:
    RemoteVolume();
    RemoteVolume(const RemoteVolume &other);
    ~RemoteVolume() override;

    bool IsSameDevice(Core::Device *other) override;
    // "RV:", the volume's unique identifier when published, then ",V:" and its number when
    // published; "RV:" alone until discovery has published either.
    Common::string BuildUniqueId() override;
    Core::OperationReturn Accept(Core::VisitorDevice *visitor) override;
    using Core::Device::Accept;
};

} // namespace Schema
