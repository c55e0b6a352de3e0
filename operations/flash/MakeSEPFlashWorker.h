#pragma once

#include "operations/flash/FlashProductInfo.h"
#include "operations/flash/SEPFlashImage.h"
#include "operations/flash/SEPFlashThreadable.h"

#include <memory>

// The worker that the product's download mode names: mode 7 appends 4096-byte chunks, mode 0x0E
// places chunks of the product's size at their offsets, mode 0xEF downloads and then activates.
// A mode-0xEF worker identifies its processor here, on the caller's thread.
std::unique_ptr<SEPFlashThreadable> makeSEPFlashWorker(const Core::DevicePtr &sep, const Common::string &productId,
                                                       const FlashProductInfo &product, const SEPFlashImage &image);
