#include "src/Tessik/TessikFlash.h"

#include "src/Tessik/EngineState.h"
#include "src/Tessik/EngineStatus.h"
#include "src/Tessik/HelpText.h"
#include "src/Tessik/VersionNumber.h"

#include "foundation/Logging.h"
#include "foundation/PrintableText.h"

#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>

namespace {

bool takesValue(char letter)
{
    return std::strchr("ditv", letter) != nullptr;
}

// The file name and the version are kept in fixed copies: a longer text would be cut and name
// another file or version than the one given, so it is refused like an option that cannot be read.
std::optional<std::string> tooLong(char letter, const std::string &value)
{
    if (value.size() <= EngineState::fixedTextLength)
        return std::nullopt;
    // The limit is on the path as given, not on the file's name: the host's line names both.
    if (letter == 'd')
        engineState().optionsProblem = "The discovery report " + value + " cannot be written: /d takes a path of at most " +
                                       std::to_string(EngineState::fixedTextLength) + " characters, and this one has " +
                                       std::to_string(value.size());
    return "/" + std::string(1, letter) + " takes at most " + std::to_string(EngineState::fixedTextLength) +
           " characters; this one has " + std::to_string(value.size());
}

// Whether the line asks for "/s", read as the options are (the value of /d, /i, /t or /v is no
// option), wherever it stands: before or after an option that is refused.
bool asksSilence(int argc, const char *const *argv)
{
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i] != nullptr ? argv[i] : "";
        if (argument == "/s")
            return true;
        if (argument.size() == 2 && argument[0] == '/' && takesValue(argument[1]))
            ++i;
    }
    return false;
}

} // namespace

bool TessikFlash::parseOptions(int argc, const char *const *argv)
{
    const char *programPath = argc > 0 ? argv[0] : "";
    engineState().optionsProblem.clear();
    engineState().optionsReason.clear();
    if (asksSilence(argc, argv))
        keepStandardErrorToOneLine();
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i] != nullptr ? argv[i] : "";
        // An empty argument or a lone slash rejects the options rather than leaving them half read.
        if (argument.empty() || argument == "/")
            return refuseOptions("Option \"" + Common::printable(argument) + "\" is not valid");
        if (argument[0] != '/')
            continue;
        const char letter = argument[1];
        std::string value;
        if (argument.size() == 2 && takesValue(letter)) {
            if (i + 1 < argc && argv[i + 1] != nullptr)
                value = argv[i + 1];
            ++i;
        } else if (argument.size() > 2) {
            if (!takesValue(letter) && letter != 'x')
                continue;
            value = argument.substr(2);
        }
        if (!applyOption(letter, value, programPath))
            return false;
    }
    return checkFlashValues();
}

bool TessikFlash::applyOption(char letter, const std::string &value, const char *programPath)
{
    EngineState &state = engineState();
    if (letter == 'd' || letter == 'v') {
        if (const std::optional<std::string> reason = tooLong(letter, value))
            return refuseOptions(*reason);
    }
    switch (letter) {
    case 'd':
        discoveryFile_ = value;
        state.discoveryFile = value;
        status_ = STATUS_NOTHING_TO_FLASH;
        silent_ = true;
        upgradeAllowed_ = rewriteAllowed_ = downgradeAllowed_ = false;
        state.discoveryMode = true;
        state.flashingEnabled = false;
        break;
    case 'e':
        upgradeAllowed_ = rewriteAllowed_ = true;
        break;
    case 'f':
        upgradeAllowed_ = rewriteAllowed_ = downgradeAllowed_ = true;
        break;
    case 'g':
        upgradeAllowed_ = false;
        downgradeAllowed_ = true;
        break;
    case 'h':
    case '?':
        showHelp(programPath);
        status_ = STATUS_HELP_SHOWN;
        return false;
    case 'i':
        romFile_ = value;
        break;
    case 'm':
        sharedDevices_ = true;
        break;
    case 'q':
        listOnly_ = true;
        upgradeAllowed_ = rewriteAllowed_ = downgradeAllowed_ = false;
        status_ = STATUS_NOTHING_TO_FLASH;
        break;
    case 's':
        silent_ = true;
        break;
    case 't':
        targets_.push_back(value);
        state.targetList.push_back(value);
        break;
    case 'v':
        // A text that is not a version would compare as some number all the same ("nan" older than
        // anything, "1e40" newer): it is refused like an option that cannot be read.
        if (!value.empty() && !isVersionText(value))
            return refuseOptions("/v" + Common::printable(value) + " is not a version: digits with at most one point");
        romVersion_ = value;
        state.romVersion = value;
        break;
    case 'x':
        util::Logging::instance()->setDebug(true);
        break;
    default:
        break;
    }
    return true;
}

bool TessikFlash::checkFlashValues()
{
    if (!isFlashRequested())
        return true;
    const char *missing = nullptr;
    if (romFile_.empty())
        missing = "/iROMFILE is required for flashing";
    else if (getFirstTarget().empty())
        missing = "/tDEVICEID is required for flashing";
    else if (romVersion_.empty())
        missing = "/vROMVERSION is required for flashing";
    if (missing != nullptr)
        return refuseOptions(missing);
    if (engineState().flashingEnabled)
        engineState().forceFlash = 1;
    return true;
}

bool TessikFlash::refuseOptions(const std::string &reason)
{
    engineState().optionsReason = reason;
    if (!quietErrors_)
        std::fprintf(stderr, "%s\n", reason.c_str());
    status_ = STATUS_NOT_USABLE;
    return false;
}
