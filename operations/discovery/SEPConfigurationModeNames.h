#pragma once

#include "foundation/String.h"

#include <optional>

// The texts of an enclosure processor's configuration modes 0 to 7; the empty text for any other
// byte, which has no name and is not published.
Common::string nvramConfigurationModeName(unsigned char mode);
Common::string currentConfigurationModeName(unsigned char mode);
// The text that asks for the mode in the configuration-mode write, and back.
Common::string configurationModeName(unsigned char mode);
std::optional<unsigned char> configurationModeByte(const Common::string &name);
