/*
 * Answers with the command line of the process as UTF-16. A line set by a host wins; otherwise
 * each query reads the start arguments from /proc afresh, joins them with quoting into one UTF-8
 * line and widens that. The host's line is the only state kept between calls, and the mutex guards
 * it; the fallback runs outside the lock.
 */
#include "platform/process/ProcessCommandLine.h"
#include "platform/process/ProcessControl.h"

#include <cerrno>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>

#include <iconv.h>

namespace kernel {
namespace {

std::mutex guard;
// Unset means that no host gave a line; an empty line that a host set still counts and is
// returned.
std::optional<std::u16string> hostLine;

bool needsQuotes(const std::string &argument)
{
    return argument.empty() || argument.find_first_of(" \t\"") != std::string::npos;
}

std::string quotedArgument(const std::string &argument)
{
    if (!needsQuotes(argument))
        return argument;
    std::string quoted = "\"";
    // Length of the run of backslashes just before the current character, since they need doubling
    // only when a quote follows.
    std::size_t backslashes = 0;
    for (const char c : argument) {
        if (c == '\\') {
            ++backslashes;
            quoted.push_back(c);
            continue;
        }
        // The run is already in the output once, so adding its length plus one doubles it and
        // escapes the quote: one backslash and a quote come out as three backslashes and a quote.
        if (c == '"')
            quoted.append(backslashes + 1, '\\');
        backslashes = 0;
        quoted.push_back(c);
    }
    // The closing quote must not be read as an escaped one.
    quoted.append(backslashes, '\\');
    return quoted + '"';
}

std::string quotedProgram(const std::string &program)
{
    std::string bare;
    for (const char c : program)
        if (c != '"')
            bare.push_back(c);
    return bare.empty() || bare.find_first_of(" \t") != std::string::npos ? '"' + bare + '"' : bare;
}

// UTF-8 to UTF-16, each byte that starts no valid sequence becoming U+FFFD.
std::u16string widened(const std::string &text)
{
    iconv_t converter = iconv_open("UTF-16LE", "UTF-8");
    if (converter == reinterpret_cast<iconv_t>(-1))
        return std::u16string(text.begin(), text.end());
    std::u16string wide;
    std::string input = text;
    char *in = input.data();
    std::size_t inLeft = input.size();
    while (inLeft > 0) {
        char16_t buffer[256];
        char *out = reinterpret_cast<char *>(buffer);
        std::size_t outLeft = sizeof buffer;
        const std::size_t converted = iconv(converter, &in, &inLeft, &out, &outLeft);
        wide.append(buffer, reinterpret_cast<char16_t *>(out) - buffer);
        // E2BIG only means that the 256 units are full, and the loop goes on. Any other failure
        // stops at the offending byte, which must be stepped over or the loop would never end: FF
        // 41 gives U+FFFD, then A.
        if (converted == static_cast<std::size_t>(-1) && errno != E2BIG) {
            wide.push_back(u'\uFFFD');
            ++in;
            --inLeft;
        }
    }
    iconv_close(converter);
    return wide;
}

std::vector<std::string> startArguments()
{
    std::ifstream file("/proc/self/cmdline", std::ios::binary);
    const std::string content{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    std::vector<std::string> arguments;
    for (std::size_t start = 0; start < content.size();) {
        const std::size_t end = content.find('\0', start);
        // A NUL ends each argument, so two in a row keep an empty argument, while the last one
        // adds none.
        arguments.push_back(content.substr(start, end == std::string::npos ? std::string::npos : end - start));
        start = end == std::string::npos ? content.size() : end + 1;
    }
    return arguments;
}

} // namespace

std::u16string processCommandLine()
{
    {
        std::lock_guard lock(guard);
        if (hostLine)
            return *hostLine;
    }
    return widened(joinCommandLine(startArguments()));
}

std::string joinCommandLine(const std::vector<std::string> &arguments)
{
    if (arguments.empty())
        return {};
    std::string line = quotedProgram(arguments.front());
    for (std::size_t i = 1; i < arguments.size(); ++i)
        line += ' ' + quotedArgument(arguments[i]);
    return line;
}

namespace control {

void setCommandLine(std::u16string line)
{
    std::lock_guard lock(guard);
    hostLine = std::move(line);
}

void forgetCommandLine()
{
    std::lock_guard lock(guard);
    hostLine.reset();
}

} // namespace control
} // namespace kernel
