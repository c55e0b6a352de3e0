/*
 * Reads KIVA_SOURCE_DIR on each call; when it is unset or empty, KIVA_BUILT_FROM is returned.
 */
#include "tests/support/source/SourceFolder.h"

#include <cstdlib>

std::string testsupport::sourceFolder()
{
    const char *named = std::getenv("KIVA_SOURCE_DIR");
    return named != nullptr && *named != '\0' ? named : KIVA_BUILT_FROM;
}
