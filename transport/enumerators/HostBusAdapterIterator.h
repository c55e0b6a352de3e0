#pragma once

#include "foundation/Map.h"
#include "platform/ostrel/include/ostrel.h"
#include "transport/enumerators/OstrelHandleIterator.h"

// The host bus adapters of the machine whose host and fibre records both read.
class HostBusAdapterIterator : public OstrelHandleIterator {
public:
    HostBusAdapterIterator();

    // Zeroed for a handle that was not kept.
    OSTREL_FIBRE_DEVICE_INFO getFibreDeviceInfo(void *handle) const;
    OSTREL_HOST_DEVICE_INFO getHostDeviceInfo(void *handle) const;

private:
    void visit(void *adapter);

    Common::map<void *, OSTREL_FIBRE_DEVICE_INFO> fibreInfo_;
    Common::map<void *, OSTREL_HOST_DEVICE_INFO> hostInfo_;
};
