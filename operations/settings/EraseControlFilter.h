#pragma once

#include "core/Filter.h"

namespace Operations {

// What the stop and the enable of an erase have in common: a remote drive is not applicable,
// the controller group's status and the command cache's pending writes must allow a write, and
// an erase must be known on the drive. The stop is then offered until the erase completed, the
// enable only once it has. Holds no data.
class EraseControlFilter : public Core::Filter {
public:
    Core::FilterReturn Evaluate(Core::DevicePtr device) override;

    // The first tests of every erase operation, the erase itself included.
    static Core::FilterReturn WriteAllowed(const Core::DevicePtr &device);

protected:
    explicit EraseControlFilter(bool afterCompletion) : afterCompletion_(afterCompletion) {}

private:
    bool afterCompletion_;
};

} // namespace Operations
