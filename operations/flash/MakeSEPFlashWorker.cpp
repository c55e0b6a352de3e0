/*
 * Picks the concrete flash worker from the product's download mode and hands it over as the base
 * type, owned by the caller. Only the offsets worker is given the product's chunk size.
 */
#include "operations/flash/MakeSEPFlashWorker.h"

#include "operations/flash/Mode7SEPFlashThreadable.h"
#include "operations/flash/ModeEFSEPFlashThreadable.h"
#include "operations/flash/ModeESEPFlashThreadable.h"

std::unique_ptr<SEPFlashThreadable> makeSEPFlashWorker(const Core::DevicePtr &sep, const Common::string &productId,
                                                       const FlashProductInfo &product, const SEPFlashImage &image)
{
    switch (product.getMode()) {
    case FlashProductInfo::kModeAppend:
        return std::make_unique<Mode7SEPFlashThreadable>(sep, productId, image.bytes, image.size);
    case FlashProductInfo::kModeOffsets:
        return std::make_unique<ModeESEPFlashThreadable>(sep, productId, image.bytes, image.size,
                                                         product.getChunkSize());
    // Every mode but the two above ends here, including the 0 of a default-constructed
    // FlashProductInfo.
    default:
        return std::make_unique<ModeEFSEPFlashThreadable>(sep, productId, image.bytes, image.size);
    }
}
