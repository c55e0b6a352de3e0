#pragma once

#include "core/Capability.h"
#include "core/VisitorDevice.h"

#include "foundation/OutputStream.h"
#include "foundation/SharedPtr.h"

namespace Core {

// Writes a device and its whole subtree as one XML-like line: each device's public attributes in
// name order, its offered operations with their argument descriptions, its unavailable operations
// and associations, then its children. Names and values come from devices, so every text is
// escaped; private attributes are never written. Takes no lock of its own: the device calls take
// the tree lock. Reading the offered operations may rebuild a device's write operations, as any
// lookup does.
class VisitorDebugXML : public VisitorDevice {
public:
    explicit VisitorDebugXML(Common::shared_ptr<Common::OutputStream> stream) : stream_(stream) {}

    OperationReturn Visit(Device *device) override;
    void WriteElement(Capability *capability);

private:
    void WriteAttributes(const AttributeSource &source);
    void WriteOperations(Device &device);
    void WriteUnavailableOperations(Device &device);
    void WriteAssociations(Device &device);

    Common::shared_ptr<Common::OutputStream> stream_;
};

// Rewrites the dump file, the program's path followed by ".xml", with the whole tree that the
// device hangs in.
void writeDebugXmlDump(Device &device);

} // namespace Core
