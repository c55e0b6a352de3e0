#pragma once

#include "xml/Expat.h"

namespace xml {

// Teaches the parser Shift_JIS, the one encoding the package files may declare that the parser
// does not know itself. Single bytes come from a fixed byte map; the two-byte sequences are
// converted by iconv, so the process locale is never touched. A pair that iconv refuses makes the
// document invalid.
//
// Answers XML_STATUS_OK after filling info for "SHIFT_JIS" (any case), else XML_STATUS_ERROR.
int fillShiftJisEncoding(const XML_Char *name, XML_Encoding *info);

// The unit that a two-byte sequence stands for, or -1 when it is not Shift_JIS.
int convertShiftJisChar(const char *bytes);

} // namespace xml
