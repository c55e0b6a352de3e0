#pragma once

// The parser's UTF-16 build: every name, attribute and text arrives as 16-bit units. Include expat
// only through this header, so that no file sees the narrow declarations.
#ifndef XML_UNICODE
#define XML_UNICODE
#endif
#include <expat.h>

static_assert(sizeof(XML_Char) == sizeof(char16_t), "the install framework needs expat's UTF-16 build");
