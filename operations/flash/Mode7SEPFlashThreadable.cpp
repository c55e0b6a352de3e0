/*
 * Supplies the mode 7 selector and a fixed chunk size to the base class's download.
 */
#include "operations/flash/Mode7SEPFlashThreadable.h"

namespace {

constexpr uint32_t kChunkSize = 4096;

} // namespace

Mode7SEPFlashThreadable::Mode7SEPFlashThreadable(const Core::DevicePtr &sep, const Common::string &productId,
                                                 const unsigned char *image, uint32_t imageSize)
    : SEPFlashThreadable(sep, productId, image, imageSize)
{
}

Mode7SEPFlashThreadable::~Mode7SEPFlashThreadable() = default;

void Mode7SEPFlashThreadable::operator()()
{
    // An image of 10000 bytes goes out as 4096, 4096 and 1808.
    downloadAlone(FlashSEPFirmware::Selector::Mode7Chunks, kChunkSize);
}
