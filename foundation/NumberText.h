#pragma once

#include "foundation/String.h"

#include <cstdint>

namespace Common {

// Decimal parsers: leading white space (as the C library classifies it), one optional "+" or "-",
// then digits up to the first other character, accumulated in the target's own width and wrapping
// silently; a minus negates in that width; no digits give 0. They never fail: the values become
// attribute texts and arguments, which the library has always read this way.
void parseInt32(int &value, const string &text);
int toInt32(const string &text);
void parseUInt16(unsigned short &value, const string &text);
unsigned short toUInt16(const string &text);
void parseUInt8(unsigned char &value, const string &text);
unsigned char toUInt8(const string &text);
void parseInt64(std::int64_t &value, const string &text);
// Read as a signed 64-bit number and taken unsigned: "-1" gives 2^64 - 1.
void parseUInt64(std::uint64_t &value, const string &text);
std::uint64_t parseUInt64(const string &text);

// The C library's text-to-number reading (white space, the longest leading number, 0 when none),
// always with the "C" decimal point whatever locale the host process has set.
void parseFloat(const string &text, float &value);
float toFloat(const string &text);
void parseDouble(double &value, const string &text);
double parseDouble(const string &text);
// Whether that reading finds a number at all: false for an empty text or one such as "x.y", which
// it reads as 0 for want of a number, so that 0 cannot be taken for what the text says.
bool hasLeadingNumber(const string &text);

// Decimal texts: "%d" for the signed value, "%u"/"%lu"/"%llu" for the unsigned ones, and "%f"
// (six decimals) for the floating ones, each whole however long it is.
string toString(int value);
string toString(unsigned char value);
string toString(unsigned short value);
string toString(unsigned int value);
string toString(unsigned long value);
string toString(unsigned long long value);
string toString(float value);
string toString(double value);

} // namespace Common
