#pragma once

#include <string>

namespace install {

// A hardware identifier from the descriptor's compact text, by its length: 7 characters give an
// EISA identifier ("*ABC0001"), 8 a PCI vendor and device, 16 a PCI vendor, device, subsystem
// vendor and subsystem (written subsystem first); any other length gives the empty identifier.
std::u16string hardwareIdText(const std::u16string &text);

} // namespace install
