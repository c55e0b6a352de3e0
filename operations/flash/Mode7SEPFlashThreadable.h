#pragma once

#include "operations/flash/SEPFlashThreadable.h"

// Flashes a processor that takes its image with WRITE BUFFER mode 7: 4096-byte chunks, then the
// remainder, each with buffer offset 0, as the processor appends what arrives.
class Mode7SEPFlashThreadable : public SEPFlashThreadable {
public:
    Mode7SEPFlashThreadable(const Core::DevicePtr &sep, const Common::string &productId, const unsigned char *image,
                            uint32_t imageSize);
    ~Mode7SEPFlashThreadable() override;

    void operator()() override;
};
