/*
 * Scans the arguments once, from left to right, and records the options that concern the host.
 * Anything without a leading slash and a letter is skipped, as are unknown letters.
 */
#include "HostOptions.h"

#include <cstring>
#include <iterator>

namespace {

bool takesValue(char letter)
{
    return std::strchr("ditv", letter) != nullptr;
}

} // namespace

HostOptions HostOptions::read(const std::vector<std::string> &arguments)
{
    HostOptions options;
    for (auto argument = arguments.begin(); argument != arguments.end(); ++argument) {
        if (argument->size() < 2 || argument->front() != '/')
            continue;
        const char letter = (*argument)[1];
        if (takesValue(letter)) {
            std::string value = argument->substr(2);
            // "/dFILE" carries its value, while a bare "/d" takes the next argument whatever it
            // looks like. Advancing the iterator keeps that value from being read as an option,
            // also for letters whose value is not kept.
            if (argument->size() == 2 && std::next(argument) != arguments.end())
                value = *++argument;
            if (letter == 'd')
                options.reportFile = value;
            continue;
        }
        // Options without a value must stand alone: "/quiet" is not "/q".
        if (argument->size() != 2)
            continue;
        switch (letter) {
        case 'h':
        case '?':
            options.help = true;
            break;
        case 'q':
            options.listOnly = true;
            break;
        case 's':
            options.silent = true;
            break;
        case 'e':
            options.sameVersion = true;
            break;
        case 'f':
            options.anyVersion = true;
            break;
        case 'g':
            options.olderVersion = true;
            break;
        default:
            break;
        }
    }
    return options;
}
