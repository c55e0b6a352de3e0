/*
 * Decodes sense bytes into a value whose fields stay 0 unless the bytes behind them arrived,
 * testing each field against one common bound.
 */
#include "transport/FixedFormatSense.h"

#include "transport/BigEndianField.h"

#include <algorithm>

namespace {

constexpr uint32_t kKey = 2;
constexpr uint32_t kInformation = 3;
constexpr uint32_t kInformationWidth = 4;
constexpr uint32_t kASC = 12;
constexpr uint32_t kASCQ = 13;
constexpr uint8_t kKeyBits = 0x0F;

} // namespace

FixedFormatSense FixedFormatSense::decode(const unsigned char *sense, uint32_t returned, uint32_t bufferLength)
{
    FixedFormatSense decoded;
    // A null buffer counts as no bytes, and a returned count of 20 for an 18-byte buffer is cut to
    // 18.
    const uint32_t trusted = sense == nullptr ? 0 : std::min(returned, bufferLength);
    if (trusted <= 1)
        return decoded;
    if (trusted > kKey)
        decoded.senseKey = sense[kKey] & kKeyBits;
    // The field needs all four bytes: 6 returned bytes leave it 0, 7 are enough.
    if (trusted >= kInformation + kInformationWidth)
        decoded.information = static_cast<uint32_t>(getBigEndian(sense + kInformation, kInformationWidth));
    if (trusted > kASC)
        decoded.asc = sense[kASC];
    if (trusted > kASCQ)
        decoded.ascq = sense[kASCQ];
    return decoded;
}
