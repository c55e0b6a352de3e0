#pragma once

#include "foundation/Map.h"
#include "foundation/String.h"
#include "platform/ostrel/include/ostrel.h"
#include "transport/enumerators/OstrelHandleIterator.h"

#include <cstddef>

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
    // Controllers whose host record could not be read: whether they are PCI controllers of ours
    // is not known.
    std::size_t hostUnreadCount() const { return hostUnread_; }
    // PCI controllers left out because SENSE CONTROLLER PARAMETERS failed: they may be controllers
    // of ours that could not be read this time.
    std::size_t unansweredCount() const { return unanswered_; }

private:
    void visit(void *controller);

    Common::map<void *, Common::string> names_;
    Common::map<void *, OSTREL_HOST_DEVICE_INFO> hostInfo_;
    std::size_t hostUnread_ = 0;
    std::size_t unanswered_ = 0;
};
