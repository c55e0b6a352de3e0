/*
 * Provides a device whose type attribute steers both its identity and its unique id. The
 * constructor stores the key and publishes the type, and both IsSameDevice and BuildUniqueId read
 * that attribute back on each call. Changing the attribute later therefore changes what the device
 * equals and which id it builds.
 */
#pragma once

// A schema-shaped stand-in for the types that come later: it publishes any ATTR_NAME_TYPE and
// builds its id the way the type table says for that type.

#include "schema/CloneableInherit.h"
#include "schema/UniqueId.h"

#include "core/DeviceComposite.h"
#include "core/DeviceOperationRegistry.h"
#include "core/Vocabulary.h"

#include "foundation/LocalStaticAllocator.h"

class SchemaDevice : public Common::CloneableInherit<Core::DeviceComposite, Core::DevicePtr, SchemaDevice>,
                     public DeviceOperationRegistry<SchemaDevice>,
                     public Common::LocalStaticAllocator<SchemaDevice, 1, 8> {
public:
    SchemaDevice(const char *type, const char *key) : key_(key) { SetAttribute(Core::Attribute(ATTR_NAME_TYPE, type)); }

    static Core::DevicePtr make(const char *type, const char *key)
    {
        return Core::DevicePtr(new SchemaDevice(type, key));
    }

    bool IsSameDevice(Core::Device *other) override
    {
        // Null and devices of another class both end up as a null pointer here and count as
        // different.
        SchemaDevice *same = dynamic_cast<SchemaDevice *>(other);
        return same != nullptr && same->key_ == key_ &&
               same->GetAttribute(ATTR_NAME_TYPE) == GetAttribute(ATTR_NAME_TYPE);
    }

    Common::string BuildUniqueId() override
    {
        const Common::string type = GetAttribute(ATTR_NAME_TYPE);
        if (type == ATTR_VALUE_TYPE_STORAGE_SYSTEM)
            return Common::string("SS:") + key_;
        if (type == ATTR_VALUE_TYPE_ARRAY_CONTROLLER)
            return Common::string("AC:") + key_;
        // The key is not passed on here, so paired controllers with different keys differ for
        // IsSameDevice but not through this id.
        if (type == ATTR_VALUE_TYPE_PAIRED_CONTROLLER)
            return Schema::UniqueIdBelowParent(*this, ",PC:0", "");
        if (type == ATTR_VALUE_TYPE_DISK_EXTENT)
            return Schema::UniqueIdBelowLogicalDrive(*this, ",DE:", key_);
        if (type == ATTR_VALUE_TYPE_ARRAY)
            return Schema::UniqueIdBelowController(*this, ",A:", key_);
        // A type not listed above gets a logical drive's id as well.
        return Schema::UniqueIdBelowController(*this, ",LD:", key_);
    }

    Core::OperationReturn Accept(Core::VisitorDevice *) override { return Core::OperationReturn(); }
    using Core::Device::Accept;

private:
    Common::string key_;
};
