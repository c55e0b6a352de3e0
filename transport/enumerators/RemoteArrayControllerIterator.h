#pragma once

#include "foundation/Map.h"
#include "platform/ostrel/include/ostrel.h"
#include "transport/enumerators/OstrelHandleIterator.h"

// The storage array controllers behind a controller or adapter, by which storage systems are
// reached: remote devices of SCSI type 12, except those whose product text is exactly
// "ARRAY CONTROLLER".
class RemoteArrayControllerIterator : public OstrelHandleIterator {
public:
    explicit RemoteArrayControllerIterator(void *parent);

    // Zeroed for a handle that was not kept.
    OSTREL_REMOTE_DEVICE_INFO getInfo(void *handle) const { return keptRecord(remotes_, handle); }

private:
    void visit(void *device);

    Common::map<void *, OSTREL_REMOTE_DEVICE_INFO> remotes_;
};
