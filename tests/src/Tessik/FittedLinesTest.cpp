#include "src/Tessik/FittedLines.h"

#include "foundation/Logging.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using fittedlines::fitted;
using fittedlines::pathWord;

// Lines that the log keeps whole: a path is broken only where it is longer than a line, at a
// character's end, and each further piece says that it continues the line before.
TEST(FittedLines, BreaksAPathOnlyWhereItDoesNotFitAndMarksWhere)
{
    const std::size_t room = util::messageRoom;
    const std::string spaced = "/var/log/my logs/C/zovsystem/log/PausedControllers.txt";
    std::string deep = "/";
    while (deep.size() < room + 100)
        deep += "folder with spaces/";
    std::string wide = "/";
    for (int character = 0; character < 300; ++character)
        wide += "\xC3\xA9";
    const std::string filler(room - 20, 'x');
    struct Case {
        const char *name;
        std::string text;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"words", "a record names it", {"a record names it"}},
        {"a path with spaces that fits a line, after a long word", filler + " " + pathWord(spaced) + " names it.",
         {filler, spaced + " names it."}},
        {"a path longer than a line", "The record " + pathWord(deep) + " is gone.",
         {"The record", deep.substr(0, room), "..." + deep.substr(room) + " is gone."}},
        {"a path of two-byte characters, cut at a character's end", pathWord(wide),
         {wide.substr(0, room - 1), "..." + wide.substr(room - 1)}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> lines = fitted(c.text);
        EXPECT_EQ(lines, c.lines);
        for (const std::string &line : lines)
            EXPECT_LE(line.size(), room);
    }
}

} // namespace
