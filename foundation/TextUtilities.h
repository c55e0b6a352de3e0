#pragma once

// One include for the library's text helpers: decimal and floating numbers, hex texts,
// bounded formatting, and the field and version helpers below.
#include "foundation/Format.h"
#include "foundation/HexText.h"
#include "foundation/NumberText.h"
#include "foundation/String.h"

#include <string>

namespace Common {

// The text of a fixed-length character field: at most length bytes, ending at the first NUL;
// nothing is trimmed.
string fromFixedField(const void *bytes, int length);
// Of four bytes, the digits and dots in order; every other byte is dropped ("1.2 " gives "1.2").
string versionBytesToString(const void *fourBytes);
// Remainders 1 and 2 round down to the multiple of 5 below, 3 and 4 up to the one above.
unsigned char roundToMultipleOf5(unsigned char value);
// A zero operand counts as 1.
unsigned int leastCommonMultiple(unsigned int a, unsigned int b);
// "%d.%d.%d.%d": true only when four numbers were read and each fits its byte.
bool parseDottedQuad(unsigned char *bytes, const string &text);
string toDottedQuad(const unsigned char *bytes);
// The index of the first entry equal to the text, or the number of entries.
int indexOf(const char *const *first, const char *const *last, const char *text);

} // namespace Common

namespace util {

// Without the spaces at either end (only spaces: tabs and line ends count as text).
std::string trim(const std::string &text);

} // namespace util
