#pragma once

#include "foundation/String.h"

#include <vector>

// Controller identification: a controller's board id (unsigned decimal text, as published in
// ATTR_NAME_SUBSYSTEM_ID) or a storage system's 16-character product id gives the controller's
// code name, and a code name gives its firmware family. Keys compare exactly: a leading zero, a
// hex spelling or missing trailing blanks find nothing. Both tables are process-wide maps built
// empty at load and filled together by the first identification; they have no lock of their own
// because every caller runs under the device tree lock.

// The code name; ATTR_VALUE_CONTROLLER_NAME_GENERIC for an unknown key while the generic-controller
// flag of the capability mask is on; else empty. An empty key only has the tables filled.
Common::string identifyController(const Common::string &key);

// The family of a code name (ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_UNKNOWN for the generic
// controller); empty for a name that is not in the table.
Common::string getControllerFirmwareFamily(const Common::string &controllerName);

// The code name of every row of the identification table, in ascending order of the keys (a name
// that several keys carry comes once per key); the tables are filled first.
std::vector<Common::string> controllerNamesInTableOrder();
