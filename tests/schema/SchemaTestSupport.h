#pragma once

// Small trees of schema devices for the tests of this folder: records and targets with chosen
// handles and addresses, controllers and storage systems, and a plain device that carries only a
// type and a name.

#include "core/DeviceComposite.h"
#include "platform/ostrel/include/ostrel.h"
#include "schema/OstrelDeviceRecord.h"

#include <array>
#include <cstdint>

namespace SchemaTest {

void *handle(std::uintptr_t value);
OstrelDeviceRecord record(std::uintptr_t handleValue);
OSTREL_PASSTHRU_TARGET target(std::uintptr_t handleValue, const std::array<uint8_t, 8> &address);
// An address whose bytes 6 and 7 are given and whose others are 0.
OSTREL_PASSTHRU_TARGET lunTarget(std::uintptr_t handleValue, uint8_t byte6, uint8_t byte7);

// Detached devices, for identity tests and for the twins of a rediscovery.
Core::DevicePtr arrayController(const char *identity);
Core::DevicePtr storageSystem(const char *chassisSerialNumber);

// A module root of its own, kept until the process ends. A device reaches its parent only while
// that parent is itself in a tree, so trees of a test hang below one of these.
Core::DevicePtr root();
// The device placed below a root of its own.
Core::DevicePtr placed(const Core::DevicePtr &device);

// Hands the child to the parent as a discovery does and gives the child back.
Core::DevicePtr add(const Core::DevicePtr &parent, Core::Device *child);
Core::DevicePtr add(const Core::DevicePtr &parent, const Core::DevicePtr &child);

// The children's texts of one attribute, in child order, joined by blanks.
Common::string childTexts(Core::Device &parent, const char *name);

template <class T>
T &as(const Core::DevicePtr &device)
{
    return dynamic_cast<T &>(*device);
}

// A device that is only a type and a name: the name is its unique id and its identity.
class PlainDevice : public Core::DeviceComposite {
public:
    // A null type publishes no type attribute.
    PlainDevice(const char *name, const char *type);
    PlainDevice(const PlainDevice &other) = default;

    bool IsSameDevice(Core::Device *other) override;
    Common::string BuildUniqueId() override;
    Core::DevicePtr Clone() override;
    Core::OperationReturn Accept(Core::VisitorDevice *visitor) override;
    using Core::Device::Accept;

private:
    Common::string name_;
};

} // namespace SchemaTest
