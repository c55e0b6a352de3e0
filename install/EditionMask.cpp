/*
 * Turns an edition text into a bit mask by a whole-text search of a fixed table.
 */
#include "install/EditionMask.h"

#include "foundation/WideText.h"

namespace install {

namespace {

struct Edition {
    const char16_t *text;
    std::uint16_t mask;
};

// Combined names carry the bits common to their parts: "srvr" 0xFF05 and "dc" 0x040F share 0x0405,
// the mask of "dcsrvr".
constexpr Edition editions[] = {
    {u"", 0xFFFF},         {u"srvr", 0xFF05},     {u"core", 0xFF0A},   {u"r2", 0xFF0C},     {u"r2srvr", 0xFF04},
    {u"r2core", 0xFF08},   {u"dc", 0x040F},       {u"dcsrvr", 0x0405}, {u"dccore", 0x040A}, {u"dcr2", 0x040C},
    {u"dcr2srvr", 0x0404}, {u"dcr2core", 0x0408}, {u"sbs", 0x0205},    {u"sbsr2", 0x0204},
};

} // namespace

std::uint16_t editionMask(const char16_t *edition)
{
    // Rows are stored in lower case, so the input must be lowered before comparing.
    const std::u16string lower = util::lowerWide(edition != nullptr ? edition : u"");
    for (const Edition &row : editions)
        if (lower == row.text)
            return row.mask;
    return 0;
}

} // namespace install
