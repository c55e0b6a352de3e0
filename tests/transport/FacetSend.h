#pragma once

// Sends one request through a concrete facet of a controller, with marked outcome fields, so a
// test sees which of them the facet wrote.

#include <array>
#include <cstdint>

namespace TransportTest {

enum class Facet { Bmic, Scsi, PassThrough, C5, Ostrel };

const char *facetName(Facet facet);

struct SentRequest {
    bool result = false;
    uint32_t libraryStatus = 0;
    uint16_t commandStatus = 0;
    uint8_t scsiStatus = 0;
    uint32_t senseLength = 0;
};

inline constexpr uint16_t kMarkCommandStatus = 0xEEEE;
inline constexpr uint8_t kMarkScsiStatus = 0xEE;
inline constexpr uint32_t kSenseBufferSize = 32;

// The pass-through facet reaches the device at the address behind the controller; the 0xC5
// wrapper addresses target 5.
SentRequest sendThrough(Facet facet, void *controller, const std::array<uint8_t, 8> &address, uint32_t direction);

} // namespace TransportTest
