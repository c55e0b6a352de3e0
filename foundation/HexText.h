#pragma once

#include "foundation/String.h"

namespace Common {

// Upper-case hex texts, as the library publishes bytes, identifiers and addresses.
// A byte, taken unsigned, as two digits: 0xFF reads "FF", never a sign-extended text.
string toHexString(const unsigned char &value);
string toHexString(const char &value);
// Eight digits, most significant first, whatever the host's byte order.
string toHexString(const unsigned int &value);
// Two digits per byte with the separator between bytes, not after the last.
string toHexString(const unsigned char *bytes, int count, const string &separator);
string toHexString(const char *bytes, int count, const string &separator);
// Six bytes as "AA:BB:CC:DD:EE:FF".
string toMacText(const unsigned char *bytes);

// The first two characters as hex digits, validating nothing: a letter counts as its upper-case
// code minus 55, any other character as its code minus 48, the result taken modulo 256.
unsigned char hexDigitsToByte(const char *digits);
// One byte per pair of characters, by hexDigitsToByte.
string hexToBytes(const string &text);

// 1 to 8 hex digits of either case: 0 and the value; 1 for the empty text, 2 for more than eight
// characters, 4 at a character that is not a hex digit (the value read so far is kept).
int parseHex32(const string &text, unsigned int &value);

} // namespace Common
