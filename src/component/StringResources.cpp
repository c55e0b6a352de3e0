/*
 * Finds a status text by its id in a fixed table and copies it, cut and terminated, into the
 * caller's buffer.
 */
#include "src/component/StringResources.h"

#include "src/component/WideCopy.h"

#include <algorithm>
#include <string_view>

namespace {

struct StringResource {
    std::uint32_t id;
    std::u16string_view text;
};

// The text for an unread processor ends in a colon and a space because the caller appends the
// processor's name to it.
constexpr StringResource table[] = {
    {IDS_OPTIONS_REJECTED, u"The firmware update options are not valid. Run with /h to see them."},
    {IDS_NO_DEVICE_TO_UPDATE, u"No enclosure processor that this firmware applies to was found."},
    {IDS_NOT_USABLE, u"The ROM image or the discovery report file cannot be used; the engine log says why."},
    {IDS_DISCOVERY_INCOMPLETE,
     u"Discovery did not complete: some devices could not be read, so what they run is not known; the engine "
     u"log says which."},
    {IDS_PROCESSOR_VERSION_UNREAD,
     u"Discovery did not complete: the firmware revision of an enclosure processor cannot be read, so whether it "
     u"needs the update is not known: "},
    {IDS_FLASH_STILL_RUNNING, u"A firmware update of this session is still running; nothing else can be done until it "
                              u"ends."},
};

} // namespace

int loadString(std::uint32_t id, char16_t *buffer, int length)
{
    const auto *found =
        std::find_if(std::begin(table), std::end(table), [id](const StringResource &entry) { return entry.id == id; });
    // An unknown id goes on as an empty text, so the buffer is still terminated.
    const std::u16string_view text = found != std::end(table) ? found->text : std::u16string_view();
    if (!component::copyTerminated(buffer, length, text))
        return 0;
    // The copy has refused a length below 1, so length - 1 cannot wrap; 300 characters into 260
    // answer 259.
    return static_cast<int>(std::min(text.size(), static_cast<std::size_t>(length - 1)));
}
