#pragma once

namespace Core {

// The device model's two debug switches, both off until the module initialisation sets them: the
// debug-XML dump after every reenumeration, and the timing of every operation and reenumeration
// (ATTR_NAME_PERFORM_TIME, and Perform logs every result).
bool isDebugXmlEnabled();
bool isOperationTimingEnabled();
// The module initialisation stores them here, below the layer that knows the event sources.
void setModuleSwitches(const bool &debugXml, const bool &operationTiming);

// The device model's version, 5.2.94.0, which the module root publishes.
unsigned char moduleVersionMajor();
unsigned char moduleVersionMinor();
unsigned char moduleVersionBuild();
unsigned char moduleVersionRevision();

} // namespace Core
