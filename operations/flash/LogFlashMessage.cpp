/*
 * Passes level and text unchanged to the common logger.
 */
#include "operations/flash/LogFlashMessage.h"

#include "foundation/Logger.h"

void logFlashMessage(unsigned char level, const char *text)
{
    Common::Logger::log(level, text);
}
