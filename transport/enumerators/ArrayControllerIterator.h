#pragma once

#include "foundation/Map.h"
#include "foundation/String.h"
#include "platform/ostrel/include/ostrel.h"
#include "transport/enumerators/OstrelHandleIterator.h"

// The array controllers of the machine: PCI controllers that answer SENSE CONTROLLER
// PARAMETERS, each with its access id and host record. The access id is a secret of the
// controller: it is kept for the caller and never logged.
class ArrayControllerIterator : public OstrelHandleIterator {
public:
    ArrayControllerIterator();

    // Empty for a handle that was not kept.
    Common::string getName(void *handle) const;
    // Zeroed for a handle that was not kept.
    OSTREL_HOST_DEVICE_INFO getHostDeviceInfo(void *handle) const;

private:
    void visit(void *controller);

    Common::map<void *, Common::string> names_;
    Common::map<void *, OSTREL_HOST_DEVICE_INFO> hostInfo_;
};
