#include "operations/flash/ModeESEPFlashThreadable.h"

namespace {

constexpr int32_t kChunksWithOffsets = 4;

} // namespace

ModeESEPFlashThreadable::ModeESEPFlashThreadable(const Core::DevicePtr &sep, const Common::string &productId,
                                                 const unsigned char *image, uint32_t imageSize, int32_t chunkSize)
    : SEPFlashThreadable(sep, productId, image, imageSize), chunkSize(chunkSize)
{
}

ModeESEPFlashThreadable::~ModeESEPFlashThreadable() = default;

void ModeESEPFlashThreadable::operator()()
{
    downloadAlone(kChunksWithOffsets, static_cast<uint32_t>(chunkSize));
}
