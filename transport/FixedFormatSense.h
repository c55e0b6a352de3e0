#pragma once

#include <cstdint>

// The fields of fixed-format sense data that the transport reads: the sense key (byte 2, low four
// bits), the INFORMATION field (bytes 3 to 6, big-endian), ASC (byte 12) and ASCQ (byte 13). Every
// caller decodes sense here. Only the bytes the device returned count, within the buffer: a field
// that lies past them reads as 0, and one byte or none is no sense at all.
struct FixedFormatSense {
    uint8_t senseKey = 0;
    uint32_t information = 0;
    uint8_t asc = 0;
    uint8_t ascq = 0;

    static FixedFormatSense decode(const unsigned char *sense, uint32_t returned, uint32_t bufferLength);

    // The sense the last send of a request returned into its buffer.
    template <class Request>
    static FixedFormatSense of(const Request &request)
    {
        return decode(request.sense, request.senseReturned, request.senseLength);
    }
};
