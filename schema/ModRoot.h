#pragma once

#include "schema/CloneableInherit.h"
#include "schema/Visitor.h"

#include "core/DeviceComposite.h"
#include "core/DeviceOperationRegistry.h"

#include "foundation/LocalStaticAllocator.h"

namespace Schema {

// The root of the device tree, "MR:" and a process-wide counter. It is never anybody's child, so
// it owns itself: every pointer to it comes from GetSharedThis and shares one count cell, and the
// root lives while any of them does.
class ModRoot : public Common::CloneableInherit<Core::DeviceComposite, Common::shared_ptr<Core::Device>, ModRoot>,
                public DeviceOperationRegistry<ModRoot>,
                public Common::LocalStaticAllocator<ModRoot, 1, 8> {
public:
    // Takes the next number of the counter and publishes its type, its id and the module version.
    ModRoot();
    // The same id, a count cell of its own; the counter is not touched.
    ModRoot(const ModRoot &other);
    ~ModRoot() override = default;

    // Another module root with the same id.
    bool IsSameDevice(Core::Device *other) override;
    Common::string BuildUniqueId() override;
    // The new root's own pointer, not a fresh count of its own.
    Core::DevicePtr Clone() override;
    Core::DevicePtr GetSharedThis() override;
    Core::OperationReturn Accept(Core::VisitorDevice *operation) override;
    using Core::Device::Accept;

private:
    Common::string uniqueId_;
    // The cell that every pointer to this root shares; it belongs to those pointers. Made when the
    // first one is handed out, so a root never handed out leaves nothing behind.
    Common::SharedCount *count_;
};

} // namespace Schema
