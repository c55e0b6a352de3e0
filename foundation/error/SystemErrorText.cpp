/*
 * Turns a system error code into text that can stand inside a longer message.
 */
#include "foundation/error/SystemErrorText.h"

#include "platform/kernel/SystemMessage.h"

namespace error {

std::string systemErrorText(std::uint32_t code)
{
    auto text = kernel::systemMessage(code);
    if (!text)
        return "Error " + std::to_string(code);
    const auto kept = text->find_last_not_of(" .\r\n");
    // With nothing but such characters the text becomes empty; "Denied.\r\n" keeps index 5 as its
    // last, hence 6 characters.
    text->erase(kept == std::string::npos ? 0 : kept + 1);
    return *text;
}

} // namespace error
