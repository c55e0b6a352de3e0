#include "src/Tessik/FittedLines.h"

#include "foundation/Logging.h"
#include "foundation/PrintableText.h"

namespace fittedlines {

namespace {

// Printable text never holds a control byte: these mark a path's ends within a text.
constexpr char pathStart = '\x01';
constexpr char pathEnd = '\x02';
constexpr std::string_view continued = "...";

bool continuationByte(char byte)
{
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// The text up to the next space outside a path, without the marks; `at` moves past the space.
std::string nextWord(std::string_view text, std::size_t &at)
{
    std::string word;
    bool inPath = false;
    for (; at < text.size() && (inPath || text[at] != ' '); ++at) {
        if (text[at] == pathStart || text[at] == pathEnd)
            inPath = text[at] == pathStart;
        else
            word += text[at];
    }
    ++at;
    return word;
}

// The word on lines of its own, each further piece marked as the one before it continued.
void cut(std::string_view word, std::vector<std::string> &lines)
{
    std::string_view lead;
    while (!word.empty()) {
        std::size_t length = std::min(word.size(), util::messageRoom - lead.size());
        while (length < word.size() && length > 1 && continuationByte(word[length]))
            --length;
        lines.push_back(std::string(lead) + std::string(word.substr(0, length)));
        word.remove_prefix(length);
        lead = continued;
    }
}

} // namespace

std::string pathWord(std::string_view path)
{
    return pathStart + Common::printable(path) + pathEnd;
}

std::string unmarked(std::string_view text)
{
    std::string line;
    for (const char byte : text) {
        if (byte != pathStart && byte != pathEnd)
            line += byte;
    }
    return line;
}

std::vector<std::string> fitted(std::string_view text)
{
    std::vector<std::string> lines(1);
    for (std::size_t at = 0; at <= text.size();) {
        const std::string word = nextWord(text, at);
        if (!lines.back().empty() && lines.back().size() + 1 + word.size() <= util::messageRoom) {
            lines.back() += ' ' + word;
            continue;
        }
        if (!lines.back().empty())
            lines.emplace_back();
        if (word.size() <= util::messageRoom) {
            lines.back() = word;
            continue;
        }
        lines.pop_back();
        cut(word, lines);
    }
    return lines;
}

} // namespace fittedlines
