/*
 * Walks a device tree depth first and writes it to one stream as nested elements. Visit writes a
 * device's start tag and attributes, hands the device to the helpers, then calls itself for the
 * children before it closes the element. Everything goes straight to the stream, so the order of
 * calls is the order of the text. writeDebugXmlDump climbs to the root first and starts the walk
 * there.
 */
#include "core/VisitorDebugXML.h"

#include "core/Device.h"
#include "core/DeviceAssociation.h"
#include "core/DeviceOperation.h"
#include "core/Vocabulary.h"

#include "foundation/ModuleFileName.h"
#include "foundation/OutputStreamToFile.h"
#include "foundation/XmlEscape.h"

namespace Core {

// Answers success whatever became of the text in the stream. It replaces the base's hand-off
// through Accept, so devices of every type take this same path.
OperationReturn VisitorDebugXML::Visit(Device *device)
{
    Common::OutputStream &out = *stream_;
    const Common::string type = Common::xmlEscaped(device->GetAttribute(ATTR_NAME_TYPE));
    out << "<" << type << ">";
    for (AttributeMap::const_iterator it = device->BeginAttributes(); it != device->EndAttributes(); ++it)
        out << "<Attribute " << Common::xmlEscaped(it->first) << "=\"" << Common::xmlEscaped(it->second.toString())
            << "\" />";
    WriteOperations(*device);
    WriteUnavailableOperations(*device);
    WriteAssociations(*device);
    for (DeviceList::iterator it = device->BeginChildren(); it != device->EndChildren(); ++it)
        Visit(it->get());
    out << "</" << type << ">";
    return OperationReturn(Common::string(ATTR_VALUE_STATUS_SUCCESS));
}

void VisitorDebugXML::WriteElement(Capability *capability)
{
    const Common::string kind = capability->GetCapabilityName();
    *stream_ << "<" << kind;
    // Must come before the bracket that ends the start tag, since the pairs belong inside it.
    WriteAttributes(*capability);
    *stream_ << ">";
    for (CapabilityList::iterator it = capability->BeginChildren(); it != capability->EndChildren(); ++it)
        WriteElement(it->get());
    *stream_ << "</" << kind << ">";
}

void VisitorDebugXML::WriteAttributes(const AttributeSource &source)
{
    // Each pair brings its own leading blank, so a name Size with the value 5 can follow the
    // element name directly.
    for (AttributeMap::const_iterator it = source.BeginAttributes(); it != source.EndAttributes(); ++it)
        *stream_ << " " << Common::xmlEscaped(it->first) << "=\"" << Common::xmlEscaped(it->second.toString()) << "\"";
}

void VisitorDebugXML::WriteOperations(Device &device)
{
    DevicePtr self = device.GetSharedThis();
    for (OperationList::iterator it = device.BeginOperations(); it != device.EndOperations(); ++it) {
        *stream_ << "<Operation Name=\"" << Common::xmlEscaped((*it)->OperationName()) << "\">";
        CapabilityPtr capability = (*it)->GetCapability(self);
        // A null or childless capability leaves the Operation element empty; the own attributes of
        // a childless one are then not written either.
        if (capability.get() != nullptr && capability->BeginChildren() != capability->EndChildren())
            WriteElement(capability.get());
        *stream_ << "</Operation>";
    }
}

void VisitorDebugXML::WriteUnavailableOperations(Device &device)
{
    for (UnavailableOperationList::iterator it = device.BeginUnavailableOperations();
         it != device.EndUnavailableOperations(); ++it) {
        *stream_ << "<UnavailableOperation ";
        WriteAttributes(**it);
        *stream_ << "/>";
    }
}

void VisitorDebugXML::WriteAssociations(Device &device)
{
    for (DeviceAssociationList::iterator it = device.BeginAssociations(); it != device.EndAssociations(); ++it) {
        *stream_ << "<Association name=\"" << Common::xmlEscaped((*it)->GetName()) << "\">";
        // Members are named by unique id and not visited, so associations that point at each other
        // cannot make the walk endless.
        for (DeviceList::iterator member = (*it)->BeginDevices(); member != (*it)->EndDevices(); ++member)
            *stream_ << "<device " << ATTR_NAME_UNIQUE_ID << "=\""
                     << Common::xmlEscaped((*member)->GetAttribute(ATTR_NAME_UNIQUE_ID)) << "\" />";
        *stream_ << "</Association>";
    }
}

void writeDebugXmlDump(Device &device)
{
    // The climb keeps plain pointers, so the tree must keep its devices alive until the walk ends.
    Device *root = &device;
    while (root->HasParent())
        root = root->GetParent().get();
    const Common::string path = Common::getModuleFileName() + ".xml";
    Common::shared_ptr<Common::OutputStream> file(new Common::OutputStreamToFile(path.c_str(), false));
    VisitorDebugXML(file).Visit(root);
}

} // namespace Core
