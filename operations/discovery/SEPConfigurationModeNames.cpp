/*
 * Translates a configuration mode byte into its attribute texts and a request text back into the
 * byte. Three forward lookups and one reverse search share a single table whose row number is the
 * mode, so rows must stay in mode order and without gaps.
 */
#include "operations/discovery/SEPConfigurationModeNames.h"

#include <iterator>

namespace {

// One mode's three texts: the stored setting, the setting in force and the one a caller sends to
// ask for it.
struct ModeNames {
    const char *nvram;
    const char *current;
    const char *request;
};

// Indexed by the mode byte.
const ModeNames names[] = {
    {"ATTR_VALUE_NVRAM_CONFIGURATION_MODE_0", "ATTR_VALUE_CURRENT_CONFIGURATION_MODE_0",
     "ATTR_VALUE_CONFIGURATION_MODE_0"},
    {"ATTR_VALUE_NVRAM_CONFIGURATION_MODE_1", "ATTR_VALUE_CURRENT_CONFIGURATION_MODE_1",
     "ATTR_VALUE_CONFIGURATION_MODE_1"},
    {"ATTR_VALUE_NVRAM_CONFIGURATION_MODE_2", "ATTR_VALUE_CURRENT_CONFIGURATION_MODE_2",
     "ATTR_VALUE_CONFIGURATION_MODE_2"},
    {"ATTR_VALUE_NVRAM_CONFIGURATION_MODE_3", "ATTR_VALUE_CURRENT_CONFIGURATION_MODE_3",
     "ATTR_VALUE_CONFIGURATION_MODE_3"},
    {"ATTR_VALUE_NVRAM_CONFIGURATION_MODE_4", "ATTR_VALUE_CURRENT_CONFIGURATION_MODE_4",
     "ATTR_VALUE_CONFIGURATION_MODE_4"},
    {"ATTR_VALUE_NVRAM_CONFIGURATION_MODE_5", "ATTR_VALUE_CURRENT_CONFIGURATION_MODE_5",
     "ATTR_VALUE_CONFIGURATION_MODE_5"},
    {"ATTR_VALUE_NVRAM_CONFIGURATION_MODE_6", "ATTR_VALUE_CURRENT_CONFIGURATION_MODE_6",
     "ATTR_VALUE_CONFIGURATION_MODE_6"},
    {"ATTR_VALUE_NVRAM_CONFIGURATION_MODE_7", "ATTR_VALUE_CURRENT_CONFIGURATION_MODE_7",
     "ATTR_VALUE_CONFIGURATION_MODE_7"},
};

} // namespace

Common::string nvramConfigurationModeName(unsigned char mode)
{
    // The bound comes from the table itself, so mode 7 finds the last row and mode 8 gives the
    // empty text instead of reading past the end.
    return mode < std::size(names) ? Common::string(names[mode].nvram) : Common::string();
}

Common::string currentConfigurationModeName(unsigned char mode)
{
    return mode < std::size(names) ? Common::string(names[mode].current) : Common::string();
}

Common::string configurationModeName(unsigned char mode)
{
    return mode < std::size(names) ? Common::string(names[mode].request) : Common::string();
}

// Only request texts are searched, so a mode's NVRAM or current text finds nothing. The optional
// keeps mode 0, a valid answer, apart from no match.
std::optional<unsigned char> configurationModeByte(const Common::string &name)
{
    for (std::size_t mode = 0; mode < std::size(names); ++mode) {
        if (name == names[mode].request)
            return static_cast<unsigned char>(mode);
    }
    return std::nullopt;
}
