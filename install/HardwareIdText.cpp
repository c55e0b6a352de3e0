/*
 * Builds a hardware identifier by cutting the compact text at fixed places.
 */
#include "install/HardwareIdText.h"

namespace install {

std::u16string hardwareIdText(const std::u16string &text)
{
    switch (text.size()) {
    case 7:
        return u"*" + text;
    case 8:
        return u"PCI\\VEN_" + text.substr(0, 4) + u"&DEV_" + text.substr(4, 4);
    case 16:
        // "123456789ABCDEF0" ends in "&SUBSYS_DEF09ABC": the last two groups change places.
        return u"PCI\\VEN_" + text.substr(0, 4) + u"&DEV_" + text.substr(4, 4) + u"&SUBSYS_" + text.substr(12, 4) +
               text.substr(8, 4);
    default:
        return {};
    }
}

} // namespace install
