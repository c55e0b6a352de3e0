/*
 * Supplies an XML parser with a 256-entry table for single bytes and a callback for two-byte
 * sequences. The table is filled once per accepted encoding name; its lead-byte entries send the
 * parser to the callback, which runs iconv on a per-thread handle. Failures come back as -1, so
 * the parser rejects the input.
 */
#include "xml/ShiftJisEncoding.h"

#include "foundation/WideText.h"

#include <iconv.h>

#include <string_view>

namespace xml {

namespace {

constexpr int invalidByte = -1;
// Expat reads a map value of -n as the start of an n-byte sequence, so -2 makes it call convert
// with two bytes.
constexpr int leadByte = -2;

int mapEntry(int byte)
{
    if (byte <= 0x08 || (byte >= 0x10 && byte <= 0x1F) || byte == 0xFF)
        return invalidByte;
    if (byte <= 0x7F)
        return byte;
    if (byte <= 0x9F || byte >= 0xE0)
        return leadByte;
    // Half-width katakana lie in one run, so an offset suffices: 0xB1 gives 0xFF71.
    return 0xFF60 + (byte - 0xA0);
}

// One converter per thread, opened on first use: the parser asks once per two-byte character.
class Converter {
public:
    Converter() : handle_(iconv_open("UTF-16LE", "SJIS")) {}
    ~Converter()
    {
        if (usable())
            iconv_close(handle_);
    }
    bool usable() const { return handle_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t handle() const { return handle_; }

private:
    iconv_t handle_;
};

int convert(void *, const char *bytes)
{
    return convertShiftJisChar(bytes);
}

} // namespace

int convertShiftJisChar(const char *bytes)
{
    thread_local const Converter converter;
    if (!converter.usable())
        return invalidByte;
    char input[2] = {bytes[0], bytes[1]};
    // Room for two units, so a pair yielding more than one shows up in outLeft.
    unsigned char output[4] = {};
    char *in = input;
    char *out = reinterpret_cast<char *>(output);
    std::size_t inLeft = sizeof input;
    std::size_t outLeft = sizeof output;
    // Resets the shared handle, so state left by an earlier failed call cannot affect this pair.
    iconv(converter.handle(), nullptr, nullptr, nullptr, nullptr);
    const std::size_t result = iconv(converter.handle(), &in, &inLeft, &out, &outLeft);
    // Exactly one unit from both bytes, and not a surrogate: anything else is no character here.
    if (result == static_cast<std::size_t>(-1) || inLeft != 0 || outLeft != 2)
        return invalidByte;
    // Low byte first: 0x42, 0x30 gives 0x3042.
    const int unit = output[0] | (output[1] << 8);
    if (unit >= 0xD800 && unit <= 0xDFFF)
        return invalidByte;
    return unit;
}

int fillShiftJisEncoding(const XML_Char *name, XML_Encoding *info)
{
    const std::u16string_view given(reinterpret_cast<const char16_t *>(name));
    if (!util::equalNoCase(given, u"SHIFT_JIS"))
        return XML_STATUS_ERROR;
    for (int byte = 0; byte < 256; ++byte)
        info->map[byte] = mapEntry(byte);
    info->data = nullptr;
    info->convert = convert;
    info->release = nullptr;
    return XML_STATUS_OK;
}

} // namespace xml
