/*
 * Writes a text one character per call and stops at the first failed write.
 */
#include "platform/console/Console.h"

#include "platform/process/StandardOutput.h"

namespace console {

void writeCharacters(std::string_view text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!kernel::writeStandardOutput(text.substr(i, 1)))
            return;
    }
}

} // namespace console
