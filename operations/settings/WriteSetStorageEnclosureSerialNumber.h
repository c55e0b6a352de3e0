#pragma once

#include "operations/settings/Vocabulary.h"
#include "operations/common/PlaceholderOperation.h"

namespace Operations {

// Writes a storage enclosure's serial number. Its work is not built yet.
class WriteSetStorageEnclosureSerialNumber
    : public PlaceholderOperation<OPERATION_WRITE_SET_STORAGE_ENCLOSURE_SERIAL_NUMBER,
                                  Core::DeviceOperation::KIND_WRITE, 7, Schema::StorageEnclosure> {};

} // namespace Operations
