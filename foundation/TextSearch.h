#pragma once

namespace Common {

// The forward and backward searches shared by the exact and the case-blind strings. A start is
// compared as an unsigned number: forwards, a start past size - n finds nothing; backwards, a start
// past the last character means the last one. An empty needle is found at the first position tried.
int searchForward(const char *text, int size, const char *needle, int n, int start, bool ignoreCase);
int searchBackward(const char *text, int size, const char *needle, int n, int start, bool ignoreCase);

// Byte comparisons with ASCII letters folded to lower case, as the platform's case-blind compares:
// n bytes, or two C texts up to the first NUL.
int compareIgnoringCase(const char *left, const char *right, int n);
int compareTextIgnoringCase(const char *left, const char *right);

} // namespace Common
