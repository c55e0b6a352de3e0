#pragma once

#include "core/DeviceOperation.h"
#include "core/OperationList.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

// The engine's process-wide settings and findings, shared by the option parser, discovery, the
// SEP inspection, the report and the flash run. The flash worker reads and writes it while the
// host's thread waits for the worker, so it has no lock.
struct EngineState {
    // The ROM image file as read, byte for byte.
    std::vector<std::uint8_t> romImage;
    // The "/t" product ids, in order.
    std::vector<std::string> targetList;
    // The "/d" file name and the "/v" version; longer ones than their fixed copies hold are refused.
    std::string discoveryFile;
    std::string romVersion;
    bool discoveryMode = false;
    bool flashingEnabled = true;
    // An applicable processor is flashed also when it is up to date.
    int forceFlash = 0;
    std::uint32_t flashDuration = 900;
    std::string productLine = "Qev";
    Core::DeviceOperationPtr currentOperation;
    // Filled by every dual-domain inspection, never emptied.
    std::vector<std::string> expectedWwids;
    std::vector<std::string> controllerPaths;
    std::vector<std::string> otherControllerPaths;
    std::set<std::string> activePathPorts;
    // The discovery report, open from the start of a discovery run until Install writes it out:
    // its text so far, the path it is written to, and the descriptor of a report written in place
    // (a device or a pipe, or a file in a folder that takes no new file; -1 when it is renamed).
    bool reportOpen = false;
    std::string reportText;
    std::string reportPath;
    int reportDevice = -1;
    // Why the named report cannot be written, once the check refused it: one line naming it.
    std::string reportProblem;
    // Why the ROM image cannot be used, once it was refused: one line naming it.
    std::string imageProblem;
    // Why the options were refused, where the line names what they name (a report path too long):
    // one line; empty for the other refusals, whose reasons are the options' own lines.
    std::string optionsProblem;
    // The engine's own line that says why the options were refused (an option missing or not
    // readable), for the host's line, which "/s" keeps to the one there is.
    std::string optionsReason;

    // The longest text that the fixed copies of the file name and the version hold.
    static constexpr std::size_t fixedTextLength = 255;
};

EngineState &engineState();
