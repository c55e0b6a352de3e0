#pragma once

// The device model's module initialisation: stores the debug-XML and timing switches (the flash
// engine passes false and false), registers the tree-delta event source and gives the schema the
// discovery services it consults (the SAS-features filter, the storage-system collector). Running
// it again adds nothing but the switches.
namespace Core {

void moduleInit(const bool &debugXml, const bool &operationTiming);

} // namespace Core
