#pragma once

#include "operations/flash/SEPFlashThreadable.h"

// Flashes a processor that takes its image with WRITE BUFFER mode 0x0E and needs no activation:
// chunks of the product's size, then the remainder, each at its position in the image.
class ModeESEPFlashThreadable : public SEPFlashThreadable {
public:
    ModeESEPFlashThreadable(const Core::DevicePtr &sep, const Common::string &productId, const unsigned char *image,
                            uint32_t imageSize, int32_t chunkSize);
    ~ModeESEPFlashThreadable() override;

    void operator()() override;

private:
    int32_t chunkSize;
};
