/*
 * Looks up the key with getenv, whose null for an unset variable becomes empty text.
 */
#include "operations/discovery/switches/AccessKey.h"

#include <cstdlib>

namespace Operations {

Common::string GetAccessKey()
{
    const char *key = std::getenv(kAccessKeyVariable);
    return Common::string(key == nullptr ? "" : key);
}

} // namespace Operations
