#pragma once

#include "core/CapabilityPublisher.h"
#include "core/DeviceOperation.h"
#include "schema/Visitor.h"

namespace Operations {

// "OPERATION_WRITE_SET_STORAGE_ENCLOSURE_SERIAL_NUMBER", on an enclosure of a storage system with
// supported drive cages: writes ATTR_NAME_SERIAL_NUMBER (10 to 12 letters and digits, in upper
// case; 11 get a blank appended) into the enclosure's chassis serial block through the storage
// system's pass-through, waiting for the enclosure to be ready again, and reads the block once
// more. The enclosure's attribute changes with the next discovery. On an enclosure outside a
// storage system it sends nothing and answers success.
class WriteSetStorageEnclosureSerialNumber : public Schema::VisitorStorageEnclosure,
                                             public Core::DeviceOperation,
                                             public Core::CapabilityPublisher {
public:
    WriteSetStorageEnclosureSerialNumber();

    using Core::DeviceOperation::Visit;
    Core::OperationReturn Visit(Schema::StorageEnclosure &enclosure) override;
    Core::CapabilityPtr GetCapability(Core::DevicePtr device) override;
    Common::string GetName() override;
    int GetKind() override;

private:
    Core::FilterPtr pFilterImpl() const override;
};

} // namespace Operations
