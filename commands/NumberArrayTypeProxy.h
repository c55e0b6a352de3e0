#pragma once

#include "commands/TypeProxy.h"

template <typename Element, int Width>
class NumberArrayTypeProxy;

// An array of bytes shown in hexadecimal: "0x01 0xAB 0x00". Reading text back takes one token per
// byte, with or without its "0x", and does not validate digits: a character that is no hexadecimal
// digit gives whatever the digit arithmetic makes of it, as the controller tools have always done.
template <>
class NumberArrayTypeProxy<unsigned char, 1> : public TypeProxy {
public:
    explicit NumberArrayTypeProxy(const Common::string &typeName) : TypeProxy(typeName) {}

    void toText(const void *bytes, uint32_t count, Common::string &text) const override;
    void fromText(void *bytes, uint32_t count, const Common::string &text) const override;
};
