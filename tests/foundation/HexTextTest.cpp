/*
 * Pins the exact text and bytes of the hex conversions in both directions, mostly through tables
 * of input and expected result. Formatting is checked for width, letter case and separators. The
 * two ways of reading differ: the byte conversions accept any character, while parseHex32 reports
 * why it stopped.
 */
#include "foundation/HexText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Copies by size, because the converted bytes may contain zeros at which a plain C string would
// end.
std::string bytesOf(const Common::string &s)
{
    return std::string(s.c_str(), static_cast<size_t>(s.size()));
}

TEST(HexTextTest, NumbersAndBytesReadAsUpperCaseDigits)
{
    const unsigned char bytes[] = {0x00, 0xAB, 0x7F, 0xFF};
    // Where char is signed, 0x80 is negative; it must still print as two digits and not as a
    // widened FFFFFF80.
    const char signedBytes[] = {'\x80', '\x01'};
    const unsigned char mac[] = {0x00, 0x1B, 0x2C, 0xDE, 0xF0, 0x09};
    struct Case {
        const char *name;
        Common::string text;
        const char *expected;
    };
    const Case cases[] = {
        {"byte", Common::toHexString(static_cast<unsigned char>(0xFF)), "FF"},
        {"signed byte is not sign-extended", Common::toHexString(static_cast<char>(-1)), "FF"},
        {"32-bit value", Common::toHexString(0x12ABu), "000012AB"},
        {"largest 32-bit value", Common::toHexString(0xFFFFFFFFu), "FFFFFFFF"},
        {"bytes with separator", Common::toHexString(bytes, 4, Common::string(" ")), "00 AB 7F FF"},
        {"bytes run together", Common::toHexString(bytes, 4, Common::string()), "00AB7FFF"},
        {"no bytes", Common::toHexString(bytes, 0, Common::string(":")), ""},
        {"signed bytes", Common::toHexString(signedBytes, 2, Common::string("-")), "80-01"},
        {"MAC address", Common::toMacText(mac), "00:1B:2C:DE:F0:09"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(bytesOf(c.text), c.expected);
    }
}

TEST(HexTextTest, HexDigitsBecomeBytesWithoutValidation)
{
    struct Case {
        const char *digits;
        unsigned char byte;
    };
    // The byte is the high digit times 16 plus the low one, cut to eight bits: G0 gives 16 * 16 +
    // 0 = 256, which becomes 0.
    const Case cases[] = {
        {"00", 0x00},
        {"7f", 0x7F},
        {"A5", 0xA5},
        {"fF", 0xFF},
        // Not validated: 'G' counts as 16 and ':' as 10, as the library always read them.
        {"G0", 0x00},
        {"1:", 0x1A},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.digits);
        EXPECT_EQ(Common::hexDigitsToByte(c.digits), c.byte);
    }
    EXPECT_EQ(bytesOf(Common::hexToBytes("00ff1A")), std::string("\x00\xFF\x1A", 3));
    EXPECT_EQ(bytesOf(Common::hexToBytes("")), "");
    // With an odd count the terminating zero is read as the low digit and counts as 0 - 48, so 4
    // gives 64 - 48 = 16.
    EXPECT_EQ(bytesOf(Common::hexToBytes("4")), std::string(1, static_cast<char>(4 * 16 - 48)));
}

TEST(HexTextTest, ParseHex32ReportsWhatStoppedIt)
{
    struct Case {
        const char *text;
        int result;
        unsigned int value;
    };
    const Case cases[] = {
        {"0", 0, 0},       {"1a2B", 0, 0x1A2B}, {"FFFFFFFF", 0, 0xFFFFFFFF}, {"", 1, 0}, {"123456789", 2, 0},
        {"12x4", 4, 0x12}, {" 1", 4, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // Starts at a value no case expects, which shows that failures write it too: zero for
        // empty or overlong text, and the digits read so far before a bad character, as 0x12 for
        // 12x4.
        unsigned int value = 99;
        EXPECT_EQ(Common::parseHex32(c.text, value), c.result);
        EXPECT_EQ(value, c.value);
    }
}

} // namespace
