/*
 * Two independent conversions of controller names: one looks the whole text up in a fixed table,
 * the other strips and tidies vocabulary text. The lookup needs a full match, so a code name
 * inside a longer text is left as it is.
 */
#include "src/Tessik/ControllerNames.h"

#include "src/Tessik/EngineText.h"
#include "src/Tessik/TessikFlash.h"

#include <cctype>

namespace {

struct ModelRow {
    const char *codeName;
    const char *model;
};

const ModelRow modelRows[] = {
    {"PIRROW", "W718"}, {"ZIBBET", "W316"}, {"JAVRIN", "W338"}, {"QUELLOR", "W725i"},
    {"PRUVEL", "W727"}, {"SOBREK", "W964"}, {"TEVNAL", "W968"},
};

std::string lowered(std::string text)
{
    // std::tolower is undefined for negative values other than EOF, hence the cast to unsigned
    // char first.
    for (char &c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Exactly the three spellings: "PIRROW", "Pirrow" and "pirrow".
bool spells(const std::string &name, const std::string &codeName)
{
    const std::string lower = lowered(codeName);
    std::string capitalised = lower;
    capitalised[0] = codeName[0];
    return name == codeName || name == capitalised || name == lower;
}

} // namespace

std::string controllerModelName(const std::string &name)
{
    for (const ModelRow &row : modelRows) {
        if (spells(name, row.codeName))
            return row.model;
    }
    return name;
}

std::string cleanControllerName(const std::string &name)
{
    if (name.find("HARROW") != std::string::npos)
        return "Nalvo7300c";
    std::string cleaned = name;
    // The bare "ATTR_VALUE_" also begins the two longer prefixes, so it must come last: tried
    // first, it would turn "ATTR_VALUE_CONTROLLER_NAME_W718" into "CONTROLLER NAME W718".
    for (const char *prefix : {"ATTR_VALUE_STORAGE_SYSTEM_NAME_", "ATTR_VALUE_CONTROLLER_NAME_", "ATTR_VALUE_"}) {
        bool found = false;
        // Each try starts from the untouched name, so at most one prefix goes.
        cleaned = stripPrefix(name, prefix, &found);
        if (found)
            break;
    }
    return TessikFlash::trimSpaces(replaceChar(cleaned, '_', ' '));
}
