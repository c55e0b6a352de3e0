#pragma once

#include <string>

namespace testsupport {

// The checkout that the tests read their fixtures from: the folder that KIVA_SOURCE_DIR names (ctest
// sets it), else the one the program was built from, so that a test program started by hand from
// any folder finds them too.
std::string sourceFolder();

} // namespace testsupport
