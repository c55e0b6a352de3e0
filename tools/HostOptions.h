#pragma once

#include <optional>
#include <string>
#include <vector>

// What the command line asks of the host, read as the engine reads it: an argument is an option
// only where the engine takes it as one ("/d", "/i", "/t" and "/v" standing alone take the next
// argument as their value, so "/i /q" names an image), and the component gets the line unchanged.
struct HostOptions {
    // "/d": the file that the last one names ("/dFILE" or "/d FILE"); the run writes the report
    // in place of the flash.
    std::optional<std::string> reportFile;
    // "/h" or "/?": the help text, and nothing else.
    bool help = false;
    // "/q": the list of devices, and nothing flashed.
    bool listOnly = false;
    // "/s": nothing on standard output.
    bool silent = false;
    // "/e", "/f" and "/g": what may be written over a version that is not older.
    bool sameVersion = false;
    bool anyVersion = false;
    bool olderVersion = false;

    static HostOptions read(const std::vector<std::string> &arguments);
};
