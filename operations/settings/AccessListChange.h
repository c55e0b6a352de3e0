#pragma once

#include "operations/settings/HostIdentifierForm.h"

#include "core/Device.h"
#include "foundation/List.h"
#include "schema/StorageSystem.h"
#include "transport/AclEntry.h"

#include <optional>

namespace Operations {

// A storage system's access list as its controller reports it, changed in memory entry by entry
// and then sent. Entries are matched to hosts by their identifier text; a host the list does not
// hold gets a new entry in the storage system's identifier form. The LUN 0xFFFF stands for every
// logical drive.
class AccessListChange {
public:
    static constexpr unsigned short kEveryLogicalDrive = 0xFFFF;

    explicit AccessListChange(Schema::StorageSystem &system);

    // Reads the list and its generation (access key, then empty key).
    bool report();
    // Grants the host the LUN; false when its identifier does not fit the form.
    bool grant(const Common::string &identifier, unsigned short lun);
    void revoke(const Common::string &identifier, unsigned short lun);
    // Adds the host with no LUN, so that access control, once on, knows one host.
    bool addHost(const Common::string &identifier);
    // Sends the changed entries with the reported generation; nothing to send succeeds.
    bool sendChanged();
    // Sends every entry: the controller turns access control on with it.
    bool sendAll();

private:
    AclEntry *find(const Common::string &identifier);
    std::optional<AclEntry> newEntry(const Common::string &identifier) const;
    bool send(const Common::list<AclEntry> &entries);

    Schema::StorageSystem &system_;
    HostIdentifierForm form_;
    Common::list<AclEntry> entries_;
    uint32_t generation_ = 0;
};

} // namespace Operations
