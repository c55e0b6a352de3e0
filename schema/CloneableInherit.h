#pragma once

namespace Common {

// The base of a schema device type X: derives from B (a device or a composite device) and adds the
// typed clone, a new X made with X's copy constructor and handed out in a new pointer of type
// Ptr. The copy has no parent and no children and a tree lock of its own. The device's own copy
// takes the public attributes only, as event snapshots need; a schema copy takes the private ones
// too, so a clone carries everything its operations kept on the device.
template <class B, class Ptr, class X>
class CloneableInherit : public B {
public:
    CloneableInherit() = default;
    CloneableInherit(const CloneableInherit &other) : B(other) { this->SetPrivateAttributes(other); }
    ~CloneableInherit() override = default;

    Ptr Clone() override { return Ptr(new X(static_cast<const X &>(*this))); }
};

} // namespace Common
