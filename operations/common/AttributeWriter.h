#pragma once

#include "operations/common/FlagAttribute.h"

#include "core/Device.h"

#include <cstdint>

namespace Operations {

// What the read groups write onto the device they read: public attributes that skip an empty
// value (an absent attribute then keeps any earlier value), removals, and private values that
// are stored as they are. Numbers are published as unsigned decimal text.
class AttributeWriter {
public:
    explicit AttributeWriter(Core::Device &device) : device_(device) {}

    void text(const char *name, const Common::string &value);
    void number(const char *name, uint64_t value);
    void flag(const FlagAttribute &flag, bool set);
    // Published even when the list's own text is empty, as the list of one value is.
    void list(const char *name, const Common::list<Core::AttributeValue> &values);
    void remove(const char *name);

    void privateValue(const char *name, const Common::Any &value);
    void privateFlag(const FlagAttribute &flag, bool set);

private:
    Core::Device &device_;
};

} // namespace Operations
