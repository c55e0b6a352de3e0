#pragma once

#include "commands/NumberArrayTypeProxy.h"

// The fallback proxy for any field that has no proxy of its own: raw bytes in hexadecimal.
class HexTypeProxy : public NumberArrayTypeProxy<unsigned char, 1> {
public:
    HexTypeProxy() : NumberArrayTypeProxy(Common::string("[unknown]")) {}
};
