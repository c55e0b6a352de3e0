/*
 * Builds the devices and trees that the schema tests work on. Records and targets get made-up
 * handles, the factories wrap them into detached devices, and placed() and add() hang those into a
 * tree.
 */
#include "SchemaTestSupport.h"

#include "schema/ArrayController.h"
#include "schema/ModRoot.h"
#include "schema/StorageSystem.h"
#include "schema/Vocabulary.h"

namespace SchemaTest {

void *handle(std::uintptr_t value)
{
    // The number only becomes a pointer value; nothing here reads through it, so it need not point
    // at memory.
    return reinterpret_cast<void *>(value);
}

OstrelDeviceRecord record(std::uintptr_t handleValue)
{
    OstrelDeviceRecord made;
    made.handle = handle(handleValue);
    return made;
}

OSTREL_PASSTHRU_TARGET target(std::uintptr_t handleValue, const std::array<uint8_t, 8> &address)
{
    OSTREL_PASSTHRU_TARGET made{};
    made.handle = handle(handleValue);
    for (std::size_t i = 0; i < address.size(); ++i)
        made.address[i] = address[i];
    return made;
}

OSTREL_PASSTHRU_TARGET lunTarget(std::uintptr_t handleValue, uint8_t byte6, uint8_t byte7)
{
    return target(handleValue, {0, 0, 0, 0, 0, 0, byte6, byte7});
}

// Each controller made here has the same handle and limits, so two of them differ in identity
// alone.
Core::DevicePtr arrayController(const char *identity)
{
    const unsigned char option = 0;
    const unsigned short maxLogical = 32;
    const unsigned short maxPhysical = 128;
    return Core::DevicePtr(
        new Schema::ArrayController(record(0x100000001), option, maxLogical, maxPhysical, Common::string(identity)));
}

Core::DevicePtr storageSystem(const char *chassisSerialNumber)
{
    const unsigned short maxLogical = 32;
    const unsigned short maxPhysical = 128;
    return Core::DevicePtr(new Schema::StorageSystem(record(0x200000001), maxLogical, maxPhysical,
                                                     Common::string(chassisSerialNumber), Common::string("BOX"),
                                                     Common::string(ATTR_VALUE_BUS_TYPE_FIBRE)));
}

Core::DevicePtr root()
{
    static Core::DeviceList roots;
    // The list is static because placed() returns the device and drops its pointer to the root;
    // without another owner the root would be released and the device would lose its tree.
    Core::DevicePtr made = (new Schema::ModRoot())->GetSharedThis();
    roots.push_back(made);
    return made;
}

Core::DevicePtr placed(const Core::DevicePtr &device)
{
    return add(root(), device);
}

Core::DevicePtr add(const Core::DevicePtr &parent, Core::Device *child)
{
    return add(parent, Core::DevicePtr(child));
}

Core::DevicePtr add(const Core::DevicePtr &parent, const Core::DevicePtr &child)
{
    parent->AddChildDevice(child);
    // This is the pointer passed in, even when the parent has merged it into an equal child it
    // already had. The device in the tree is then that older one.
    return child;
}

Common::string childTexts(Core::Device &parent, const char *name)
{
    Common::string texts;
    for (Core::DeviceList::iterator child = parent.BeginChildren(); child != parent.EndChildren(); ++child) {
        // The blank depends on the text so far, not on the position: texts "a", "", "b" give "a",
        // two blanks and "b", while a leading empty text adds nothing.
        if (!texts.empty())
            texts += " ";
        texts += (*child)->GetAttribute(name);
    }
    return texts;
}

PlainDevice::PlainDevice(const char *name, const char *type) : name_(name)
{
    if (type != nullptr)
        SetAttribute(Core::Attribute(ATTR_NAME_TYPE, Common::string(type)));
}

bool PlainDevice::IsSameDevice(Core::Device *other)
{
    auto *plain = dynamic_cast<PlainDevice *>(other);
    // The name alone decides; the type is not compared.
    return plain != nullptr && plain->name_ == name_;
}

Common::string PlainDevice::BuildUniqueId()
{
    return name_;
}

Core::DevicePtr PlainDevice::Clone()
{
    return Core::DevicePtr(new PlainDevice(*this));
}

Core::OperationReturn PlainDevice::Accept(Core::VisitorDevice *)
{
    return Core::OperationReturn(Common::string(ATTR_VALUE_STATUS_PERFORM_NOT_REACHABLE));
}

} // namespace SchemaTest
