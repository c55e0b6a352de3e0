#pragma once

// The device model's module initialisation: stores the debug-XML and timing switches (the flash
// engine passes false and false) and registers the tree-delta event source. Running it again adds
// nothing but the switches.
namespace Core {

void moduleInit(const bool &debugXml, const bool &operationTiming);

} // namespace Core
