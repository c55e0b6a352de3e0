#pragma once

#include "core/DeviceComposite.h"
#include "core/DeviceOperationRegistry.h"
#include "schema/CloneableInherit.h"
#include "foundation/List.h"
#include "foundation/LocalStaticAllocator.h"
#include "foundation/Pair.h"
#include "transport/BMICForwardDevice.h"

namespace Schema {

// A disk enclosure behind an array controller or inside a storage system. One enclosure reached
// through several controller ports stays one device, identified by its identity text, and keeps
// one (port, box) connection per port in the order found. The flag is its target byte in the
// controller's 0xC5 pass-through requests.
class StorageEnclosure
    : public Common::CloneableInherit<Core::DeviceComposite, Common::shared_ptr<Core::Device>, StorageEnclosure>,
      public BMICForwardDevice,
      public DeviceOperationRegistry<StorageEnclosure>,
      public Common::LocalStaticAllocator<StorageEnclosure, 9, 8> {
public:
    using Connection = Common::pair<unsigned char, unsigned char>;
    using ConnectionList = Common::list<Connection>;

    StorageEnclosure(unsigned char box, const Common::string &serialNumber, const Common::string &identity,
                     const unsigned char &flag);
    StorageEnclosure(const StorageEnclosure &other);
    ~StorageEnclosure() override;

    // Appends without looking for the same connection.
    ConnectionList::iterator AddConnection(const Connection &connection);
    ConnectionList &GetConnections() { return connections_; }
    const Common::string &GetIdentity() const { return identity_; }
    unsigned char GetFlag() const { return flag_; }

    bool IsSameDevice(Core::Device *other) override;
    // Takes the twin's identity, connections and flag: after a discovery pass the connections
    // are exactly the ports of that pass. The attributes are merged by the tree, not cleared.
    void UpdateFrom(Core::DevicePtr twin) override;
    Common::string BuildUniqueId() override;
    Core::OperationReturn Accept(Core::VisitorDevice *visitor) override;
    using Core::Device::Accept;

private:
    Common::string identity_;
    ConnectionList connections_;
    unsigned char flag_;
};

} // namespace Schema
