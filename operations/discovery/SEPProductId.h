#pragma once

#include "core/DevicePtr.h"
#include "foundation/String.h"

// The product id by which the enclosure-processor tables know a processor. Most processors report
// it as their 16-character ATTR_NAME_PRODUCT_ID; the internal and external enclosure boards
// ("IE ...", "EE ...") count as the TQB boards only behind the MORVANE controller, and three
// evaluation-board ids stand for those boards everywhere. Calls from several threads run one after
// another under one process-wide lock; nothing is changed.
class SEPProductId {
public:
    // The empty text for a device without ATTR_NAME_PRODUCT_ID.
    static Common::string normalize(const Core::DevicePtr &device);
};
