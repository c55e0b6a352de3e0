/*
 * Runs the base class's download with offsets and the chunk size given at construction.
 */
#include "operations/flash/ModeESEPFlashThreadable.h"

ModeESEPFlashThreadable::ModeESEPFlashThreadable(const Core::DevicePtr &sep, const Common::string &productId,
                                                 const unsigned char *image, uint32_t imageSize, int32_t chunkSize)
    : SEPFlashThreadable(sep, productId, image, imageSize), chunkSize(chunkSize)
{
}

ModeESEPFlashThreadable::~ModeESEPFlashThreadable() = default;

void ModeESEPFlashThreadable::operator()()
{
    // With chunks of 1024, 2500 bytes go to offsets 0, 1024 and 2048.
    downloadAlone(FlashSEPFirmware::Selector::ModeEChunksAtOffsets, static_cast<uint32_t>(chunkSize));
}
