#include "platform/console/Console.h"

#include <unistd.h>

namespace console {

void writeCharacters(std::string_view text)
{
    for (const char c : text) {
        if (::write(STDOUT_FILENO, &c, 1) != 1)
            return;
    }
}

} // namespace console
