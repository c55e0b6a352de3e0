#pragma once

#include <string>

// A controller code name in capitals, with only its first letter capital, or in lower case, as its
// model designation ("PIRROW" is "W718"); any other text passes unchanged.
std::string controllerModelName(const std::string &name);
// "HARROW" anywhere is "Nalvo7300c"; otherwise the first vocabulary prefix that begins the text
// goes, underscores become blanks and the outer blanks are trimmed.
std::string cleanControllerName(const std::string &name);
