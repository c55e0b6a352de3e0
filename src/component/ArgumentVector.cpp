#include "src/component/ArgumentVector.h"

#include "foundation/Utf.h"
#include "platform/kernel/CommandLine.h"

#include <list>
#include <vector>

namespace {

struct Stored {
    std::vector<std::string> texts;
    std::vector<const char *> pointers;
};

// Every vector made, kept to process end: the engine may hold on to its options' texts.
std::list<Stored> &madeVectors()
{
    static std::list<Stored> made;
    return made;
}

bool isHighSurrogate(char16_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool isLowSurrogate(char16_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// The converter takes a lone low surrogate as invalid input but refuses a high surrogate without
// its pair outright: each unpaired surrogate becomes a lone low one, so both turn into 0x1A.
std::u16string withLoneSurrogatesMarked(std::u16string line)
{
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (!isHighSurrogate(line[i]))
            continue;
        if (i + 1 < line.size() && isLowSurrogate(line[i + 1]))
            ++i;
        else
            line[i] = 0xDC00;
    }
    return line;
}

} // namespace

ArgumentVector ArgumentVector::fromCommandLine(const std::u16string &commandLine)
{
    if (commandLine.empty())
        return {};
    Stored &stored = madeVectors().emplace_back();
    stored.texts = kernel::splitCommandLine(util::u16tou8(withLoneSurrogatesMarked(commandLine), '\x1A'));
    for (const std::string &text : stored.texts)
        stored.pointers.push_back(text.c_str());
    stored.pointers.push_back(nullptr);
    return {static_cast<int>(stored.texts.size()), stored.pointers.data()};
}
