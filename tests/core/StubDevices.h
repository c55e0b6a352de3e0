#pragma once

// Stand-ins for the schema's device types: a self-owning root, a composite and a leaf, each with
// its own operation list and visitor interface, enough to run the device model without the schema.

#include "core/DeviceComposite.h"
#include "core/DeviceOperationRegistry.h"
#include "core/OperationReturn.h"
#include "core/VisitorDevice.h"
#include "core/Vocabulary.h"

#include "foundation/SharedPtr.h"

namespace Stub {

inline constexpr char ATTR_NAME_KEY[] = "ATTR_NAME_KEY";
inline constexpr char TYPE_COMPOSITE[] = "TYPE_COMPOSITE";
inline constexpr char TYPE_LEAF[] = "TYPE_LEAF";

template <class X>
class Visitor {
public:
    virtual ~Visitor() = default;
    virtual Core::OperationReturn Visit(X &device) = 0;
};

// The schema's dispatch: the visit of the device's own type, or not reachable.
template <class X>
Core::OperationReturn dispatch(X &device, Core::VisitorDevice *visitor)
{
    Core::OperationReturn result{Common::string(ATTR_VALUE_STATUS_PERFORM_NOT_REACHABLE)};
    if (Visitor<X> *typed = dynamic_cast<Visitor<X> *>(visitor))
        result = typed->Visit(device);
    return result;
}

// Lets a test see which lock domain a stub device is in.
class Locked {
public:
    virtual ~Locked() = default;
    virtual Core::TreeLockPtr Lock() const = 0;
};

// Whether the two stub devices hold the same tree lock.
bool shareLock(Core::Device &a, Core::Device &b);

// Owns itself through a count cell of its own, as the module root does, so every pointer handed
// out shares one count.
class Root : public Core::DeviceComposite, public DeviceOperationRegistry<Root>, public Locked {
public:
    Root();
    Root(const Root &other);
    static Core::DevicePtr make();

    Core::DevicePtr GetSharedThis() override;
    Common::string BuildUniqueId() override { return "ROOT"; }
    Core::DevicePtr Clone() override { return (new Root(*this))->GetSharedThis(); }
    Core::OperationReturn Accept(Core::VisitorDevice *visitor) override { return dispatch(*this, visitor); }
    using Core::Device::Accept;
    Core::TreeLockPtr Lock() const override { return GetTreeLock(); }

private:
    Common::SharedCount *count_;
};

// Identified by ATTR_NAME_KEY; its id is its parent's id, "/" and the key.
class Composite : public Core::DeviceComposite, public DeviceOperationRegistry<Composite>, public Locked {
public:
    explicit Composite(const char *key, bool shareLock = true);
    Composite(const Composite &other) = default;
    static Core::DevicePtr make(const char *key) { return Core::DevicePtr(new Composite(key)); }

    bool IsSameDevice(Core::Device *other) override;
    Common::string BuildUniqueId() override;
    Core::DevicePtr Clone() override { return Core::DevicePtr(new Composite(*this)); }
    Core::OperationReturn Accept(Core::VisitorDevice *visitor) override { return dispatch(*this, visitor); }
    using Core::Device::Accept;
    Core::TreeLockPtr Lock() const override { return GetTreeLock(); }
};

class Leaf : public Core::Device, public DeviceOperationRegistry<Leaf>, public Locked {
public:
    explicit Leaf(const char *key);
    Leaf(const Leaf &other) = default;
    static Core::DevicePtr make(const char *key) { return Core::DevicePtr(new Leaf(key)); }

    bool IsSameDevice(Core::Device *other) override;
    Common::string BuildUniqueId() override;
    Core::DevicePtr Clone() override { return Core::DevicePtr(new Leaf(*this)); }
    Core::OperationReturn Accept(Core::VisitorDevice *visitor) override { return dispatch(*this, visitor); }
    using Core::Device::Accept;
    Core::TreeLockPtr Lock() const override { return GetTreeLock(); }
};

// The ids of the children, in order: "a,b,c".
Common::string childIds(Core::Device &device);

} // namespace Stub
