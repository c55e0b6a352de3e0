/*
 * Splits a command line in one pass, with a single position handed from token to token. The
 * program name follows simpler rules than the arguments: backslashes have no special meaning in
 * it.
 */
#include "platform/kernel/CommandLine.h"

namespace kernel {

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string programToken(std::string_view line, std::size_t &position)
{
    std::string program;
    if (!line.empty() && line[0] == '"') {
        const std::size_t close = line.find('"', 1);
        // With no closing quote the rest of the line is the program.
        program = std::string(line.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
        position = close == std::string_view::npos ? line.size() : close + 1;
        return program;
    }
    while (position < line.size() && !isBlank(line[position]))
        program.push_back(line[position++]);
    return program;
}

// One argument from position; position ends after it.
std::string argumentToken(std::string_view line, std::size_t &position)
{
    std::string argument;
    bool quoted = false;
    while (position < line.size() && (quoted || !isBlank(line[position]))) {
        const char c = line[position];
        if (c == '\\') {
            std::size_t backslashes = 0;
            for (; position < line.size() && line[position] == '\\'; ++position)
                ++backslashes;
            // Three backslashes and a quote give one backslash and a literal quote. After two, one
            // backslash is added and the quote is left for the next round, where it switches
            // quoting.
            const bool beforeQuote = position < line.size() && line[position] == '"';
            argument.append(beforeQuote ? backslashes / 2 : backslashes, '\\');
            if (beforeQuote && backslashes % 2 == 1) {
                argument.push_back('"');
                ++position;
            }
            continue;
        }
        // The doubled quote leaves the quoted state on.
        if (c == '"' && quoted && position + 1 < line.size() && line[position + 1] == '"') {
            argument.push_back('"');
            position += 2;
            continue;
        }
        if (c == '"')
            quoted = !quoted;
        else
            argument.push_back(c);
        ++position;
    }
    return argument;
}

} // namespace

std::vector<std::string> splitCommandLine(std::string_view commandLine)
{
    std::vector<std::string> arguments;
    std::size_t position = 0;
    // The program is added even when empty, so the result has at least one element.
    arguments.push_back(programToken(commandLine, position));
    while (true) {
        while (position < commandLine.size() && isBlank(commandLine[position]))
            ++position;
        if (position >= commandLine.size())
            break;
        // An argument written as "" is kept as an empty string.
        arguments.push_back(argumentToken(commandLine, position));
    }
    return arguments;
}

} // namespace kernel
