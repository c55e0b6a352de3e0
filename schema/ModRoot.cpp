/*
 * Builds the root of the device tree, gives it a numbered identity and hands out the pointers that
 * own it. The id is fixed at construction and carried over by copies, so a clone counts as the
 * same device while having its own lifetime.
 */
#include "schema/ModRoot.h"
#include "schema/ModRootReset.h"

#include "core/ModuleSwitches.h"

#include "foundation/NumberText.h"

namespace Schema {

namespace {

// Numbers the roots in the order they are made; roots are made on the host's thread only.
unsigned int rootCounter = 0;

Common::string moduleVersion()
{
    return Common::toString(Core::moduleVersionMajor()) + "." + Common::toString(Core::moduleVersionMinor()) + "." +
           Common::toString(Core::moduleVersionBuild()) + "." + Common::toString(Core::moduleVersionRevision());
}

} // namespace

void ResetRootCounterForTests()
{
    // Roots made earlier keep their ids, so one made after this can compare equal to them.
    rootCounter = 0;
}

ModRoot::ModRoot() : uniqueId_(Common::string("MR:") + Common::toString(rootCounter++)), count_(nullptr)
{
    SetAttribute(Core::Attribute(ATTR_NAME_TYPE, Core::AttributeValue(ATTR_VALUE_TYPE_MOD_ROOT)));
    SetAttribute(Core::Attribute(ATTR_NAME_UNIQUE_ID, Core::AttributeValue(uniqueId_)));
    SetAttribute(Core::Attribute(ATTR_NAME_KIVAMOD_VERSION, Core::AttributeValue(moduleVersion())));
}

ModRoot::ModRoot(const ModRoot &other) : CloneableInherit(other), uniqueId_(other.uniqueId_), count_(nullptr)
{
}

// A null pointer or another kind of device fails the cast and gives false.
bool ModRoot::IsSameDevice(Core::Device *other)
{
    ModRoot *root = dynamic_cast<ModRoot *>(other);
    return root != nullptr && root->uniqueId_ == uniqueId_;
}

Common::string ModRoot::BuildUniqueId()
{
    return uniqueId_;
}

Core::DevicePtr ModRoot::Clone()
{
    return (new ModRoot(*this))->GetSharedThis();
}

Core::DevicePtr ModRoot::GetSharedThis()
{
    if (count_ == nullptr)
        count_ = new Common::SharedCount(0);
    Core::DevicePtr self;
    // These pointers own the object, so a root must be on the heap before this is called.
    self.assign(this, count_);
    return self;
}

Core::OperationReturn ModRoot::Accept(Core::VisitorDevice *operation)
{
    return dispatch(*this, operation);
}

} // namespace Schema
