#pragma once

#include "core/Device.h"
#include "foundation/String.h"

#include <optional>

namespace Operations {

// How a storage system names its hosts in its server-name table and access list: the 8-byte port
// name of a Fibre Channel bus, the 8-byte SAS address of a controller with SAS features (both
// written as 16 upper-case hexadecimal digits), or else a text of 1 to 16 letters and digits.
enum class HostIdentifierForm { Text, FibreChannel, Sas };

// The storage system's first array controller, depth first; null when it has none.
Core::DevicePtr storageSystemController(const Core::DevicePtr &system);

// The form of the storage system: the controller's bus type first, then its SAS features.
HostIdentifierForm hostIdentifierForm(const Core::DevicePtr &system);

inline bool isBinary(HostIdentifierForm form)
{
    return form != HostIdentifierForm::Text;
}

// The identifier upper-cased as the form stores it: exactly 16 hexadecimal digits for the 8-byte
// forms, so that no digit pair is decoded into a wrong byte; 1 to 16 letters and digits for text. None when the text does not fit the form.
std::optional<Common::string> checkedIdentifier(const Common::string &text, HostIdentifierForm form);

} // namespace Operations
