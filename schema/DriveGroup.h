#pragma once

#include "schema/AttributeIdentity.h"
#include "schema/CloneableInherit.h"
#include "schema/UniqueId.h"
#include "schema/Visitor.h"
#include "schema/Vocabulary.h"

#include "core/Device.h"
#include "core/DeviceOperationRegistry.h"
#include "foundation/List.h"
#include "foundation/LocalStaticAllocator.h"
#include "foundation/NumberText.h"

namespace Schema {

// What mirror groups and parity groups share: one group of a logical drive, its number (kept only
// in its number attribute, named by Names) and the device numbers of its physical drives. It is
// matched on rediscovery by its number alone and keeps the drive list it was built with: nothing
// is taken over from a rediscovered twin. X is the group type itself, so the clone, the operation
// list and the dispatch are those of the exact type.
template <class X, class Names>
class DriveGroup : public Common::CloneableInherit<Core::Device, Common::shared_ptr<Core::Device>, X>,
                   public DeviceOperationRegistry<X>,
                   public Common::LocalStaticAllocator<X, 1, 8> {
public:
    DriveGroup(const unsigned char &groupNumber, const Common::list<unsigned short> &drives) : drives_(drives)
    {
        this->SetAttribute(Core::Attribute(ATTR_NAME_TYPE, Names::type));
        this->SetAttribute(Core::Attribute(Names::number, Common::toString(groupNumber)));
    }
    DriveGroup(const DriveGroup &other)
        : Common::CloneableInherit<Core::Device, Common::shared_ptr<Core::Device>, X>(other),
          DeviceOperationRegistry<X>(),
          Common::LocalStaticAllocator<X, 1, 8>(),
          drives_(other.drives_)
    {
    }

    Common::list<unsigned short> &GetDrives() { return drives_; }

    // Reads attributes only: the type and the group number; the drive lists play no part.
    bool IsSameDevice(Core::Device *other) override { return sameTypeAndKey(*this, other, Names::type, Names::number); }
    // Under its own logical drive's id.
    Common::string BuildUniqueId() override
    {
        return UniqueIdBelowParent(*this, Names::tag, this->GetAttribute(Names::number));
    }
    Core::OperationReturn Accept(Core::VisitorDevice *visitor) override
    {
        return dispatch(static_cast<X &>(*this), visitor);
    }
    using Core::Device::Accept;

private:
    Common::list<unsigned short> drives_;
};

} // namespace Schema
