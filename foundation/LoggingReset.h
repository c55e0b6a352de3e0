#pragma once

// Test-only, never called by the product: the logger lives as long as the process, so a test
// that reads its lines starts from a logger made again on the calling thread, writing to standard
// error without debug lines, as the first use in a process makes it.
namespace util {

void ForgetLoggingForTests();

} // namespace util
