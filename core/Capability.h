#pragma once

#include "core/AttributePublisher.h"
#include "core/AttributeSource.h"
#include "core/CapabilitySubscriber.h"

#include "foundation/LocalStaticAllocator.h"

namespace Core {

// A node of an operation's argument description: a root, an argument class or an allowed value
// (an instance), told apart by the kind name. Its meaning lies in its attributes. Children are
// shared pointers, so one node may hang under several parents and a copy shares the children.
class Capability : public AttributePublisher,
                   public AttributeSource,
                   public CapabilitySubscriber,
                   public Common::LocalStaticAllocator<Capability, 10000, 8> {
public:
    // An empty root: what an operation without arguments describes.
    Capability();
    Capability(const Capability &other) = default;

    Common::string GetCapabilityName() const { return kind_; }
    CapabilityList::iterator BeginChildren() { return children_.begin(); }
    CapabilityList::iterator EndChildren() { return children_.end(); }

    // An instance added to a class takes its value under the class's argument name and replaces an
    // earlier instance of the same value; any other child is appended as it is.
    void AddCapability(CapabilityPtr child) override;
    // The same without the replacement: an instance of a value the class holds already goes
    // after it, for descriptions that list one instance per device or per table row.
    void AppendCapability(CapabilityPtr child);
    // The first child that is the same object.
    void RemoveCapability(CapabilityPtr child) override;

protected:
    explicit Capability(const Common::string &kind);

private:
    // Moves an instance's value under this class's argument name; false when the child is not an
    // instance added to a class.
    bool TakeValue(Capability &child) const;

    Common::string kind_;
    CapabilityList children_;
};

} // namespace Core
