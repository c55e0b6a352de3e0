#pragma once

#include <string>
#include <string_view>

namespace files {

// Stands in for the system's expansion of "%NAME%" references. Names compare without regard to
// case; a reference to an unset variable, and a lone "%", stay as written. SystemDrive,
// SystemRoot, ALLUSERSPROFILE and ProgramFiles take the system's defaults on drive C: when unset,
// so expanded paths land on the mapped drive.
std::string expandEnvironmentStrings(std::string_view text);

// The system folder ("C:\Windows\system32" by default).
std::string systemDirectory();

} // namespace files
