#pragma once

// The flash engine's log as the tests read it: the lines of "Qev-Z7100.log" on the mapped system
// drive below the drive root, without their time stamps and thread names. Header-only.

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace testsupport {

inline std::vector<std::string> engineLogLines(const std::string &driveRoot)
{
    std::ifstream file(driveRoot + "/C/zovsystem/log/Qev-Z7100.log", std::ios::binary);
    std::istringstream log(std::string{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()});
    std::vector<std::string> lines;
    for (std::string line; std::getline(log, line);) {
        // "h:mm:ss.mmm  " comes first.
        std::size_t start = line.find("  ");
        start = start == std::string::npos ? 0 : start + 2;
        // A worker thread's lines name it: "[4ed6]  ".
        if (line.compare(start, 1, "[") == 0 && line.find("]  ", start) != std::string::npos)
            start = line.find("]  ", start) + 3;
        lines.push_back(line.substr(start));
    }
    return lines;
}

} // namespace testsupport
